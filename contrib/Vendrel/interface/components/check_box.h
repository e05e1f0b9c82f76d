#ifndef _included_check_box_h
#define _included_check_box_h

// A box that shows and toggles a flag byte owned by the caller.

#include "wyvarn/wyv_button.h"

class CheckBox : public WyvButton
{
public:
    CheckBox();

    // The byte must outlive the box. Only its lowest bit is toggled, so a
    // bool bound here stays a valid bool.
    void RegisterBool(unsigned char *flag);
    void RegisterBool(bool *flag);

    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;

    unsigned char *m_value;   // not owned; null when unbound
};

#endif
