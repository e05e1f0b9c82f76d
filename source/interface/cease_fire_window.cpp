#include "interface/cease_fire_window.h"

#include "app/app.h"
#include "interface/alliances_window.h"
#include "interface/radar_sharing_window.h"
#include "network/client_to_server.h"
#include "world/team.h"
#include "world/world.h"
#include "wyvarn/wyvarn.h"

// --- the box ----------------------------------------------------------------------------

void RequestCeasefireButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    const int teamId = DiplomacyRowPartner(this, m_row);
    if (teamId == -1) return;
    RenderDiplomacyBox(realX, realY, m_w, m_h, highlighted, clicked, DiplomacyLocalTeam()->m_ceaseFire[teamId]);
}

void RequestCeasefireButton::MouseUp()
{
    const int teamId = DiplomacyRowPartner(this, m_row);
    if (teamId == -1 || WyvGetWindow(CEASE_FIRE_WINDOW_NAME)) return;
    WyvRegisterWindow(new CeaseFireWindow(teamId), m_parent);
}

// --- the window -------------------------------------------------------------------------

CeaseFireWindow::CeaseFireWindow(int teamId)
    : InterfaceWindow(CEASE_FIRE_WINDOW_NAME, "dialog_ceasefire_title", true), m_teamId(teamId)
{
    SetSize(280, 150);
    CentreOnScreen();
}

void CeaseFireWindow::Create()
{
    // No close button in the title bar: "yes" or "no" ends it.
    ConfirmCeaseFireButton *yes = new ConfirmCeaseFireButton();
    yes->SetProperties("CeaseFireYes", 20, m_h - 30, 80, 20, "dialog_yes", " ", true, false);
    RegisterButton(yes);

    CloseButton *no = new CloseButton();
    no->SetProperties("CeaseFireNo", m_w - 100, m_h - 30, 80, 20, "dialog_no", " ", true, false);
    RegisterButton(no);
}

void CeaseFireWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);
    Team *mine = DiplomacyLocalTeam();
    if (!mine || m_teamId < 0 || m_teamId >= (int)mine->m_ceaseFire.Size()) return;
    const bool ceaseFire = mine->m_ceaseFire[m_teamId];
    RenderDiplomacyText(this, m_teamId, ceaseFire ? "dialog_declarewar" : "dialog_ceasefire",
                        ceaseFire ? "tooltip_ceasefire_disable" : "tooltip_ceasefire_enable", 17.0f);
}

void ConfirmCeaseFireButton::MouseUp()
{
    CeaseFireWindow *window = dynamic_cast<CeaseFireWindow *>(m_parent);
    World *world = DiplomacyWorld();
    Team *mine = DiplomacyLocalTeam();
    if (!window || !world || !mine) return;
    Team *team = world->GetTeam(window->m_teamId);
    if (!team || team == mine) return;
    ClientToServer *client = g_app ? g_app->m_clientToServer : nullptr;
    if (client) client->RequestCeaseFire(mine->m_teamId, team->m_teamId);
    WyvRemoveWindow(window->m_name);
}
