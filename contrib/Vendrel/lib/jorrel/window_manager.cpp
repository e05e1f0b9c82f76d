/*
 * Holds the state every window manager shares: the global instance pointer, screen and desktop
 * fields, the list of selectable resolutions and the fallback event handler. Subclasses fill the
 * list, while the base owns its entries and frees them on destruction.
 */
#include "jorrel/window_manager.h"

WindowManager *g_windowManager = nullptr;

WindowManager::WindowManager()
    : m_screenW(0), m_screenH(0), m_windowed(false),
      m_mouseCaptured(false), m_mousePointerVisible(true),
      m_desktopScreenW(0), m_desktopScreenH(0), m_desktopColourDepth(0),
      m_desktopRefresh(60), m_highDPIScaleX(1.0f), m_highDPIScaleY(1.0f),
      m_fallbackEventHandler(nullptr)
{
}

WindowManager::~WindowManager()
{
    ClearResolutions();
}

void WindowManager::ClearResolutions()
{
    // Deletes each Resolution as well as emptying the list, because the list owns its entries.
    m_resolutions.EmptyAndDelete();
}

void WindowManager::GetDesktopMode(int *width, int *height, int *refresh, int *colourDepth) const
{
    *width = m_desktopScreenW;
    *height = m_desktopScreenH;
    *refresh = m_desktopRefresh;
    *colourDepth = m_desktopColourDepth;
}

int WindowManager::GetResolutionIndex(int width, int height)
{
    for (int i = 0; i < m_resolutions.Size(); ++i) {
        Resolution *resolution = m_resolutions.GetData(i);
        // Matches on exact width and height only; the first match wins.
        if (resolution->m_width == width && resolution->m_height == height) return i;
    }
    return -1;
}

Resolution *WindowManager::GetResolution(int index)
{
    if (!m_resolutions.ValidIndex(index)) return nullptr;
    return m_resolutions.GetData(index);
}

void WindowManager::SetFallbackEventHandler(FallbackEventHandler handler)
{
    // Only the first handler is kept; later calls are ignored while one is set.
    if (!m_fallbackEventHandler) m_fallbackEventHandler = handler;
}
