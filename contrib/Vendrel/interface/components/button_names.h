#ifndef _included_button_names_h
#define _included_button_names_h

// Names of the buttons a control makes for itself ("<name> left",
// "<name> 3"). Names can come from translated text of any length; the base
// is shortened so that the suffix always survives and the buttons of one
// control stay distinct.

#include <cstddef>

void MakeButtonName(char *buffer, size_t bufferSize, const char *name, const char *suffix);

#endif
