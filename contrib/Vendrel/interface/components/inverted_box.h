#ifndef _included_inverted_box_h
#define _included_inverted_box_h

// A sunken panel drawn behind groups of controls.

#include "wyvarn/wyv_button.h"

class InvertedBox : public WyvButton
{
public:
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
};

#endif
