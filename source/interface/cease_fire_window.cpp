/*
 * Describes the cease-fire case for the shared diplomacy confirm code: its window, phrases, the
 * Team flag shown and the server request sent on "yes".
 */
#include "interface/cease_fire_window.h"

#include "network/client_to_server.h"
#include "world/team.h"

const DiplomacyConfirmKind g_ceaseFireKind = {
    CEASE_FIRE_WINDOW_NAME, "dialog_ceasefire_title", 150, "CeaseFireYes", "CeaseFireNo",
    &Team::m_ceaseFire, "dialog_declarewar", "dialog_ceasefire",
    "tooltip_ceasefire_disable", "tooltip_ceasefire_enable", 17.0f,
    &ClientToServer::RequestCeaseFire,
};
