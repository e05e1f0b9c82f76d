/*
 * Shows a message box whose size follows its text. Layout splits the translated message into at
 * most MESSAGE_DIALOG_MAX_LINES lines and estimates their width. It grows the window and moves the
 * panel and close button to match, and centres the window the first time. Create lays out before
 * registering those buttons, and Render lays out again each frame so that a changed translation is
 * picked up.
 */
#include "interface/components/message_dialog.h"

#include <cstring>

#include "interface/components/interface_button.h"
#include "interface/components/inverted_box.h"
#include "interface/components/style_drawing.h"
#include "jorrel/window_manager.h"
#include "misc/string_utils.h"
#include "render/renderer.h"

namespace {

const int MIN_WIDTH = 250;
const int MIN_HEIGHT = 150;
// This matches the 12-pixel font size used in Render.
const int LINE_HEIGHT = 12;

}  // namespace

MessageDialog::MessageDialog(const char *name, const char *message, bool messageIsPhrase,
                             const char *title, bool titleIsPhrase)
    : InterfaceWindow(name, title, titleIsPhrase),
      m_numLines(0),
      m_message(CopyString(message ? message : "")),
      m_messageIsPhrase(messageIsPhrase),
      m_laidOutText(nullptr)
{
    // Nulling every slot lets the destructor and Layout delete all of them without a count.
    for (char *&line : m_lines) line = nullptr;
}

MessageDialog::~MessageDialog()
{
    for (char *line : m_lines) delete[] line;
    delete[] m_message;
    delete[] m_laidOutText;
}

void MessageDialog::Layout()
{
    const char *text = TranslateText(m_message, m_messageIsPhrase);
    const bool firstLayout = m_laidOutText == nullptr;
    // A plain message is laid out only once; a phrase is laid out again only when its translation
    // differs from the text last laid out.
    if (!firstLayout && (!m_messageIsPhrase || strcmp(text, m_laidOutText) == 0)) return;

    // The lookup's text may live in a buffer the next lookup reuses.
    char *copy = CopyString(text);
    delete[] m_laidOutText;
    m_laidOutText = copy;

    for (char *&line : m_lines) {
        delete[] line;
        line = nullptr;
    }
    m_numLines = 0;

    int widest = 100;
    const char *start = m_laidOutText;
    // Lines beyond the limit are dropped.
    while (m_numLines < MESSAGE_DIALOG_MAX_LINES) {
        const char *end = strchr(start, '\n');
        const size_t length = end ? (size_t)(end - start) : strlen(start);
        char *line = new char[length + 1];
        memcpy(line, start, length);
        line[length] = '\0';
        m_lines[m_numLines++] = line;

        // The width is estimated at 0.55 of the 12-pixel size per byte: 40 bytes give 264 pixels.
        const int width = (int)((float)length * 12.0f * 0.55f);
        if (width > widest) widest = width;

        if (!end) break;
        start = end + 1;
    }

    // With 264 pixels and 3 lines, w = 294, and h = 116 rises to the 150 minimum.
    int w = widest + 30;
    if (w < MIN_WIDTH) w = MIN_WIDTH;
    int h = LINE_HEIGHT * m_numLines + 80;
    if (h < MIN_HEIGHT) h = MIN_HEIGHT;

    // The window only ever grows, and on later layouts the panel and close button move only when
    // it does.
    if (firstLayout || m_w < w || m_h < h) {
        SetSize(w, h);
        WyvButton *box = GetButton("invert");
        if (box) {
            box->m_w = w - 20;
            box->m_h = h - 60;
        }
        WyvButton *close = GetButton("Close");
        if (close) {
            // The 80-pixel close button is centred horizontally, 25 pixels above the bottom.
            close->m_x = (w - 80) / 2;
            close->m_y = h - 25;
        }
        if (firstLayout) {
            const int screenW = g_windowManager ? g_windowManager->m_screenW : 0;
            const int screenH = g_windowManager ? g_windowManager->m_screenH : 0;
            m_x = screenW / 2 - w / 2;
            m_y = screenH / 2 - h / 2;
        }
    }
}

void MessageDialog::Create()
{
    // The first layout runs before the buttons exist, so it finds none, but it sets m_w and m_h,
    // which size them below.
    Layout();

    InvertedBox *box = new InvertedBox();
    box->SetProperties("invert", 10, 30, m_w - 20, m_h - 60, " ", " ", false, false);
    RegisterButton(box);

    CloseButton *close = new CloseButton();
    close->SetProperties("Close", (m_w - 80) / 2, m_h - 25, 80, 18, "dialog_close", " ", true, false);
    RegisterButton(close);
}

void MessageDialog::Render(bool hasFocus)
{
    Layout();
    InterfaceWindow::Render(hasFocus);
    for (int i = 0; i < m_numLines; ++i) {
        // The lines start 35 pixels down, just inside the panel at 30.
        g_renderer->TextSimple((float)(m_x + 15), (float)(m_y + 35 + LINE_HEIGHT * i),
                               Colour(255, 255, 255, 255), 12.0f, m_lines[i]);
    }
}
