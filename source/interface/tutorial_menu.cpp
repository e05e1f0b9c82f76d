/*
 * Provides the tutorial's chapter list and the main menu's way into it, plus helpers the attract
 * mode shares. A player whose stored TutorialCompleted value is above 0 gets the chapter menu;
 * anyone else starts chapter 1 directly. Starting a chapter shuts down the current game, starts a
 * local server, joins it at the local host address, sets up the world and hands the chapter to the
 * tutorial seam, then replaces all windows with a preparing dialog. Each chapter button is locked
 * past the one after the last completed chapter, and that next chapter blinks.
 */
#include "interface/tutorial_menu.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "interface/components/interface_button.h"
#include "interface/components/interface_clock.h"
#include "interface/components/inverted_box.h"
#include "interface/components/message_dialog.h"
#include "interface/main_menu.h"
#include "misc/debug_utils.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "netlib/net_lib.h"
#include "network/client_to_server.h"
#include "network/server.h"
#include "render/renderer.h"
#include "world_seams/tutorial_seam.h"
#include "wyvarn/wyvarn.h"

namespace {

const char *Phrase(const char *id)
{
    return g_languageTable ? g_languageTable->LookupPhrase(__FILE__, __LINE__, id) : id;
}

}  // namespace

// --- shared with the attract mode ------------------------------------------------

bool IsClientListening()
{
    // A local port of -1 means the client has no listening socket, so it could not join.
    return g_app && g_app->m_clientToServer && g_app->m_clientToServer->GetLocalPort() != -1;
}

void OpenNetworkErrorMessage()
{
    char text[1032];
    // The two phrases are joined into one message; if their total length exceeds the buffer, the
    // second is cut short.
    snprintf(text, sizeof(text), "%s", Phrase("dialog_client_failedconnect"));
    const size_t used = strlen(text);
    snprintf(text + used, sizeof(text) - used, "%s", Phrase("website_support_linux"));
    LogWrite("NETWORK ERROR : %s\n", text);
    WyvRegisterWindow(new MessageDialog("NETWORK ERROR", text, false, "dialog_client_failedtitle", true));
}

void OpenPreparingGameDialog(const char *textPhrase)
{
    MessageDialog *dialog = new MessageDialog(PREPARING_GAME_NAME, textPhrase, true, "dialog_preparing", true);
    WyvRegisterWindow(dialog);
    // With Close removed, the player cannot dismiss the dialog from its own button.
    dialog->RemoveButton("Close");
}

int CompletedTutorialChapter()
{
    // -1 when there are no preferences or no stored value; ChapterAlpha and MouseUp then treat
    // even chapter 1 as locked.
    return g_preferences ? g_preferences->GetInt("TutorialCompleted", -1) : -1;
}

bool StartTutorialChapter(int chapter)
{
    // The server has to be running before the client joins its port. If it fails to start, the
    // earlier game has already been shut down and false is returned.
    g_app->ShutdownCurrentGame();

    char ip[256];
    GetLocalHostIP(ip, sizeof(ip));
    if (!g_app->StartServer()) return false;
    g_app->GetClientToServer()->ClientJoin(ip, g_app->GetServer()->GetLocalPort());
    g_app->InitWorld();
    // The tutorial sets its mission up from here; no team is asked for.
    GetTutorialSeam().StartTutorial(chapter);

    // All windows are removed first, so the preparing dialog opened next is the only one left.
    WyvRemoveAllWindows();
    OpenPreparingGameDialog("dialog_tutorial_starting");
    return true;
}

// --- the main menu's button ------------------------------------------------------------

void ShowTutorialMenuButton::MouseUp()
{
    // Only a player who has finished a chapter gets the list. The main menu is removed either way,
    // and an open list is brought to the front rather than duplicated.
    if (CompletedTutorialChapter() > 0) {
        WyvRemoveWindow(MAIN_MENU_NAME);
        if (WyvGetWindow(TUTORIAL_MENU_NAME)) {
            WyvBringWindowToFront(TUTORIAL_MENU_NAME);
            return;
        }
        TutorialMenu *menu = new TutorialMenu();
        WyvRegisterWindow(menu);
        return;
    }
    // A new player starts the first chapter at once; without the listener
    // the join could never be made, and the player is told so as the
    // chapter list tells it.
    if (!IsClientListening()) {
        OpenNetworkErrorMessage();
        return;
    }
    StartTutorialChapter(1);
}

// --- TutorialMenu -------------------------------------------------------------------

TutorialMenu::TutorialMenu() : InterfaceWindow(TUTORIAL_MENU_NAME, "tutorial", true)
{
    SetSize(TUTORIAL_MENU_WIDTH, TUTORIAL_MENU_HEIGHT);
    CentreOnScreen();
}

void TutorialMenu::Create()
{
    InterfaceWindow::Create();

    InvertedBox *box = new InvertedBox();
    box->SetProperties("box", 10, 30, m_w - 20, m_h - 70, " ", " ", false, false);
    RegisterButton(box);

    // One button per chapter, 40 px apart from y 40, named "Tutorial N", with the chapter number
    // put into the caption's T flag.
    for (int chapter = 1; chapter <= TUTORIAL_CHAPTERS; ++chapter) {
        char name[32];
        snprintf(name, sizeof(name), "Tutorial %d", chapter);
        char caption[256];
        snprintf(caption, sizeof(caption), "%s", Phrase("dialog_tutorial"));
        if (g_languageTable) g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, 'T', chapter, caption);
        TutorialModeButton *button = new TutorialModeButton();
        button->SetProperties(name, 20, 40 + 40 * (chapter - 1), m_w - 40, 30, caption, " ", false, false);
        button->m_chapter = chapter;
        RegisterButton(button);
    }

    CloseButton *close = new CloseButton();
    close->SetProperties("Close", 20, m_h - 30, m_w - 40, 20, "dialog_close", " ", true, false);
    RegisterButton(close);
}

// --- TutorialModeButton -------------------------------------------------------------------

TutorialModeButton::TutorialModeButton() : m_chapter(1)
{
}

int TutorialModeButton::ChapterAlpha(int chapter, int completed, double now)
{
    // With 2 chapters completed, chapter 4 is drawn at 50 and chapters 1 and 2 at 255. Chapter 3
    // blinks: at 55 for the first half of each second and 255 for the second half.
    const int next = completed + 1;
    if (chapter > next) return 50;
    if (chapter == next && fmod(2.0 * now, 2.0) < 1.0) return 55;
    return 255;
}

void TutorialModeButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    const int completed = CompletedTutorialChapter();
    // Hover and click highlights show only on chapters the player may start.
    const bool open = m_chapter <= completed + 1;
    if ((highlighted || clicked) && open) {
        g_renderer->RectFill((float)realX, (float)realY, (float)m_w, (float)m_h, Colour(255, 255, 255, 50));
        g_renderer->Rect((float)realX, (float)realY, (float)m_w, (float)m_h, Colour(255, 255, 255, 100), 1.0f);
    }

    const unsigned char alpha = (unsigned char)ChapterAlpha(m_chapter, completed, InterfaceTime());
    const float centre = (float)realX + (float)m_w / 2.0f;

    char title[256];
    snprintf(title, sizeof(title), "%s", Phrase("dialog_chapter"));
    if (g_languageTable) g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, 'C', m_chapter, title);
    g_renderer->TextCentreSimple(centre, (float)realY, Colour(255, 255, 255, alpha), 16.0f, title);

    char levelId[64];
    snprintf(levelId, sizeof(levelId), "tutorial_levelname_%d", m_chapter);
    g_renderer->TextCentreSimple(centre, (float)realY + 15.0f, Colour(200, 200, 255, alpha), 12.0f, Phrase(levelId));
}

void TutorialModeButton::MouseUp()
{
    // The listener is checked before the lock, so a locked chapter still reports the network error
    // when there is no listener.
    if (!IsClientListening()) {
        OpenNetworkErrorMessage();
        return;
    }
    // A click on a locked chapter does nothing.
    if (m_chapter > CompletedTutorialChapter() + 1) return;
    StartTutorialChapter(m_chapter);
}
