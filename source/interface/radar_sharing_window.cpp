/*
 * Fills the shared diplomacy confirmation kind for radar sharing: window name, phrases, team flag
 * member and the request sent on yes.
 */
#include "interface/radar_sharing_window.h"

#include "network/client_to_server.h"
#include "world/team.h"

const DiplomacyConfirmKind g_shareRadarKind = {
    SHARE_RADAR_WINDOW_NAME, "dialog_shareradar", 160, "ShareRadarWindowYes", "ShareRadarWindowNo",
    &Team::m_sharingRadar, "dialog_shareradarend", "dialog_shareradarbegin",
    "tooltip_radarshare_disable", "tooltip_radarshare_enable", 15.0f,
    &ClientToServer::RequestShareRadar,
};
