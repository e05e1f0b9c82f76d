// Stands in for the tutorial popups until they are built: a chapter's popup
// rows open nothing. Goes when source/interface/tutorial_popup.cpp arrives.

#include "interface/tutorial_popup.h"

TutorialPopupSpec TutorialPopupSpec::Button(const char *window, const char *className, const char *textId,
                                            const char *targetWindow, const char *targetButton, float bearing,
                                            float distance, float radius, int extra)
{
    TutorialPopupSpec spec;
    spec.m_windowName = window;
    spec.m_className = className;
    spec.m_textId = textId;
    spec.m_targetKind = PopupTargetButton;
    spec.m_targetWindow = targetWindow;
    spec.m_targetButton = targetButton;
    spec.m_bearing = bearing;
    spec.m_distance = distance;
    spec.m_radius = radius;
    spec.m_extra = extra;
    return spec;
}

bool OpenTutorialPopup(const TutorialPopupSpec &spec)
{
    (void)spec;
    return false;
}
