/*
 * Implements the diplomacy tick boxes of the alliances window and the confirmation windows they
 * open. A DiplomacyRowButton finds its row's team through its alliances-window parent, draws a box
 * ticked from the local team's flag towards that team, and on release opens its kind's
 * confirmation window. The window picks its heading and explanation from the flag on every frame,
 * so the text follows the flag while the window is open. Only the "yes" button sends the kind's
 * request, through a member-function pointer on the client, and then removes the window; "no" is a
 * plain close button.
 */
#include "interface/diplomacy_confirm.h"

#include <cstdio>

#include "app/app.h"
#include "interface/alliances_window.h"
#include "interface/components/text_wrapping.h"
#include "misc/language_table.h"
#include "network/client_to_server.h"
#include "render/renderer.h"
#include "resource/resource.h"
#include "world/team.h"
#include "world/world.h"
#include "wyvarn/wyvarn.h"

namespace {

const Colour WHITE(255, 255, 255, 255);

}  // namespace

// All three lookups must succeed. The local team's own row also gives -1, so that row has no box
// and cannot be clicked.
int DiplomacyRowPartner(WyvButton *button, int row)
{
    AlliancesWindow *window = button ? dynamic_cast<AlliancesWindow *>(button->m_parent) : nullptr;
    World *world = DiplomacyWorld();
    Team *mine = DiplomacyLocalTeam();
    if (!window || !world || !mine) return -1;
    Team *team = world->GetTeam(window->RowTeamId(row));
    if (!team || team == mine) return -1;
    return team->m_teamId;
}

// The dark fill and border come first, then a translucent white overlay while the box is hovered
// or pressed. The tick is drawn last with additive blending, and normal blending is restored so
// later drawing is unaffected.
void RenderDiplomacyBox(int realX, int realY, int w, int h, bool highlighted, bool clicked, bool ticked)
{
    if (!g_renderer) return;
    const float x = (float)realX, y = (float)realY;
    g_renderer->RectFill(x, y, (float)w, (float)h, Colour(10, 10, 50, 100));
    g_renderer->Rect(x, y, (float)w, (float)h, Colour(255, 255, 255, 200), 1.0f);
    if (highlighted || clicked) g_renderer->RectFill(x, y, (float)w, (float)h, Colour(255, 255, 255, 55));
    if (!ticked) return;
    // With no resource manager or no tick image, the box is drawn unticked and nothing fails.
    Image *tick = g_resource ? g_resource->GetImage("gui/tick.bmp") : nullptr;
    if (!tick) return;
    g_renderer->SetBlendMode(BLEND_MODE_ADDITIVE);
    g_renderer->Blit(tick, x + 2.0f, y + 2.0f, 15.0f, 15.0f, WHITE);
    g_renderer->SetNormalBlend();
}

// Draws a confirmation window's heading and explanation, both chosen from
// the flag as it is now.
void RenderDiplomacyText(WyvWindow *window, int teamId, const char *heading, const char *explanation,
                         float headingSize)
{
    World *world = DiplomacyWorld();
    Team *team = world ? world->GetTeam(teamId) : nullptr;
    if (!g_renderer || !team) return;
    const float x = (float)window->m_x, y = (float)window->m_y, w = (float)window->m_w;
    char text[512];
    // The phrase is copied into the 512-byte buffer, and ReplaceFlagString is given that buffer
    // and its size to put the team's name in place of flag 'T'.
    snprintf(text, sizeof(text), "%s", LOOKUP_PHRASE(heading));
    g_languageTable->ReplaceFlagString(__FILE__, __LINE__, 'T', team->GetTeamName(), text, sizeof(text));
    g_renderer->TextCentreSimple(x + w / 2.0f, y + 25.0f, WHITE, headingSize, text);

    // The text wraps to the window width less 30 px on each side. Line i is drawn 13 px below the
    // one before, starting at y + 53.
    WrappedText wrapped(LOOKUP_PHRASE(explanation), true, w - 60.0f, 11.0f);
    for (int i = 0; i < wrapped.m_lines.Size(); ++i) {
        g_renderer->TextSimple(x + 30.0f, y + 40.0f + 13.0f * (float)(i + 1), WHITE, 11.0f,
                               wrapped.m_lines.GetData(i));
    }
}

// --- the box ----------------------------------------------------------------------------

void DiplomacyRowButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    const int teamId = DiplomacyRowPartner(this, m_row);
    if (teamId == -1) return;
    // A result other than -1 means the local team exists, so dereferencing it is fine here. The
    // member pointer lets one class serve both kinds of flag.
    RenderDiplomacyBox(realX, realY, m_w, m_h, highlighted, clicked, (DiplomacyLocalTeam()->*m_kind.flags)[teamId]);
}

void DiplomacyRowButton::MouseUp()
{
    const int teamId = DiplomacyRowPartner(this, m_row);
    // Only one confirmation window of a kind can be open: a click while one is open does nothing.
    // The new window's parent is the alliances window.
    if (teamId == -1 || WyvGetWindow(m_kind.windowName)) return;
    WyvRegisterWindow(NewConfirmWindow(teamId), m_parent);
}

// --- the window -------------------------------------------------------------------------

DiplomacyConfirmWindow::DiplomacyConfirmWindow(const DiplomacyConfirmKind &kind, int teamId)
    : InterfaceWindow(kind.windowName, kind.title, true), m_kind(kind), m_teamId(teamId)
{
    // The width is fixed at 280 px and the height comes from the kind. Create places its buttons
    // from m_w and m_h, so this sizing must happen first.
    SetSize(280, kind.height);
    CentreOnScreen();
}

void DiplomacyConfirmWindow::Create()
{
    // No close button in the title bar: "yes" or "no" ends it.
    ConfirmDiplomacyButton *yes = new ConfirmDiplomacyButton();
    // "Yes" sits 20 px from the left edge and "no" 100 px from the right edge, both 30 px above
    // the bottom.
    yes->SetProperties(m_kind.yesName, 20, m_h - 30, 80, 20, "dialog_yes", " ", true, false);
    RegisterButton(yes);

    CloseButton *no = new CloseButton();
    no->SetProperties(m_kind.noName, m_w - 100, m_h - 30, 80, 20, "dialog_no", " ", true, false);
    RegisterButton(no);
}

void DiplomacyConfirmWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);
    Team *mine = DiplomacyLocalTeam();
    if (!mine) return;
    const BoundedArray<bool> &flags = mine->*m_kind.flags;
    // A team id outside the flag array draws the frame only, with no text.
    if (m_teamId < 0 || m_teamId >= (int)flags.Size()) return;
    const bool set = flags[m_teamId];
    // A set flag shows the "Set" phrases, for example headingSet while the local team's flag
    // towards that team is true.
    RenderDiplomacyText(this, m_teamId, set ? m_kind.headingSet : m_kind.headingClear,
                        set ? m_kind.explanationSet : m_kind.explanationClear, m_kind.headingSize);
}

void ConfirmDiplomacyButton::MouseUp()
{
    DiplomacyConfirmWindow *window = dynamic_cast<DiplomacyConfirmWindow *>(m_parent);
    World *world = DiplomacyWorld();
    Team *mine = DiplomacyLocalTeam();
    if (!window || !world || !mine) return;
    // The team is looked up again at click time. If it is missing, nothing is sent and the window
    // stays open.
    Team *team = world->GetTeam(window->m_teamId);
    if (!team || team == mine) return;
    const DiplomacyConfirmKind &kind = window->m_kind;
    ClientToServer *client = g_app ? g_app->m_clientToServer : nullptr;
    // The arguments are the local team first, then the other team. Without a client the window
    // still closes.
    if (client) (client->*kind.request)(mine->m_teamId, team->m_teamId);
    WyvRemoveWindow(window->m_name);
}
