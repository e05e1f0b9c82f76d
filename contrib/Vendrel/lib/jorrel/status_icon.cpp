/*
 * Shows the game's state in the window's icon and title. SetIcon and SetSubIcon load small BMP
 * images from data/graphics. A sub-icon request also flashes the window. Update, called each
 * frame, blends the sub-icon over the base icon for SUB_ICON_SECONDS after its latest request,
 * then sets the base icon again once. The clock is passed in, so a test can drive the timing.
 * SetCaption appends text to the fixed window title.
 */
#include "jorrel/status_icon.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "filesys/binary_reader.h"
#include "filesys/file_system.h"
#include "jorrel/window_manager.h"
#include "misc/hi_res_time.h"
#include "resource/bitmap.h"

namespace {

// Names come from the game's own code, yet a name is never a path.
bool IsPlainName(const char *name)
{
    // Rejects null names, empty names, names over 64 characters and any name containing a slash,
    // backslash or dot, so "../x" and "icon.v2" both fail.
    if (!name || !name[0] || strlen(name) > 64) return false;
    for (const char *c = name; *c; ++c) {
        if (*c == '/' || *c == '\\' || *c == '.') return false;
    }
    return true;
}

} // namespace

WindowStatusIcon::WindowStatusIcon(double (*clock)())
    : m_clock(clock ? clock : &HighResTime), m_subIconStart(0.0), m_subIconLastSet(0.0), m_iconShown(false)
{
}

bool WindowStatusIcon::LoadImage(const char *name, StatusIconImage *image)
{
    if (!IsPlainName(name) || !g_fileSystem) return false;
    const std::string path = std::string("data/graphics/") + name + ".bmp";
    std::unique_ptr<BinaryReader> reader(g_fileSystem->OpenBinaryReader(path.c_str()));
    if (!reader || !reader->IsOpen()) return false;

    std::vector<unsigned char> bytes;
    unsigned char block[4096];
    // An icon is small; a file far larger is not one.
    while (bytes.size() < (1u << 22)) {
        const int got = reader->ReadBytes(sizeof(block), block);
        if (got <= 0) break;
        bytes.insert(bytes.end(), block, block + got);
    }
    Bitmap bitmap;
    if (bitmap.LoadBmpFromMemory(bytes.data(), bytes.size()) != BmpOk || bitmap.m_width <= 0) return false;

    image->m_width = bitmap.m_width;
    image->m_height = bitmap.m_height;
    image->m_rgba.resize((size_t)bitmap.m_width * bitmap.m_height * 4);
    // The bitmap's row 0 is the bottom one; the window's icon starts at the
    // top.
    for (int y = 0; y < bitmap.m_height; ++y) {
        for (int x = 0; x < bitmap.m_width; ++x) {
            // Output row 0 takes bitmap row height - 1; for a 16-pixel-high icon, that is row 15.
            const Colour &c = bitmap.GetPixel(x, bitmap.m_height - 1 - y);
            unsigned char *out = &image->m_rgba[((size_t)y * bitmap.m_width + x) * 4];
            out[0] = c.m_r;
            out[1] = c.m_g;
            out[2] = c.m_b;
            out[3] = c.m_a;
        }
    }
    return true;
}

void WindowStatusIcon::SetIcon(const char *name)
{
    // The image is cleared first, so a failed load leaves it empty and Update then sets no base
    // icon. Setting m_iconShown to false makes the next Update apply the new icon.
    m_iconImage = StatusIconImage();
    if (name) LoadImage(name, &m_iconImage);
    m_iconShown = false;
}

void WindowStatusIcon::SetSubIcon(const char *name)
{
    const double now = m_clock();
    if (!name) {
        m_subIconName.clear();
        m_subIconImage = StatusIconImage();
        return;
    }
    // A different name loads its image and restarts the pulse. A failed load leaves an empty
    // sub-icon, which Update ignores, though the window still flashes.
    if (!m_subIconName.empty() && m_subIconName == name) {
        // The same event again: the flashing lasts longer, in the same phase.
        m_subIconLastSet = now;
    } else {
        m_subIconImage = StatusIconImage();
        LoadImage(name, &m_subIconImage);
        m_subIconStart = now;
        m_subIconLastSet = now;
        m_subIconName = name;
    }
    if (g_windowManager) g_windowManager->Flash();
}

void WindowStatusIcon::SetCaption(const char *text)
{
    const std::string caption = text ? text : "";
    // An unchanged caption triggers no title update. The caption is stored even without a window
    // manager, and an empty caption gives the bare title.
    if (caption == m_caption) return;
    m_caption = caption;
    if (!g_windowManager) return;
    if (m_caption.empty()) {
        g_windowManager->SetTitle(STATUS_ICON_WINDOW_TITLE);
    } else {
        const std::string title = std::string(STATUS_ICON_WINDOW_TITLE) + " - " + m_caption;
        g_windowManager->SetTitle(title.c_str());
    }
}

void WindowStatusIcon::RemoveIcon()
{
    SetIcon(STATUS_ICON_APPLICATION);
    // Clearing the sub-icon returns before the flash, so removing the icon never flashes the
    // window.
    SetSubIcon(nullptr);
}

void WindowStatusIcon::Compose(float e, StatusIconImage *out) const
{
    // The result takes the sub-icon's size. Base pixels beyond it are dropped, and where the base
    // is smaller, only the sub-icon's share remains. With e = 0.5, a base value of 200 and a
    // sub-icon value of 100 give 100 + 50 + 0.5, stored as 150.
    out->m_width = m_subIconImage.m_width;
    out->m_height = m_subIconImage.m_height;
    out->m_rgba.assign(m_subIconImage.m_rgba.size(), 0);
    for (int y = 0; y < out->m_height; ++y) {
        for (int x = 0; x < out->m_width; ++x) {
            const size_t at = ((size_t)y * out->m_width + x) * 4;
            const bool inBase = x < m_iconImage.m_width && y < m_iconImage.m_height;
            const size_t baseAt = ((size_t)y * m_iconImage.m_width + x) * 4;
            for (int k = 0; k < 4; ++k) {
                const float base = inBase ? m_iconImage.m_rgba[baseAt + k] * (1.0f - e) : 0.0f;
                const float sum = base + m_subIconImage.m_rgba[at + k] * e + 0.5f;
                out->m_rgba[at + k] = (unsigned char)(sum > 255.0f ? 255.0f : sum);
            }
        }
    }
}

void WindowStatusIcon::Update()
{
    const double now = m_clock();
    if (!m_subIconImage.Empty() && now - m_subIconLastSet < SUB_ICON_SECONDS) {
        // Fully shown at the start, then in and out every two seconds.
        const double t = now - m_subIconStart;
        // For example, t = 0.5 gives e = 0.5, an even mix, and t = 1 shows the base icon alone.
        const float e = (float)((cos(M_PI * t) + 1.0) / 2.0);
        Compose(e, &m_composed);
        if (g_windowManager) g_windowManager->SetIcon(m_composed.m_width, m_composed.m_height, m_composed.m_rgba.data());
        // Clearing the flag makes the base icon come back once the sub-icon expires.
        m_iconShown = false;
    } else if (!m_iconShown) {
        // Once, not every frame.
        if (g_windowManager && !m_iconImage.Empty()) {
            g_windowManager->SetIcon(m_iconImage.m_width, m_iconImage.m_height, m_iconImage.m_rgba.data());
        }
        m_iconShown = true;
    }
}

StatusIcon *CreateStatusIcon()
{
    return new WindowStatusIcon();
}
