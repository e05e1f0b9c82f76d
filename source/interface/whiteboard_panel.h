#ifndef _included_whiteboard_panel_h
#define _included_whiteboard_panel_h

// The small tool column of the planning mode: the pen, erasing the whole
// board of one's own team, and showing the boards of every ally.

#include "interface/fading_window.h"
#include "interface/toolbar.h"

#define WHITE_BOARD_PANEL_NAME "WhiteBoardPanel"

class WhiteBoardPanel : public FadingWindow
{
public:
    WhiteBoardPanel(float buttonSize, float spacing);
    ~WhiteBoardPanel() override;
    void Create() override;

    float m_buttonSize;
    float m_buttonSpacing;
};

class PlanningButton : public ToolbarButton
{
public:
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
};

class EraseAllButton : public ToolbarButton
{
public:
    void MouseUp() override;
};

class ToggleShowAllWhiteBoardsButton : public ToolbarButton
{
public:
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
};

#endif
