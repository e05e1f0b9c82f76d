#ifndef _included_interface_seam_h
#define _included_interface_seam_h

// The in-game interface as the simulation sees it: on-screen messages and
// the few windows the rules open or close. The default does nothing.

class InterfaceSeam
{
public:
    virtual ~InterfaceSeam() {}

    // Text as given (callers pass it already upper-cased where the rules
    // want that). large makes it the centred message.
    virtual void ShowMessage(float longitude, float latitude, int teamId,
                             const char *text, bool large)
    {
        (void)longitude; (void)latitude; (void)teamId; (void)text; (void)large;
    }

    // Only a window that is open is removed.
    virtual void RemoveWindow(const char *name) { (void)name; }

    // The end-of-game statistics, unless a window "Stats" is open already.
    virtual void OpenStatsWindow() {}

    // The alliances window unless it is open, and a voting window for this
    // vote unless the open one already shows it.
    virtual void OpenVoteWindows(int voteId) { (void)voteId; }

    // The chat window takes typed text: keys are not meant for the game.
    virtual bool UsingChatWindow() { return false; }

    // --- what the client's handling of server letters opens ---------------
    virtual void OpenMainMenu() {}
    // A message dialog with a unique window name and a title phrase; text
    // is a phrase id when textIsPhrase, else shown as it is.
    virtual void ShowMessageDialog(const char *name, const char *titlePhrase, const char *text,
                                   bool textIsPhrase)
    {
        (void)name; (void)titlePhrase; (void)text; (void)textIsPhrase;
    }
    virtual void RemoveAllWindows() {}
    // The test bed: a new hosted game with its lobby window; a "Connection
    // Status" window that opens the lobby and chat windows once connected.
    virtual bool StartLocalServerAndJoin() { return false; }
    virtual void OpenConnectionStatus() {}
};

InterfaceSeam &GetInterfaceSeam();
void SetInterfaceSeam(InterfaceSeam *seam);

#endif
