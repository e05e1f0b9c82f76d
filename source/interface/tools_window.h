#ifndef _included_tools_window_h
#define _included_tools_window_h

// The authors' tools: the "Tools" window and the network statistics and
// profiler windows it opens, beside the style and sound editors.

#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"
#include "render/colour.h"

class ProfileNode;

#define TOOLS_WINDOW_NAME "Tools"

class DebugWindow : public InterfaceWindow
{
public:
    DebugWindow();
    void Create() override;
};

class NetworkButton : public InterfaceButton { public: void MouseUp() override; };
class ProfileButton : public InterfaceButton { public: void MouseUp() override; };
class StyleEditorButton : public InterfaceButton { public: void MouseUp() override; };
class SoundEditorButton : public InterfaceButton { public: void MouseUp() override; };
class SoundStatsButton : public InterfaceButton { public: void MouseUp() override; };
class ProfilerButton : public InterfaceButton { public: void MouseUp() override; };

class NetworkWindow : public InterfaceWindow
{
public:
    NetworkWindow();
    void Create() override;
    void Render(bool hasFocus) override;
};

class ProfileWindow : public InterfaceWindow
{
public:
    ProfileWindow();
    ~ProfileWindow() override;
    void Create() override;
    void Render(bool hasFocus) override;

    void RenderElementProfile(ProfileNode *node, int depth);

    int m_renderY;
    static int s_numProfileWindows;
};

void RenderFrameTimeGraph(float x, float y, float width, float height);

// The status of a client row of the network window: d updates behind while
// up to date, or the share of the sequence it has while catching up.
struct NetworkClientStatus
{
    const char *m_phrase;
    char m_flag;
    int m_value;
    Colour m_colour;
};
NetworkClientStatus NetworkClientStatusOf(double silentSeconds, bool upToDate, int serverSeqId, int lastAckedSeqId);

#endif
