/*
 * Holds the client seam in use; setting null brings back the default, which connects nothing.
 */
#include "world_seams/client_seam.h"

static ClientSeam s_defaultClientSeam;
static ClientSeam *s_clientSeam = &s_defaultClientSeam;

ClientSeam &GetClientSeam()
{
    return *s_clientSeam;
}

void SetClientSeam(ClientSeam *seam)
{
    s_clientSeam = seam ? seam : &s_defaultClientSeam;
}
