/*
 * Holds the interface seam in use; setting null brings back the default, whose calls do nothing.
 */
#include "world_seams/interface_seam.h"

static InterfaceSeam s_defaultInterfaceSeam;
static InterfaceSeam *s_interfaceSeam = &s_defaultInterfaceSeam;

InterfaceSeam &GetInterfaceSeam()
{
    return *s_interfaceSeam;
}

void SetInterfaceSeam(InterfaceSeam *seam)
{
    s_interfaceSeam = seam ? seam : &s_defaultInterfaceSeam;
}
