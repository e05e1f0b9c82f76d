#ifndef _included_wyv_local_h
#define _included_wyv_local_h

// Private to the window library.

#include "wyvarn/wyv_button.h"

// Copies at most WYV_MAX_NAME_LENGTH characters of text into a buffer of
// WYV_MAX_NAME_LENGTH + 1 and says in the debug log when it had to cut.
// Names and titles can come from translated text or from other players, so
// an overlong one is shortened rather than ending the program. what names
// the field for the log line.
void WyvCopyName(char *buffer, const char *text, const char *what);

// Deletes a button that has left its window. Inside a pass of the library
// the button may be the one whose MouseUp or MouseDown is still running, so
// it is kept until the pass ends.
void WyvDiscardButton(WyvButton *button);

#endif
