/*
 * Draws one image centred on a freshly cleared screen and fades its alpha with a four-state
 * machine: fading in, shown, fading out, hidden. SetState stamps the entry time and runs Update at
 * once, so the colour matches the new state immediately. Update must then run each frame before
 * Render. It turns the time spent in the state into the colour Render tints the blit with.
 */
#include "interface/components/fading_image.h"

#include "interface/components/interface_clock.h"
#include "jorrel/window_manager.h"
#include "render/renderer.h"
#include "resource/image.h"
#include "resource/resource.h"

namespace {

const float FADE_SECONDS = 0.5f;

}  // namespace

FadingImage::FadingImage(const char *fileName)
    : m_image(g_resource ? g_resource->GetImage(fileName) : nullptr),
      m_colour(0, 0, 0, 255),
      m_stateTime(0.0f),
      m_state(FADING_IMAGE_HIDDEN)
{
}

void FadingImage::SetState(int state)
{
    // Every state measures its time from this stamp, so entering a state restarts its clock.
    m_stateTime = (float)InterfaceTime();
    m_state = state;
    Update();
}

float FadingImage::GetTimeInState()
{
    return (float)InterfaceTime() - m_stateTime;
}

void FadingImage::Update()
{
    const float elapsed = GetTimeInState();
    switch (m_state) {
    case FADING_IMAGE_FADING_IN:
        // The ramp 255 × 2 × elapsed reaches full alpha at 0.5 s; at 0.25 s it gives 127.
        if (elapsed < FADE_SECONDS) {
            m_colour.Set(255, 255, 255, (int)(255.0f * 2.0f * elapsed));
        } else {
            // The switch leaves the colour at its last fade value until the next Update sets it to
            // opaque white.
            m_state = FADING_IMAGE_SHOWN;
            m_stateTime = (float)InterfaceTime();
        }
        break;
    case FADING_IMAGE_SHOWN:
        m_colour.Set(255, 255, 255, 255);
        break;
    case FADING_IMAGE_FADING_OUT:
        if (elapsed < FADE_SECONDS) {
            // 255 × (1 − 2 × elapsed) falls from 255 to 0 over 0.5 s; at 0.25 s it gives 127.
            m_colour.Set(255, 255, 255, (int)(255.0f * (1.0f - 2.0f * elapsed)));
        } else {
            m_state = FADING_IMAGE_HIDDEN;
            m_stateTime = (float)InterfaceTime();
        }
        break;
    case FADING_IMAGE_HIDDEN:
        m_colour.Set(0, 0, 0, 255);
        break;
    default:
        break;
    }
}

void FadingImage::Render()
{
    g_renderer->SetupFor2D();
    g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
    g_renderer->ClearScreen(true, true);
    if (!m_image) return;
    const int screenW = g_windowManager ? g_windowManager->m_screenW : 0;
    const int screenH = g_windowManager ? g_windowManager->m_screenH : 0;
    // Integer division centres the image: an 800-pixel screen and a 300-pixel image give x = 250.
    g_renderer->BlitNatural(m_image, (float)((screenW - m_image->Width()) / 2),
                            (float)((screenH - m_image->Height()) / 2), m_colour);
}
