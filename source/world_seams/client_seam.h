#ifndef _included_client_seam_h
#define _included_client_seam_h

// The local client's link to the server, as the rules use it. Requests only
// travel to the server; nothing reaches the world except through the
// updates that come back. The default has no connection (client id -1) and
// sends nothing.

#include "math/fixed.h"

class ClientSeam
{
public:
    virtual ~ClientSeam() {}

    virtual int GetClientId() { return -1; }

    virtual void SendTeamScore(int teamId, int score) { (void)teamId; (void)score; }

    // Asks the server for a team's game speed; it changes only when the
    // server's update brings the request back to every peer.
    virtual void RequestGameSpeed(int teamId, int speed) { (void)teamId; (void)speed; }

    virtual void RequestWhiteBoard(int teamId, int action, int pointId,
                                   Fixed longitude1, Fixed latitude1,
                                   Fixed longitude2, Fixed latitude2)
    {
        (void)teamId; (void)action; (void)pointId;
        (void)longitude1; (void)latitude1; (void)longitude2; (void)latitude2;
    }
};

ClientSeam &GetClientSeam();
void SetClientSeam(ClientSeam *seam);

#endif
