/*
 * Builds and drives the chat window. Create lays out the history box, member list, input field and
 * channel buttons. Each frame, Update swaps between the player and spectator channel buttons,
 * holds typing focus, clears stray camera-key lines and, during a game, grows or shrinks the
 * window. Render fades the shared box styles by the window's alpha, restores them, then draws the
 * members and the history; the history pass also sets the scroll bar, using m_drawnChatLines to
 * spot new lines. m_channel is set by the channel buttons and member rows and read by the input
 * field, buttons and labels.
 */
#include "interface/chat_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "app/app.h"
#include "interface/components/inverted_box.h"
#include "interface/components/scroll_bar.h"
#include "interface/components/text_wrapping.h"
#include "jorrel/input_manager.h"
#include "jorrel/key_ids.h"
#include "jorrel/window_manager.h"
#include "korvex.h"
#include "misc/language_table.h"
#include "network/client_to_server.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "world/chat_message.h"
#include "world/spectator.h"
#include "world/team.h"
#include "world/world.h"
#include "wyvarn/wyvarn.h"

namespace {

// The keys that move the camera: a line made only of these was typed for
// the map, not for the chat.
const char *const CAMERA_KEYS = "adeqsw";

const char *const MEMBER_NAME_ELLIPSIS = "...";
const size_t MEMBER_NAME_LIMIT = 63;
const size_t MEMBER_NAME_SHOWN = 8;

// These helpers fall back to null, false, a 768 screen height or the phrase id itself when the
// app, window manager or language table is absent, so their callers need no checks of their own.
World *CurrentWorld()
{
    return g_app ? g_app->m_world : nullptr;
}

ClientToServer *CurrentClient()
{
    return g_app ? g_app->m_clientToServer : nullptr;
}

bool GameRunning()
{
    return g_app && g_app->m_gameRunning;
}

bool ClientConnected()
{
    ClientToServer *client = CurrentClient();
    return client && client->IsConnected();
}

int ScreenHeight()
{
    return g_windowManager ? g_windowManager->m_screenH : 768;
}

const char *Phrase(const char *id)
{
    return g_languageTable ? g_languageTable->LookupPhrase(__FILE__, __LINE__, id) : id;
}

bool IsCameraKeyLine(const char *text)
{
    // More than 5 characters, all camera keys. For example, "wwwwww" counts and Update clears it;
    // "wasd" is too short; "wassup" fails on 'u'.
    if (strlen(text) <= 5) return false;
    for (const char *c = text; *c; ++c) {
        if (!strchr(CAMERA_KEYS, *c)) return false;
    }
    return true;
}

// The pieces one after the other, cut to the buffer: a line too long for
// it loses its end.
void JoinInto(char *out, size_t size, std::initializer_list<const char *> pieces)
{
    // Copying stops one byte short of size, so the terminator always fits. For example, size 4
    // with "ab" and "cd" gives "abc".
    size_t used = 0;
    for (const char *piece : pieces) {
        for (; *piece && used + 1 < size; ++piece) out[used++] = *piece;
    }
    out[used] = '\0';
}

Colour Faded(Colour colour, float alpha)
{
    // Only the alpha channel is scaled. For example, 200 at alpha 0.5 becomes 100.
    colour.m_a = (unsigned char)((float)colour.m_a * alpha);
    return colour;
}

void AddChannelButton(ChatWindow *window, const char *name, int channel, const char *caption,
                      const char *tooltip)
{
    SetChannelButton *button = new SetChannelButton();
    // The alliance button goes at x 90; the public and spectator buttons share x 5.
    // UpdateChannelButtons removes one set before adding the other, so they do not meet.
    const int x = channel == ChatChannelAlliance ? 90 : 5;
    button->SetProperties(name, x, 3, 80, 15, caption, tooltip, true, true);
    button->m_channel = channel;
    window->RegisterButton(button);
}

// The channel buttons of a player, as Create makes them.
void AddPublicButton(ChatWindow *window)
{
    AddChannelButton(window, "Channel 100", ChatChannelPublic, "dialog_chat_public", "tooltip_chat_public");
}

void AddAllianceButton(ChatWindow *window)
{
    AddChannelButton(window, "Channel 101", ChatChannelAlliance, "dialog_chat_alliance", "tooltip_chat_alliance");
}

}  // namespace

// --- text from peers ------------------------------------------------------------

void CleanChatText(char *out, size_t size, const char *text, size_t maxChars)
{
    // With no buffer or size 0, nothing is written; a null text gives an empty string.
    if (!out || size == 0) return;
    size_t length = 0;
    if (text) {
        for (; text[length] && length < maxChars && length + 1 < size; ++length) {
            const unsigned char c = (unsigned char)text[length];
            // Bytes below 0x20 and DEL become blanks, so peer text cannot carry line breaks or
            // tabs into the layout; bytes from 0x80 up are kept.
            out[length] = (c < 0x20 || c == 0x7f) ? ' ' : (char)c;
        }
    }
    out[length] = '\0';
}

void ShortChatName(char *out, size_t size, const char *name)
{
    char full[MEMBER_NAME_LIMIT + 1];
    CleanChatText(full, sizeof(full), name, MEMBER_NAME_LIMIT);
    // For example, "Commander" (9 characters) becomes "Commande...", while an 8-character name is
    // kept whole.
    if (strlen(full) > MEMBER_NAME_SHOWN) {
        full[MEMBER_NAME_SHOWN] = '\0';
        snprintf(out, size, "%s%s", full, MEMBER_NAME_ELLIPSIS);
    } else {
        snprintf(out, size, "%s", full);
    }
}

// --- ChatWindow ---------------------------------------------------------------------

ChatWindow::ChatWindow()
    : FadingWindow(CHAT_WINDOW_NAME),
      m_channel(ChatChannelPublic),
      m_hasFocus(false),
      m_typing(false),
      m_minimised(false),
      m_scrollBar(nullptr),
      m_drawnChatLines(-1)
{
    // Starts empty, so Render shows the channel placeholder in the field.
    m_text[0] = '\0';
    SetSize(CHAT_WINDOW_WIDTH, CHAT_WINDOW_HEIGHT);
    m_minH = 10;
    // Bottom-left corner of the screen.
    SetPosition(0, ScreenHeight() - CHAT_WINDOW_HEIGHT);
    // A spectator has no player channel buttons, so it starts on the spectator channel.
    if (LocalClientIsSpectator()) m_channel = ChatChannelSpectators;
    m_scrollBar = new ScrollBar(this);
}

ChatWindow::~ChatWindow()
{
    delete m_scrollBar;
}

bool ChatWindow::LocalClientIsSpectator()
{
    World *world = CurrentWorld();
    ClientToServer *client = CurrentClient();
    return world && client && world->IsSpectating(client->m_clientId) != -1;
}

void ChatWindow::Create()
{
    // No base Create: the window has no close button.
    const int w = m_w;
    const int h = m_h;

    InvertedBox *history = new InvertedBox();
    // History and members split the width: with w 500, the history runs from x 5 to 390 and the
    // members from 393 to 475. Both stop 30 above the bottom to leave the input row.
    history->SetProperties("Invert", 5, 20, w - 115, h - 50, " ", " ", false, false);
    RegisterButton(history);

    InvertedBox *members = new InvertedBox();
    members->SetProperties("Members", w - 107, 20, 82, h - 50, " ", " ", false, false);
    RegisterButton(members);

    ChatInputField *field = new ChatInputField();
    field->SetProperties("Msg", 5, h - 25, w - 10, 20, " ", " ", false, false);
    field->RegisterString(m_text);
    // A chat line is longer than the fields of names and numbers.
    field->m_maxValue = (float)CHAT_MESSAGE_LENGTH;
    field->m_align = -1;
    // Update repeats this each frame, so the field follows whatever the renderer reports at the
    // time.
    field->SetAsciiOnly(g_renderer && g_renderer->IsFontLanguageSpecific());
    field->Refresh();
    RegisterButton(field);

    AddPublicButton(this);
    AddAllianceButton(this);

    // The scroll bar is made only at full height: at the minimised height of 40 the member box is
    // 40-50 = -10 tall, while at 200 it is 150.
    if (members->m_h > 40) {
        m_scrollBar->Create("Scrollbar", w - 22, 20, 18, h - 50, 0, h - 50, 1);
    }
}

void ChatWindow::Rebuild()
{
    // Remove then Create, so every button is laid out again for the new m_h.
    Remove();
    Create();
}

void ChatWindow::UpdateChannelButtons()
{
    // A spectator keeps only the spectator button, and its channel is forced back to spectators
    // each frame.
    if (LocalClientIsSpectator()) {
        RemoveButton("Channel 100");
        RemoveButton("Channel 101");
        if (!GetButton("Channel 102")) {
            AddChannelButton(this, "Channel 102", ChatChannelSpectators, "dialog_chat_spectators",
                             "tooltip_chat_spectators");
        }
        m_channel = ChatChannelSpectators;
        return;
    }

    RemoveButton("Channel 102");
    // The channel goes back to public only when the buttons were just made
    // again (a spectator became a player): an alliance or private channel
    // the player chose stays chosen.
    if (!GetButton("Channel 100")) {
        AddPublicButton(this);
        m_channel = ChatChannelPublic;
    }
    if (!GetButton("Channel 101")) {
        AddAllianceButton(this);
        m_channel = ChatChannelPublic;
    }
}

void ChatWindow::UpdateTyping()
{
    WyvButton *field = GetButton("Msg");
    if (m_typing) {
        // A left press outside the field ends typing. Otherwise, focus and text editing are
        // claimed again every frame for as long as typing lasts.
        const bool pressOutside = g_inputManager && g_inputManager->m_lmb && field &&
                                  !WyvMouseInButton(this, field);
        if (pressOutside) {
            m_typing = false;
        } else {
            WyvSetCurrentFocus(m_name);
            BeginTextEdit("Msg");
        }
    }
    // Also ends editing whenever typing never started.
    if (!m_typing) EndTextEdit();
}

void ChatWindow::Update()
{
    // Without a connection nothing updates, including the fade in FadingWindow::Update.
    if (!ClientConnected()) return;

    InputField *field = static_cast<InputField *>(GetButton("Msg"));
    if (field && g_renderer) field->SetAsciiOnly(g_renderer->IsFontLanguageSpecific());

    UpdateChannelButtons();
    UpdateTyping();

    if (GameRunning()) {
        // Lines of camera keys typed during a game are thrown away and typing stops, so movement
        // keys that reached the field do not linger as a chat line.
        if (IsCameraKeyLine(m_text)) {
            m_text[0] = '\0';
            if (field) field->Refresh();
            m_typing = false;
            EndTextEdit();
        }

        const bool underPointer = WyvGetWindowAtMouse() == this;
        // The window expands when the pointer is over it and it is shorter than full height; alpha
        // is raised to at least 0.5 so it is readable. It shrinks when the pointer is away, it has
        // faded below 0.1 and it is taller than the minimised height. m_minimised switches
        // RenderHistory's clip.
        if (underPointer && m_h <= CHAT_WINDOW_HEIGHT - 1) {
            m_h = CHAT_WINDOW_HEIGHT;
            SetPosition(m_x, ScreenHeight() - CHAT_WINDOW_HEIGHT);
            if (m_alpha < 0.5f) m_alpha = 0.5f;
            Rebuild();
            m_minimised = false;
        } else if (!underPointer && m_alpha < 0.1f && m_h >= CHAT_WINDOW_MINIMISED_HEIGHT + 1) {
            m_h = CHAT_WINDOW_MINIMISED_HEIGHT;
            SetPosition(m_x, ScreenHeight() - CHAT_WINDOW_MINIMISED_HEIGHT);
            m_minimised = true;
            Rebuild();
        }
    } else {
        // Outside a game the window is never minimised.
        m_minimised = false;
    }

    FadingWindow::Update();
}

void ChatWindow::ChannelLabel(int channel, bool placeholder, char *out, size_t size)
{
    if (!out || size == 0) return;
    out[0] = '\0';
    World *world = CurrentWorld();

    // Order matters: the fixed channels are checked before team ids. Public gets a label only as a
    // placeholder, so public history lines carry none. The local team's own id reads as "private",
    // and another team gets its cleaned name in place of 'T'. Any other channel leaves the label
    // empty.
    if (channel == ChatChannelPublic) {
        if (placeholder) snprintf(out, size, "%s", Phrase("dialog_chat_channel_public"));
    } else if (channel == ChatChannelAlliance) {
        snprintf(out, size, "%s", Phrase("dialog_chat_channel_alliance"));
    } else if (channel == ChatChannelSpectators) {
        snprintf(out, size, "%s", Phrase("dialog_chat_channel_spectators"));
    } else if (world && channel == world->m_myTeamId) {
        snprintf(out, size, "%s", Phrase("dialog_chat_channel_private"));
    } else if (Team *team = world ? world->GetTeam(channel) : nullptr) {
        char name[TEAM_NAME_SIZE];
        CleanChatText(name, sizeof(name), team->GetTeamName(), TEAM_NAME_SIZE - 1);
        snprintf(out, size, "%s", Phrase("dialog_chat_channel_to_team_name"));
        if (g_languageTable) g_languageTable->ReplaceFlagString(__FILE__, __LINE__, 'T', name, out, size);
    }
}

void ChatWindow::Render(bool hasFocus)
{
    const bool running = GameRunning();
    // Outside a game the window is always fully opaque.
    if (!running) m_alpha = 1.0f;

    // The window removes itself when the app is neither serving nor connected.
    if (!(g_app && g_app->GetServer()) && !ClientConnected()) {
        WyvRemoveWindow(m_name);
        return;
    }

    m_hasFocus = hasFocus;

    // These styles are shared by every window. They are faded only for this draw and restored
    // right after FadingWindow::Render, so other windows keep full colour.
    Style *background = g_styleTable->GetStyle("BoxBackground");
    Style *border = g_styleTable->GetStyle("BoxBorder");
    const Colour oldBackground = background ? background->m_primaryColour : Colour();
    const Colour oldBorder1 = border ? border->m_primaryColour : Colour();
    const Colour oldBorder2 = border ? border->m_secondaryColour : Colour();
    if (running) {
        if (background) background->m_primaryColour = Faded(oldBackground, m_alpha);
        if (border) {
            border->m_primaryColour = Faded(oldBorder1, m_alpha);
            border->m_secondaryColour = Faded(oldBorder2, m_alpha);
        }
    }

    FadingWindow::Render(hasFocus);
    // The field again on top of the fading, so the line being typed stays
    // readable.
    if (WyvButton *field = GetButton("Msg")) field->Render(m_x + field->m_x, m_y + field->m_y, false, false);

    if (background) background->m_primaryColour = oldBackground;
    if (border) {
        border->m_primaryColour = oldBorder1;
        border->m_secondaryColour = oldBorder2;
    }

    RenderMembers();
    RenderHistory();

    // With an empty field, the current channel's label is shown faintly inside it as a
    // placeholder.
    if (m_text[0] == '\0') {
        if (WyvButton *field = GetButton("Msg")) {
            char label[256];
            ChannelLabel(m_channel, true, label, sizeof(label));
            g_renderer->TextSimple((float)(m_x + field->m_x + 5), (float)(m_y + field->m_y + 3),
                                   Colour(255, 255, 255, 50), 14.0f, label);
        }
    }
}

void ChatWindow::RenderMembers()
{
    World *world = CurrentWorld();
    if (!world) return;
    // During a game, the member list shows only while the pointer is over the window or it has
    // focus.
    if (GameRunning() && !WyvMouseInWindow(this) && WyvGetWindowAtMouse() != this && !m_hasFocus) return;

    const float left = (float)(m_x + m_w - 100);
    const float right = (float)(m_x + m_w - 30);
    float rowY = (float)(m_y + 25);
    const bool spectator = LocalClientIsSpectator();
    const int mouseX = g_inputManager ? g_inputManager->m_mouseX : -1;
    const int mouseY = g_inputManager ? g_inputManager->m_mouseY : -1;

    for (int i = 0; i < world->m_teams.Size(); ++i) {
        Team *team = world->m_teams.GetData(i);
        // Only human teams, local or remote, are listed.
        if (team->m_type != TypeLocalPlayer && team->m_type != TypeRemotePlayer) continue;

        char name[MEMBER_NAME_LIMIT + 8];
        ShortChatName(name, sizeof(name), team->GetTeamName());

        // The hit area spans from 2 pixels above the row's top to 15 below, between left and
        // right.
        const bool over = (float)mouseX > left && (float)mouseX < right && (float)mouseY > rowY - 2.0f &&
                          (float)mouseY < rowY + 15.0f;
        // Releasing the button over another player's row selects that team's id as a private
        // channel. This does not apply to the local team's own row or to spectators.
        if (over && team->m_teamId != world->m_myTeamId && !spectator) {
            g_renderer->RectFill(left, rowY - 2.0f, 76.0f, 15.0f, Colour(50, 50, 150, 200));
            if (g_inputManager->m_lmbUnClicked) m_channel = team->m_teamId;
        }
        if (m_channel == team->m_teamId) {
            g_renderer->RectFill(left, rowY - 2.0f, 76.0f, 15.0f, Colour(150, 150, 150, 100));
        }

        Colour colour = Faded(team->GetTeamColour(), m_alpha);
        // A team that would not see a message on the current channel is greyed and struck through.
        if (!world->IsChatMessageVisible(team->m_teamId, m_channel, false)) {
            colour = Colour(255, 255, 255, 50);
            g_renderer->Line(left, rowY + 6.0f, right, rowY + 6.0f, Colour(255, 255, 255, 100));
        }
        g_renderer->TextSimple(left, rowY, colour, 14.0f, name);
        rowY += 16.0f;
    }

    if (world->m_spectators.Size() == 0) return;
    g_renderer->TextSimple(left, rowY + 15.0f, Colour(255, 255, 255, (unsigned char)(m_alpha * 255.0f)), 12.0f,
                           Phrase("dialog_chat_spectators"));
    // A channel from 0 to WORLD_MAX_TEAMS-1 is a team id, meaning a private line. Spectators are
    // then drawn dim and struck through.
    const bool privateChannel = m_channel >= 0 && m_channel < WORLD_MAX_TEAMS;
    float spectatorY = rowY + 28.0f;
    for (int i = 0; i < world->m_spectators.Size(); ++i) {
        char name[SPECTATOR_NAME_SIZE];
        CleanChatText(name, sizeof(name), world->m_spectators.GetData(i)->m_name, SPECTATOR_NAME_SIZE - 1);
        const float alpha = (privateChannel ? 50.0f : 200.0f) * m_alpha;
        g_renderer->TextSimple(left, spectatorY, Colour(255, 255, 255, (unsigned char)alpha), 10.0f, name);
        if (privateChannel) {
            g_renderer->Line(left, spectatorY + 5.0f, right, spectatorY + 5.0f, Colour(255, 255, 255, 100));
        }
        spectatorY += 11.0f;
    }
}

void ChatWindow::RenderHistory()
{
    World *world = CurrentWorld();
    WyvButton *box = GetButton("Invert");
    const int screenH = ScreenHeight();

    // hidden is the pixel rows beyond the visible height: the bar's rows minus its window size.
    const int hidden = m_scrollBar->m_numRows - m_scrollBar->m_winSize;
    float y = (float)(m_y + m_h - 45);
    // y starts 45 above the bottom and climbs as older messages are drawn. Unless minimised, it is
    // shifted down by hidden minus the scroll value. For example, 300 rows in a 150 window at
    // value 100 shifts it by 50; at value 150 (the end) the newest line sits at the bottom.
    if (!m_minimised) y += (float)((hidden > 0 ? hidden : 0) - m_scrollBar->m_currentValue);
    const float bottom = y;

    if (box) {
        // When minimised, the clip runs from 200 above the window's bottom to the screen's bottom,
        // so recent lines show above the small window.
        if (m_minimised) {
            const int clipY = m_y + m_h - 200;
            g_renderer->SetClip(m_x + box->m_x, clipY, box->m_w, screenH - clipY);
        } else {
            g_renderer->SetClip(m_x + box->m_x, m_y + box->m_y, box->m_w, box->m_h);
        }
    }

    const float boxWidth = box ? (float)box->m_w : 0.0f;
    const float left = (float)(m_x + 10);

    // The lines that came since the last frame, newest first like the
    // history, and the rows they take at the bottom.
    int newLines = 0;
    if (world && m_drawnChatLines >= 0) {
        // Lines added since the last draw, clamped to between 0 and the list size. On the first
        // draw m_drawnChatLines is -1, so no line counts as new.
        newLines = std::max(0, std::min(world->m_chatLinesAdded - m_drawnChatLines, world->m_chat.Size()));
    }
    int newRows = -1;

    for (int i = 0; world && box && i < world->m_chat.Size(); ++i) {
        // Reaching the first old line records how many pixel rows the new ones took. This is
        // checked before hidden messages are skipped.
        if (i == newLines) newRows = (int)(bottom - y);
        ChatMessage *message = world->m_chat.GetData(i);
        if (!message->m_visible) continue;

        Team *team = message->m_spectator ? nullptr : world->GetTeam(message->m_fromTeamId);

        char sender[CHAT_SENDER_NAME_SIZE];
        CleanChatText(sender, sizeof(sender), message->m_senderName, CHAT_SENDER_NAME_SIZE - 1);
        char text[CHAT_LINE_LENGTH + 1];
        CleanChatText(text, sizeof(text), message->m_text, CHAT_LINE_LENGTH);

        char line[CHAT_LINE_LENGTH + 1];
        bool action = false;
        // Lines with id -1 are drawn as "* sender text". Lines starting with "/me " are rebuilt
        // the same way; for example, "/me waves" from Ann becomes "* Ann waves".
        if (message->m_messageId == -1) {
            JoinInto(line, sizeof(line), { "* ", sender, " ", text });
            action = true;
        } else {
            JoinInto(line, sizeof(line), { text });
        }
        if (strncmp(line, "/me ", 4) == 0) {
            char rest[CHAT_LINE_LENGTH + 1];
            // The rest is copied out first, because line is overwritten by the join that follows.
            JoinInto(rest, sizeof(rest), { line + 4 });
            JoinInto(line, sizeof(line), { "* ", sender, " ", rest });
            action = true;
        }

        // Default is faint white. Id -1 lines are opaque white; other lines take their team's
        // colour, made opaque. Spectator lines have no team, so they stay faint.
        Colour colour(255, 255, 255, 125);
        if (message->m_messageId == -1) {
            colour = Colour(255, 255, 255, 255);
        } else if (team) {
            colour = team->GetTeamColour();
            colour.m_a = 255;
        }

        char label[256];
        ChannelLabel(message->m_channel, false, label, sizeof(label));
        const float labelWidth = g_renderer->TextWidth(label, 12.0f);
        const float prefix = labelWidth + 5.0f;
        const float nameWidth = g_renderer->TextWidth(sender, 12.0f);

        // Wrap width is the box width minus the label prefix, minus the sender name on normal
        // lines, minus 10. For example, box 385, label 60, name 40 gives 320-40-10 = 270.
        float wrapWidth = floorf(boxWidth - prefix);
        if (!action) wrapWidth -= floorf(nameWidth);
        wrapWidth -= 10.0f;
        WrappedText wrapped(line, true, wrapWidth, 12.0f);
        const int lines = wrapped.m_lines.Size();

        // Wrapped lines are drawn last to first, moving up 15 pixels between them. This leaves y
        // on the first line's row, where the label and name go.
        for (int l = lines - 1; l >= 0; --l) {
            // Off-screen lines are not drawn, but y still steps, so the row count stays right.
            if (y >= 0.0f && y <= (float)screenH) {
                float x = left;
                // On normal lines, the first line is indented past the label and "name:", and
                // later lines past the label only.
                if (!action) x = l == 0 ? floorf(floorf(left + nameWidth + 10.0f) + prefix) : floorf(left + prefix);
                g_renderer->TextSimple(x, y, colour, 12.0f, wrapped.m_lines.GetData(l));
            }
            if (l > 0) y -= 15.0f;
        }

        if (label[0]) g_renderer->TextSimple(left, y, Colour(255, 255, 255, 255), 12.0f, label);
        if (!action) {
            char name[CHAT_SENDER_NAME_SIZE + 1];
            snprintf(name, sizeof(name), "%s:", sender);
            const float nameX = label[0] ? left + labelWidth + 5.0f : left;
            // Twice: the additive text drawing makes the name brighter.
            g_renderer->TextSimple(nameX, y, colour, 12.0f, name);
            g_renderer->TextSimple(nameX, y, colour, 12.0f, name);
        }
        y -= 15.0f;
    }

    g_renderer->ResetClip();

    // An ENTER that is down and changed this frame starts typing.
    if (g_keys[KEY_ENTER] && g_keyDeltas[KEY_ENTER]) m_typing = true;

    // The newest line stays in view while the view was at the end.
    const int rows = (int)(bottom - y);
    // If every line is new, or none were new, newRows takes all the rows drawn.
    if (newRows < 0) newRows = rows;
    const int oldHidden = m_scrollBar->m_numRows - m_scrollBar->m_winSize;
    const int oldValue = m_scrollBar->m_currentValue;
    // The view counts as at the end when the value equals the hidden rows, or when nothing was
    // hidden. It then follows the end: for example, 300 rows in a 150 window gives value 150.
    const bool atEnd = oldValue == oldHidden || oldHidden <= 0;
    m_scrollBar->SetNumRows(rows);
    if (atEnd) {
        m_scrollBar->SetCurrentValue(rows - m_scrollBar->m_winSize);
    } else if (newRows > 0) {
        // A view scrolled up stays on the lines it shows as new ones come
        // in below: kept as far from the end as before plus the new rows,
        // since the full history lets its oldest lines go above the view.
        m_scrollBar->SetCurrentValue(rows - m_scrollBar->m_winSize - (oldHidden - oldValue) - newRows);
    }
    // Remembers the world's count, so the next frame can tell which lines are new.
    m_drawnChatLines = world ? world->m_chatLinesAdded : -1;
}

// --- ChatInputField ------------------------------------------------------------------

void ChatInputField::Render(int realX, int realY, bool highlighted, bool clicked)
{
    InputField::Render(realX, realY, highlighted, clicked);

    ChatWindow *window = dynamic_cast<ChatWindow *>(m_parent);
    const float x = (float)realX - 1.0f;
    const float y = (float)realY - 1.0f;
    const float w = (float)m_w + 2.0f;
    const float h = (float)m_h + 2.0f;
    // A pale outline when the pointer is over the field.
    if (m_parent && WyvMouseInButton(m_parent, this)) {
        g_renderer->Rect(x, y, w, h, Colour(255, 255, 200, 100), 1.0f);
    }
    if (window && window->m_typing) {
        // While typing, a pulsing outline: alpha follows |sin(3t)|, from 100 up to 255.
        const int alpha = (int)(fabs(sin(3.0 * g_lastFrameTime)) * 155.0 + 100.0);
        g_renderer->Rect(x, y, w, h, Colour(255, 255, 200, (unsigned char)alpha), 1.0f);
    }
}

void ChatInputField::MouseUp()
{
    InputField::MouseUp();
    // Releasing a click in the field starts typing.
    if (ChatWindow *window = dynamic_cast<ChatWindow *>(m_parent)) window->m_typing = true;
}

void ChatInputField::Keypress(int keyCode, bool shift, bool ctrl, bool alt, unsigned char ascii)
{
    ChatWindow *window = dynamic_cast<ChatWindow *>(m_parent);
    // Keys other than ENTER, or a field outside a ChatWindow, edit the line as usual.
    if (keyCode != KEY_ENTER || !window) {
        InputField::Keypress(keyCode, shift, ctrl, alt, ascii);
        return;
    }

    char *text = window->m_text;
    // ENTER on an empty line only drops focus.
    if (text[0] == '\0') {
        WyvSetCurrentFocus("None");
        return;
    }

    World *world = CurrentWorld();
    ClientToServer *client = CurrentClient();
    if (world && client) {
        const bool spectator = world->IsSpectating(client->m_clientId) != -1;
        // A spectator sends as its client id and a player as its team id; the spectator flag tells
        // the two apart.
        const int sender = spectator ? client->m_clientId : world->m_myTeamId;
        // A "/name " line asks for a rename with the text after the prefix, and is not sent as
        // chat.
        if (strncmp(text, "/name ", 6) == 0) {
            const char *name = text + 6;
            if (spectator) {
                client->RequestTeamName(client->m_clientId, name, true);
            } else if (Team *team = world->GetMyTeam()) {
                client->RequestTeamName(team->m_teamId, name, false);
            }
        } else {
            client->SendChatMessageReliably(sender, window->m_channel, text, spectator);
        }
    }

    // The line is cleared whether or not a world and client were there to send it.
    text[0] = '\0';
    Refresh();
}

// --- SetChannelButton -------------------------------------------------------------------

SetChannelButton::SetChannelButton() : m_channel(ChatChannelPublic)
{
}

void SetChannelButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    ChatWindow *window = dynamic_cast<ChatWindow *>(m_parent);
    const bool chosen = window && window->m_channel == m_channel;
    // The button of the chosen channel is drawn highlighted.
    InterfaceButton::Render(realX, realY, highlighted || chosen, clicked);
}

void SetChannelButton::MouseUp()
{
    // A click only sets the parent window's channel; the base MouseUp is not called.
    if (ChatWindow *window = dynamic_cast<ChatWindow *>(m_parent)) window->m_channel = m_channel;
}

// --- finding and opening ------------------------------------------------------------------

ChatWindow *GetChatWindow()
{
    return dynamic_cast<ChatWindow *>(WyvGetWindow(CHAT_WINDOW_NAME));
}

ChatWindow *OpenChatWindow()
{
    // Only one chat window exists: an open one is brought to the front and returned.
    if (ChatWindow *open = GetChatWindow()) {
        WyvBringWindowToFront(open->m_name);
        return open;
    }
    ChatWindow *window = new ChatWindow();
    WyvRegisterWindow(window);
    return window;
}

bool IsChatWindowTyping()
{
    ChatWindow *window = GetChatWindow();
    return window && window->m_typing;
}
