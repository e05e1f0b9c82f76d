#ifndef _included_keyboard_input_seam_h
#define _included_keyboard_input_seam_h

// The keys the rules read (speed keys, team switching), taken from the
// input manager's table of held keys. The application installs it in place
// of the default, which holds no key.

#include "world_seams/input_seam.h"

class KeyboardInputSeam : public InputSeam
{
public:
    bool IsKeyHeld(int keyId) override;
};

#endif
