/*
 * Draws the lobby screen and holds the logic behind it. Render checks the language, draws the
 * turning wireframe globe when the RenderLobbyEffects preference is 1, then in 2D the frame,
 * title, version line, message of the day, and (again only with effects) the typed overlay. The
 * data-heavy steps (IsLatestVersion, ReadLobbyVersionInfo, LayoutLobbyMotd, UpdateOverlay) fill
 * plain structs that the Render methods only draw. Every metaserver item comes from
 * GetLobbyDataSource() as a copy that is deleted on each path. RenderGlobe leaves m_cameraUp and
 * m_cameraFront for RenderCityMarker, and Initialise counts the overlays and sets when the first
 * may start.
 */
#include "renderer/lobby_renderer.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "app/app.h"
#include "interface/components/text_wrapping.h"
#include "jorrel/desktop_opener.h"
#include "jorrel/input_manager.h"
#include "jorrel/window_manager.h"
#include "korvex.h"
#include "math/random_number.h"
#include "misc/app_version.h"
#include "misc/hi_res_time.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "misc/string_utils.h"
#include "network/letters.h"
#include "render/renderer.h"
#include "renderer/lobby_data_source.h"
#include "resource/resource.h"
#include "world/city.h"
#include "world/earth_data.h"
#include "world/profile_section.h"
#include "world_seams/sound_seam.h"
#include "zorbin/directory.h"
#include "wyvarn/wyvarn.h"

namespace {

const float PI_F = 3.14159265f;
const float DEG_TO_RAD = PI_F / 180.0f;

// The overlay types one character every 12 ms.
const float OVERLAY_CHARACTER_SECONDS = 0.012f;
// Room for "overlay_<n>_<k>"; snprintf truncates a longer id instead of overrunning.
const int OVERLAY_PHRASE_ID_SIZE = 64;

// Without a language table the id itself is returned, so the screen shows raw ids.
const char *Phrase(const char *id)
{
    return g_languageTable ? g_languageTable->LookupPhrase(__FILE__, __LINE__, id) : id;
}

// A phrase of the base table or of the translation.
bool PhraseExists(const char *id)
{
    // False without a language table, so no overlay is ever counted or shown then.
    return g_languageTable && (g_languageTable->DoesPhraseExist(id) || g_languageTable->DoesTranslationExist(id));
}

void OverlayPhraseId(char (&id)[OVERLAY_PHRASE_ID_SIZE], int overlay, int line)
{
    snprintf(id, sizeof(id), "overlay_%d_%d", overlay, line);
}

// A string item of a data item, or null when the item lacks it.
const char *ItemString(const Directory *item, const char *key)
{
    // The type check comes first, so an item of another type also gives null.
    if (!item || !item->HasData(key, DIRECTORY_TYPE_STRING)) return nullptr;
    return item->GetDataString(key);
}

int PreferenceInt(const char *key, int fallback)
{
    return g_preferences ? g_preferences->GetInt(key, fallback) : fallback;
}

// A map point (degrees) on the unit sphere.
void GlobeVertex(float longitude, float latitude)
{
    const float l = longitude * DEG_TO_RAD;
    const float b = latitude * DEG_TO_RAD;
    // Y is the polar axis: (0, 0) maps to (0, 0, 1), longitude 90 on the equator to (1, 0, 0),
    // latitude 90 to (0, 1, 0).
    glVertex3f(cosf(b) * sinf(l), sinf(b), cosf(b) * cosf(l));
}

void GlobeOutlines(const LList<Island *> &islands)
{
    // Each island is one open strip; a point's x is read as longitude and y as latitude, and null
    // entries are skipped.
    for (int i = 0; i < islands.Size(); ++i) {
        const Island *island = islands.GetData(i);
        if (!island) continue;
        glBegin(GL_LINE_STRIP);
        for (int p = 0; p < island->m_points.Size(); ++p) {
            const Vector3<float> *point = island->m_points.GetData(p);
            if (point) GlobeVertex(point->x, point->y);
        }
        glEnd();
    }
}

// v normalised into out; a zero vector gives (0, 0, 1).
void Normalise(const float v[3], float out[3])
{
    const float length = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f) {
        for (int i = 0; i < 3; ++i) out[i] = v[i] / length;
    } else {
        out[0] = 0.0f;
        out[1] = 0.0f;
        out[2] = 1.0f;
    }
}

EarthData *LobbyEarthData()
{
    return g_app ? g_app->m_earthData : nullptr;
}

} // namespace

// --- the version line -------------------------------------------------------------

bool IsLatestVersion(const char *own, const char *latest)
{
    // A missing string counts as the latest, so the lobby then never claims a newer version.
    if (!own || !latest) return true;
    // Identical strings count as the latest even when VersionNumber would order them otherwise.
    return VersionNumber(own) >= VersionNumber(latest) || strcmp(own, latest) == 0;
}

void ReadLobbyVersionInfo(LobbyVersionInfo *info)
{
    *info = LobbyVersionInfo();
    LobbyDataSource &source = GetLobbyDataSource();
    Directory *latestItem = source.RequestData("LatestVersion");
    const char *latest = ItemString(latestItem, "LatestVersion");
    if (latest) {
        snprintf(info->m_latest, sizeof(info->m_latest), "%s", latest);
        info->m_state = IsLatestVersion(APP_VERSION, info->m_latest) ? LobbyVersionInfo::LATEST
                                                                     : LobbyVersionInfo::NEWER;
    }
    if (info->m_state == LobbyVersionInfo::NEWER) {
        // The address is only asked for when there is something newer to download.
        Directory *urlItem = source.RequestData("UpdateURL");
        const char *url = ItemString(urlItem, "UpdateURL");
        // The address comes from the network: only a whole http or https
        // address is offered, since the opener would run anything else.
        if (url && strlen(url) < sizeof(info->m_url) && IsWebAddress(url)) {
            snprintf(info->m_url, sizeof(info->m_url), "%s", url);
        }
        delete urlItem;
    }
    // Deleting a null copy is harmless, so a missing item needs no separate check.
    delete latestItem;
}

// --- the message of the day ----------------------------------------------------

void LayoutLobbyMotd(const WrappedText &text, int screenH, std::vector<LobbyMotdLine> *lines, float *top)
{
    // Lines are laid out bottom-up from 90 above the screen bottom: the last wrapped line is
    // lowest. m_text points into text's storage, so the result is valid only while text lives.
    lines->clear();
    float y = (float)screenH - 90.0f;
    for (int i = text.m_lines.Size() - 1; i >= 0; --i) {
        const char *line = text.m_lines.GetData(i);
        if (!line) continue;
        LobbyMotdLine out = {line, y, 15.0f, 200};
        // A leading '-' marks a heading: the dash is dropped and it is drawn larger and opaque.
        if (line[0] == '-') {
            out.m_text = line + 1;
            out.m_size = 20.0f;
            out.m_alpha = 255;
        }
        lines->push_back(out);
        *top = y - 10.0f;
        y -= out.m_size + 3.0f;
    }
}

// --- the renderer ------------------------------------------------------------------

LobbyRenderer::LobbyRenderer()
    : m_numOverlays(0), m_overlayTime(0.0f), m_overlayEndTime(-1.0f), m_currentOverlay(-1),
      m_previousOverlay(0), m_overlayLinesDone(0), m_markedCityIndex(-1), m_languageName(nullptr),
      m_cameraUp{0.0f, 0.0f, 0.0f}, m_cameraFront{0.0f, 0.0f, 0.0f}, m_clock(&HighResTime),
      m_globeClock(0.0f), m_globeDirection{0.0f, 0.0f, 0.0f}, m_lastSoundCount(0)
{
}

LobbyRenderer::~LobbyRenderer()
{
    delete[] m_languageName;
}

void LobbyRenderer::SetClock(double (*clock)())
{
    // Null restores HighResTime.
    m_clock = clock ? clock : &HighResTime;
}

void LobbyRenderer::Initialise()
{
    CountOverlays(m_numOverlays);
    // Without this call m_overlayTime stays 0, so the first overlay could start at once instead of
    // 6 seconds in.
    m_overlayTime = (float)m_clock() + 6.0f;
}

void LobbyRenderer::CountOverlays(int &count)
{
    // Counting goes on from the count so far: a language change never
    // forgets overlays, and one that has fewer shows the missing ones blank.
    char id[OVERLAY_PHRASE_ID_SIZE];
    for (;;) {
        OverlayPhraseId(id, count, 1);
        if (!PhraseExists(id)) break;
        ++count;
    }
    // The message of the day is dropped too, so it is fetched again in the language now in use.
    GetLobbyDataSource().ClearData("MOTD");
}

void LobbyRenderer::CheckLanguage()
{
    const Language *language = g_languageTable ? g_languageTable->GetCurrentLanguage() : nullptr;
    // With no language, or one without a name, the counts stay as they are.
    if (!language || !language->m_name[0]) return;
    // The first call, with no stored name, always counts; later calls recount only when the name
    // differs, ignoring case.
    if (m_languageName && strcasecmp(m_languageName, language->m_name) == 0) return;
    delete[] m_languageName;
    m_languageName = CopyString(language->m_name);
    CountOverlays(m_numOverlays);
}

void LobbyRenderer::Render()
{
    ProfileSection profile("LobbyRenderer");
    if (!g_renderer || !g_windowManager) return;
    const int screenW = g_windowManager->m_screenW;
    const int screenH = g_windowManager->m_screenH;

    CheckLanguage();

    // A missing preference reads as -1, so effects are off unless it is exactly 1.
    const bool effects = PreferenceInt("RenderLobbyEffects", -1) == 1;
    if (effects) {
        // The globe comes before SetupFor2D because it sets its own perspective; the 2D parts then
        // draw over it.
        ProfileSection globe("Globe");
        RenderGlobe(screenW, screenH);
    }

    g_renderer->SetupFor2D();
    g_renderer->SetNormalBlend();
    {
        ProfileSection section("Border");
        RenderBorder(screenW, screenH);
    }
    {
        ProfileSection section("Title");
        RenderTitle(screenW);
    }
    {
        ProfileSection section("VersionInfo");
        RenderVersionInfo(screenH);
    }
    {
        ProfileSection section("Motd");
        RenderMotd(screenW, screenH);
    }
    if (effects) {
        ProfileSection section("Overlay");
        RenderOverlay(screenW, screenH);
    }
}

// --- the globe -----------------------------------------------------------------------

void LobbyRenderer::RenderGlobe(int screenW, int screenH)
{
    // Real time only: the globe turns at the same pace on every machine,
    // and nothing here reaches the simulation.
    const float t = g_advanceTime;
    // m_globeClock is the sum of frame times, the phase of the eye's circle and swing.
    m_globeClock += t;

    // The viewport first, through the renderer, which knows the window's
    // pixel scale.
    g_renderer->SetupFor2D();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A zero height is treated as 1, so the aspect ratio never divides by zero.
    gluPerspective(60.0, (double)screenW / (double)(screenH > 0 ? screenH : 1), 0.1, 10000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // The eye circles the globe about once a minute while its height swings.
    const float a = -0.1f * m_globeClock;
    // The eye turns -0.1 radians per second (a full circle in about 63 s) at distance 1.7, and its
    // height swings between 0.3 and 0.7 every 31 s or so; at clock 0 it is at (0, 0.7, 1.7).
    const float eye[3] = {1.7f * sinf(a), 0.5f + 0.2f * cosf(0.2f * m_globeClock), 1.7f * cosf(a)};
    for (int i = 0; i < 3; ++i) {
        // Exponential smoothing towards -eye, i.e. looking towards the centre: with t = 0.02 each
        // component keeps 0.994 of itself and takes 0.006 of -eye.
        m_globeDirection[i] = m_globeDirection[i] * (1.0f - 0.3f * t) - eye[i] * 0.3f * t;
    }
    const float *d = m_globeDirection;
    // The part of the world's up axis at right angles to the view.
    const float up[3] = {-d[0] * d[1], d[0] * d[0] + d[2] * d[2], -d[1] * d[2]};
    Normalise(d, m_cameraFront);
    Normalise(up, m_cameraUp);
    // Looking along the normalised direction keeps the view defined in the
    // first frame, before the smoothed direction has grown from zero.
    gluLookAt(eye[0], eye[1], eye[2], eye[0] + 100.0f * m_cameraFront[0], eye[1] + 100.0f * m_cameraFront[1],
              eye[2] + 100.0f * m_cameraFront[2], m_cameraUp[0], m_cameraUp[1], m_cameraUp[2]);

    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    // Additive blending: overlapping lines brighten, and black adds nothing.
    g_renderer->SetBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    // The far side of the globe fades into the black.
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Linear fog from 0.85 to 3.4: the near side of the unit globe lies about 0.8 from the eye and
    // the far side about 2.8, so distant lines dim. Density only matters in the exponential modes.
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 0.85f);
    glFogf(GL_FOG_END, 3.4f);
    glFogfv(GL_FOG_COLOR, black);
    glFogf(GL_FOG_DENSITY, 1.0f);
    glEnable(GL_FOG);

    unsigned int list = 0;
    // The geometry is compiled only when GetDisplayList returns true; what CompileGlobe emits,
    // colours and the RenderBorders choice included, is replayed until the list is compiled again.
    if (g_resource && g_resource->GetDisplayList("LobbyGlobe", list)) {
        glNewList(list, GL_COMPILE);
        CompileGlobe();
        glEndList();
    }
    // An id of 0 means no list, and nothing is drawn.
    if (list) glCallList(list);

    glDisable(GL_FOG);
    glLineWidth(1.0f);
    g_renderer->SetNormalBlend();
}

void LobbyRenderer::CompileGlobe()
{
    glLineWidth(1.0f);
    glColor4f(0.3f, 1.0f, 0.3f, 0.2f);
    // 36 meridians; latitudes run -90 to 80, so each stops at 80 north.
    for (int longitude = -180; longitude < 180; longitude += 10) {
        glBegin(GL_LINE_STRIP);
        for (int latitude = -90; latitude < 90; latitude += 10) GlobeVertex((float)longitude, (float)latitude);
        glEnd();
    }
    for (int latitude = -90; latitude < 90; latitude += 10) {
        glBegin(GL_LINE_STRIP);
        // Longitude runs to 180 inclusive, so each of the 18 parallels closes its ring.
        for (int longitude = -180; longitude <= 180; longitude += 10) {
            GlobeVertex((float)longitude, (float)latitude);
        }
        glEnd();
    }

    EarthData *earth = LobbyEarthData();
    // Without earth data only the grid is recorded.
    if (!earth) return;
    glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    GlobeOutlines(earth->m_islands);
    // Country borders only when the preference is exactly 1, fainter than the coasts.
    if (PreferenceInt("RenderBorders", -1) == 1) {
        glColor4f(0.0f, 1.0f, 0.0f, 0.3f);
        GlobeOutlines(earth->m_borders);
    }
}

// --- frame, title, version ---------------------------------------------------------

void LobbyRenderer::RenderBorder(int screenW, int screenH)
{
    const float w = (float)screenW;
    const float h = (float)screenH;
    const Colour fill(0, 20, 0, 220);
    // Four 50-pixel bands: top, bottom, then the sides between them, each h - 100 tall (668 at
    // 768).
    g_renderer->RectFill(0.0f, 0.0f, w, 50.0f, fill);
    g_renderer->RectFill(0.0f, h - 50.0f, w, 50.0f, fill);
    g_renderer->RectFill(0.0f, 50.0f, 50.0f, h - 100.0f, fill);
    g_renderer->RectFill(w - 50.0f, 50.0f, 50.0f, h - 100.0f, fill);
    // A 1-pixel line round the inner area the bands leave free.
    g_renderer->Rect(50.0f, 50.0f, w - 100.0f, h - 100.0f, Colour(0, 255, 0, 150), 1.0f);
}

void LobbyRenderer::RenderTitle(int screenW)
{
    const float w = (float)screenW;
    g_renderer->SetFont("kremlin");
    // Right-aligned 64 pixels from the right edge.
    g_renderer->TextRightSimple(w - 64.0f, 50.0f, Colour(0, 230, 0, 220), 100.0f, Phrase("dialog_lobby_korvex"));
    g_renderer->TextSimple(w - 410.0f, 130.0f, Colour(0, 200, 0, 220), 20.0f, Phrase("dialog_created_by_quorlane"));
    g_renderer->SetFont();
}

void LobbyRenderer::RenderVersionInfo(int screenH)
{
    const float y = (float)screenH - 47.0f;

    char product[64];
    snprintf(product, sizeof(product), "%s  %s", APP_NAME, APP_VERSION);
    // Name, two spaces and version in capitals; snprintf cuts the whole at 63 characters.
    for (char *c = product; *c; ++c) *c = (char)toupper((unsigned char)*c);

    g_renderer->SetFont("kremlin");
    g_renderer->TextSimple(50.0f, y, Colour(0, 255, 0, 255), 20.0f, Phrase("dialog_lobby_version"));
    g_renderer->TextSimple(150.0f, y, Colour(0, 255, 0, 155), 20.0f, product);
    g_renderer->SetFont();

    LobbyVersionInfo info;
    ReadLobbyVersionInfo(&info);
    // Without the LatestVersion item only the own version shows.
    if (info.m_state == LobbyVersionInfo::UNKNOWN) return;

    if (info.m_state == LobbyVersionInfo::LATEST) {
        g_renderer->TextSimple(50.0f, y + 33.0f, Colour(0, 255, 0, 155), 12.0f,
                               Phrase("dialog_lobby_have_latest_version"));
        return;
    }

    Colour colour(0, 255, 0, 255);
    // Dimmed for the second half of each second: at 10.6 s, fmod(21.2, 2) is 1.2, so alpha is 50.
    if (fmod(2.0 * m_clock(), 2.0) > 1.0) colour.m_a = 50;

    char notice[LANGUAGE_FLAG_BUFFER_SIZE];
    snprintf(notice, sizeof(notice), "%s", Phrase("dialog_lobby_newer_version"));
    // The latest version string replaces the 'V' flag in the phrase.
    if (g_languageTable) g_languageTable->ReplaceFlagString(__FILE__, __LINE__, 'V', info.m_latest, notice);
    g_renderer->TextSimple(50.0f, y + 20.0f, colour, 12.0f, notice);

    // Without an accepted address there is no download line and no click area.
    if (!info.m_url[0]) return;
    g_renderer->TextSimple(50.0f, y + 33.0f, colour, 12.0f, Phrase("dialog_lobby_click_to_download"));

    if (!g_inputManager) return;
    const int mouseX = g_inputManager->m_mouseX;
    const int mouseY = g_inputManager->m_mouseY;
    // The hit area spans x 51 to 299 below y, and only where no window lies under the mouse.
    if (mouseX > 50 && mouseX < 300 && (float)mouseY > y && !WyvGetWindowAt(mouseX, mouseY)) {
        g_renderer->RectFill(50.0f, y, 250.0f, 45.0f, Colour(0, 255, 0, 20));
        g_renderer->Rect(50.0f, y, 250.0f, 45.0f, Colour(0, 255, 0, 255), 1.0f);
        // Only a press outside every window: one that a window took, whose
        // button closed it on the release, was no click on the notice.
        if (g_inputManager->m_lmbUnClicked && strcmp(WyvGetLastPressWindow(), "None") == 0) {
            OpenDownload(info.m_url);
        }
    }
}

void LobbyRenderer::OpenDownload(const char *url)
{
    // A full-screen game first switches to a 1024 by 768 window, and the saved preferences keep it
    // windowed at the next start.
    if (g_preferences && g_preferences->GetInt("ScreenWindowed", 1) == 0) {
        g_preferences->SetInt("ScreenWindowed", 1);
        g_preferences->SetInt("ScreenWidth", 1024);
        g_preferences->SetInt("ScreenHeight", 768);
        if (g_app) g_app->ReinitialiseWindow();
        g_preferences->Save();
    }
    // The opener gets the address as one argument, never through a shell,
    // and refuses anything but http and https.
    if (g_windowManager && !g_windowManager->OpenURL(url)) LogWrite("Lobby : could not open %s\n", url);
}

// --- the message of the day ---------------------------------------------------------

void LobbyRenderer::RenderMotd(int screenW, int screenH)
{
    // The copy is deleted on both return paths.
    Directory *item = GetLobbyDataSource().RequestData("MOTD");
    const char *motd = ItemString(item, "MOTD");
    if (!motd) {
        delete item;
        return;
    }

    g_renderer->SetFont("zerothre");
    WrappedText wrapped(motd, true, 340.0f, 15.0f);
    std::vector<LobbyMotdLine> lines;
    // The sentinel stays when no line is laid out; height is then negative and the panel is
    // skipped.
    float top = 99999.0f;
    LayoutLobbyMotd(wrapped, screenH, &lines, &top);

    // The panel follows this frame's lines, so it never lags a frame behind
    // the text and never shows without any.
    const float x = (float)screenW - 400.0f;
    // From the topmost line down to 60 above the screen bottom: with one line at 678 on a 768
    // screen, top 668 gives height 40.
    const float height = ((float)screenH - 60.0f) - top;
    if (!lines.empty() && height > 0.0f) {
        g_renderer->RectFill(x - 10.0f, top, 350.0f, height, Colour(0, 20, 0, 150));
        g_renderer->Rect(x - 10.0f, top, 350.0f, height, Colour(0, 255, 0, 150), 1.0f);
    }
    for (const LobbyMotdLine &line : lines) {
        // The text pointers lead into wrapped, which lives until the end of this method.
        g_renderer->TextSimple(x, line.m_y, Colour(50, 255, 50, line.m_alpha), line.m_size, line.m_text);
    }

    g_renderer->SetFont();
    delete item;
}

// --- the overlay ---------------------------------------------------------------------

void LobbyRenderer::UpdateOverlay(float now, LobbyOverlayFrame *frame)
{
    *frame = LobbyOverlayFrame();

    // Three phases: waiting with m_currentOverlay at -1 until m_overlayTime, typing from
    // m_overlayTime, then 5 seconds fully shown after m_overlayEndTime is set; after that a
    // 5-second pause leads to the next.
    if (m_currentOverlay == -1) {
        if (now > m_overlayTime && m_numOverlays > 0) {
            // With several overlays the previous one is not picked again; since m_previousOverlay
            // starts at 0, the first pick then also skips overlay 0.
            int choice = FreeRandom() % m_numOverlays;
            while (m_numOverlays > 1 && choice == m_previousOverlay) choice = FreeRandom() % m_numOverlays;
            m_currentOverlay = choice;
            m_previousOverlay = choice;
            // The typing clock starts here.
            m_overlayTime = now;
        }
        return;
    }

    // m_overlayEndTime is -1 until everything is typed.
    if (m_overlayEndTime > 0.0f && now > m_overlayEndTime) {
        m_overlayTime = now + 5.0f;
        m_overlayEndTime = -1.0f;
        m_currentOverlay = -1;
        return;
    }

    // Characters due so far: 1.2 s after the start gives 100.
    const float typed = (now - m_overlayTime) / OVERLAY_CHARACTER_SECONDS;
    const int count = typed > 0.0f ? (int)typed : 0;

    // The lines that are typed out, then at most one being typed.
    char id[OVERLAY_PHRASE_ID_SIZE];
    m_overlayLinesDone = 0;
    int partialLine = 0;
    int partialVisible = 0;
    int before = 0;
    for (int k = 1;; ++k) {
        OverlayPhraseId(id, m_currentOverlay, k);
        if (!PhraseExists(id)) break;
        const int length = (int)strlen(Phrase(id));
        if (count >= before + length) {
            ++m_overlayLinesDone;
        } else if (!partialLine) {
            partialLine = k;
            // Zero when count falls exactly at the line's start; the resize below still shows one
            // character.
            partialVisible = count - before > 0 ? count - before : 0;
        }
        before += length;
    }

    // The 5-second hold is set only once per overlay.
    if (!partialLine && m_overlayEndTime < 0.0f) m_overlayEndTime = now + 5.0f;
    // A tick every 5 typed characters; abs lets it sound at once when a new overlay's count
    // restarts far below m_lastSoundCount.
    if (partialLine && abs(count - m_lastSoundCount) > 4) {
        GetSoundSeam().TriggerEvent("Interface", "Text");
        m_lastSoundCount = count;
    }

    frame->m_draw = true;
    const int newest = partialLine ? partialLine : m_overlayLinesDone;
    // Newest phrase first, and within each phrase its last text line first, so m_lines[0] is the
    // lowest, newest line.
    for (int k = newest; k >= 1; --k) {
        OverlayPhraseId(id, m_currentOverlay, k);
        std::string text = Phrase(id);
        // The line being typed shows at least its first character.
        if (k == partialLine) text.resize(partialVisible > 1 ? (size_t)partialVisible : 1);

        // A phrase may hold several text lines; the last is the lowest.
        std::vector<std::string> textLines;
        size_t start = 0;
        for (;;) {
            const size_t end = text.find('\n', start);
            // The final piece, or the whole text when there is no newline, runs to the end.
            textLines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        for (size_t i = textLines.size(); i-- > 0;) {
            LobbyOverlayLine line;
            // A '-' at the start marks a bright line, and the dash is dropped.
            line.m_bright = !textLines[i].empty() && textLines[i][0] == '-';
            line.m_text = line.m_bright ? textLines[i].substr(1) : textLines[i];
            frame->m_lines.push_back(line);
        }
    }

    // Once everything is typed the cursor blinks.
    frame->m_cursor = !frame->m_lines.empty() && (partialLine || fmodf(now, 1.0f) < 0.5f);
}

void LobbyRenderer::RenderOverlay(int screenW, int screenH)
{
    LobbyOverlayFrame frame;
    UpdateOverlay((float)m_clock(), &frame);
    if (!frame.m_draw) return;

    g_renderer->SetFont("kremlin");
    // The font's spacing is saved here and restored at the end, so other text keeps its own.
    const float spacing = g_renderer->GetFontSpacing("kremlin");
    g_renderer->SetFontSpacing("kremlin", 0.2f);
    // Clear of the message of the day.
    g_renderer->SetClip(0, 0, screenW - 420, screenH);

    // Lines climb from 70 above the bottom; the first, newest, is lowest and carries the cursor.
    float y = (float)screenH - 70.0f;
    for (size_t i = 0; i < frame.m_lines.size(); ++i) {
        const LobbyOverlayLine &line = frame.m_lines[i];
        const float size = line.m_bright ? 16.0f : 15.0f;
        const Colour colour = line.m_bright ? Colour(0, 255, 0, 255) : Colour(0, 155, 0, 255);
        g_renderer->TextSimple(60.0f, y, colour, size, line.m_text.c_str());
        if (i == 0 && frame.m_cursor) {
            const float width = g_renderer->TextWidth(line.m_text.c_str(), size);
            // The cursor block sits 5 pixels past the end of the text, 10 wide and 15 tall.
            g_renderer->RectFill(60.0f + (width > 0.0f ? width : 0.0f) + 5.0f, y, 10.0f, 15.0f,
                                 Colour(0, 255, 0, 255));
        }
        y -= size + 2.0f;
    }

    g_renderer->ResetClip();
    g_renderer->SetFontSpacing("kremlin", spacing);
    g_renderer->SetFont();
}

// --- for the authors -------------------------------------------------------------------

void LobbyRenderer::RenderCityMarker()
{
    EarthData *earth = LobbyEarthData();
    if (!earth) return;
    const int cities = earth->m_cities.Size();
    // The chosen city is kept across frames and picked again only when its index falls outside the
    // list.
    if (m_markedCityIndex < 0 || m_markedCityIndex >= cities) {
        m_markedCityIndex = -1;
        // Bounded, unlike a search until a match: a city list without a
        // large city or a capital marks nothing.
        for (int tries = 0; tries < 10000 && cities > 0; ++tries) {
            const int index = FreeRandom() % cities;
            const City *city = earth->m_cities.GetData(index);
            // A city counts with a population of at least one million or as a capital.
            if (city && (city->m_population >= 1000000 || city->m_capital)) {
                m_markedCityIndex = index;
                break;
            }
        }
        if (m_markedCityIndex < 0) return;
    }

    const City *city = earth->m_cities.GetData(m_markedCityIndex);
    if (!city) return;
    const float l = city->m_longitude.FloatValue() * DEG_TO_RAD;
    const float b = city->m_latitude.FloatValue() * DEG_TO_RAD;
    // The same mapping to the unit sphere as GlobeVertex.
    const float centre[3] = {cosf(b) * sinf(l), sinf(b), cosf(b) * cosf(l)};
    const float *u = m_cameraUp;
    const float *f = m_cameraFront;
    // side is up × front, so the square lies across the view, spanning side and up.
    const float side[3] = {u[1] * f[2] - u[2] * f[1], u[2] * f[0] - u[0] * f[2], u[0] * f[1] - u[1] * f[0]};
    // Half the edge: the square is 0.2 units wide on the unit globe.
    const float half = 0.1f;
    glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    glBegin(GL_LINE_LOOP);
    const float corners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    for (const auto &corner : corners) {
        glVertex3f(centre[0] + half * (corner[0] * side[0] + corner[1] * u[0]),
                   centre[1] + half * (corner[0] * side[1] + corner[1] * u[1]),
                   centre[2] + half * (corner[0] * side[2] + corner[1] * u[2]));
    }
    glEnd();
}

void LobbyRenderer::RenderMetaServerTime()
{
    if (!g_renderer || !g_windowManager) return;
    Directory *item = GetLobbyDataSource().RequestData("Time");
    if (!item) return;
    const int gmtHour = item->GetDataInt("TimeHours");
    const int minutes = item->GetDataInt("TimeMinutes");
    delete item;
    // Out-of-range values draw nothing.
    if (gmtHour < 0 || gmtHour > 23 || minutes < 0 || minutes > 59) return;

    const int screenW = g_windowManager->m_screenW;
    const float y = (float)g_windowManager->m_screenH - 47.0f;
    const Colour bright(0, 255, 0, 255);
    const Colour dim(0, 255, 0, 155);
    // Hours 13 to 23 lose 12; 0 and 12 stay as they are.
    const int hour12 = gmtHour > 12 ? gmtHour - 12 : gmtHour;

    g_renderer->SetFont("kremlin");
    g_renderer->TextSimple(50.0f, y, bright, 20.0f, Phrase("dialog_lobby_metaserver_time"));
    char text[LANGUAGE_FLAG_BUFFER_SIZE];
    char minuteText[8];
    snprintf(minuteText, sizeof(minuteText), "%02d", minutes);
    snprintf(text, sizeof(text), "%s", Phrase("dialog_lobby_time_gmt"));
    if (g_languageTable) {
        g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, 'H', hour12, text);
        g_languageTable->ReplaceFlagString(__FILE__, __LINE__, 'M', minuteText, text);
        g_languageTable->ReplaceFlagString(__FILE__, __LINE__, 'A',
                                           Phrase(gmtHour > 11 ? "dialog_time_pm" : "dialog_time_am"), text);
    }
    g_renderer->TextSimple(50.0f, y + 20.0f, dim, 30.0f, text);

    // The test hours are the GMT hours 0, 6, 12 and 18; the waits count
    // from the 24-hour GMT hour so that afternoons come out right too.
    const float x0 = (float)(screenW / 2 - 100);
    g_renderer->TextSimple(x0, y, bright, 20.0f, Phrase("dialog_lobby_test_hours_start_at"));
    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    // One hour before each test hour: wait is the hours from the GMT hour to that point, and local
    // hour + wait + 1 is the local start. GMT 14 at local 16: reference 17 gives wait 3 and start
    // 20, "8 pm"; reference 23 gives 9 and 26, so "2 am".
    const int references[4] = {23, 5, 11, 17};
    int next = 99;
    for (int i = 0; i < 4; ++i) {
        int wait = references[i] - gmtHour;
        while (wait < 0) wait += 24;
        while (wait > 23) wait -= 24;
        // The references are 6 hours apart, so next ends up between 0 and 5.
        if (wait < next) next = wait;
        int start = local.tm_hour + wait + 1;
        if (start > 24) start -= 24;
        g_renderer->Text(x0 + 60.0f * (float)i, y + 20.0f, dim, 30.0f, "%d%s", start > 12 ? start - 12 : start,
                         Phrase(start > 11 ? "dialog_time_pm" : "dialog_time_am"));
    }

    const float right = (float)screenW - 50.0f;
    // 1 to 60 minutes left in the current hour.
    const int minutesLeft = 60 - minutes;
    // next is 5 only in a test hour itself: GMT 0 gives waits 23, 5, 11 and 17. At 16:20 next is
    // 1, so "1 hour, 40 minutes" is shown; at 17:45 next is 0, so only 15 minutes.
    if (next >= 5) {
        g_renderer->TextRightSimple(right, y, bright, 20.0f, Phrase("dialog_lobby_scheduled_test_hour"));
        g_renderer->TextRightSimple(right, y + 20.0f, dim, 30.0f, Phrase("dialog_lobby_occurring_now"));
    } else {
        g_renderer->TextRightSimple(right, y, bright, 20.0f, Phrase("dialog_lobby_next_test_hour_begins"));
        if (next == 0) {
            snprintf(text, sizeof(text), "%s", Phrase("dialog_lobby_minutes"));
        } else {
            snprintf(text, sizeof(text), "%s", Phrase("dialog_lobby_hours_minutes"));
            if (g_languageTable) g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, 'H', next, text);
        }
        if (g_languageTable) g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, 'M', minutesLeft, text);
        g_renderer->TextRightSimple(right, y + 20.0f, dim, 30.0f, text);
    }
    g_renderer->SetFont();
}
