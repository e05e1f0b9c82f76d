/*
 * Holds a control's rectangle, its owned caption and tooltip strings and the window it sits in.
 * SetProperties fills all of these, routing text through the virtual setters, while the drawing
 * and input hooks do nothing here and are left for subclasses to fill. Each setter copies the new
 * text before freeing the old, so passing a button its own string is allowed.
 */
#include "wyvarn/wyv_button.h"

#include <cstring>

#include "misc/string_utils.h"
#include "wyvarn/wyv_local.h"

WyvButton::WyvButton()
    : m_x(0),
      m_y(0),
      m_w(0),
      m_h(0),
      m_caption(nullptr),
      m_captionIsPhrase(false),
      m_tooltip(nullptr),
      m_tooltipIsPhrase(false),
      m_parent(nullptr)
{
    // The default name is well under WYV_MAX_NAME_LENGTH, so the fixed buffer always holds it.
    strcpy(m_name, "New Button");
}

WyvButton::~WyvButton()
{
    delete[] m_caption;
    delete[] m_tooltip;
}

void WyvButton::SetProperties(const char *name, int x, int y, int w, int h,
                              const char *caption, const char *tooltip,
                              bool captionIsPhrase, bool tooltipIsPhrase)
{
    // The name is copied before the caption, so a null caption below shows the already cut name.
    WyvCopyName(m_name, name, "Button name");
    m_x = x;
    m_y = y;
    m_w = w;
    m_h = h;

    // Through the virtual setters, so subclasses see every caption change.
    if (caption) SetCaption(caption, captionIsPhrase);
    else         SetCaption(m_name, false);

    // Example: a tooltip of "", " " or null all end as the single blank, so m_tooltip is never
    // null after this call.
    if (tooltip && tooltip[0] && strcmp(tooltip, " ") != 0) SetTooltip(tooltip, tooltipIsPhrase);
    else                                                    SetTooltip(" ", false);
}

void WyvButton::SetCaption(const char *caption, bool isPhrase)
{
    // The copy is made before the old caption goes: a caller may pass our
    // own m_caption back in.
    char *copy = CopyString(caption);
    delete[] m_caption;
    m_caption = copy;
    m_captionIsPhrase = isPhrase;
}

void WyvButton::SetTooltip(const char *tooltip, bool isPhrase)
{
    // Copied before the delete for the same reason as in SetCaption.
    char *copy = CopyString(tooltip);
    delete[] m_tooltip;
    m_tooltip = copy;
    m_tooltipIsPhrase = isPhrase;
}

void WyvButton::SetParent(WyvWindow *parent)
{
    m_parent = parent;
}

// Every hook below is empty in the base class.
void WyvButton::Render(int, int, bool, bool) {}

void WyvButton::MouseUp() {}

void WyvButton::MouseDown() {}

void WyvButton::MouseMove() {}

void WyvButton::Keypress(int, bool, bool, bool, unsigned char) {}

void WyvButton::TextEditEnded() {}
