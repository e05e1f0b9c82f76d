/*
 * Reports a key as held only for ids inside the input manager's table.
 */
#include "app/keyboard_input_seam.h"

#include "jorrel/input_manager.h"
#include "jorrel/key_ids.h"

bool KeyboardInputSeam::IsKeyHeld(int keyId)
{
    return keyId >= 0 && keyId < KEY_ID_COUNT && g_keys[keyId] != 0;
}
