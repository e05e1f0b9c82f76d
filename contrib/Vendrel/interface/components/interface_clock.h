#ifndef _included_interface_clock_h
#define _included_interface_clock_h

// The real time the controls' own timing reads: the caret's blink, the
// scrollers' repeat and the file rows' double click. Tests put a clock of
// their own in place so that timing can be checked without waiting.

typedef double (*InterfaceClock)();

// Null restores HighResTime.
void SetInterfaceClock(InterfaceClock clock);

double InterfaceTime();

#endif
