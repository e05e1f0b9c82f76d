#ifndef _included_casualties_window_h
#define _included_casualties_window_h

// A scrollable table of every city that has suffered deaths: its name, the
// nuclear strikes on it and its dead in millions. Nothing in the game opens
// it; whoever does chooses its size and place.

#include <cstddef>

#include "interface/components/interface_window.h"

class ScrollBar;

class CasualtiesWindow : public InterfaceWindow
{
public:
    explicit CasualtiesWindow(const char *name);
    ~CasualtiesWindow() override;

    CasualtiesWindow(const CasualtiesWindow &) = delete;
    CasualtiesWindow &operator=(const CasualtiesWindow &) = delete;

    void Create() override;
    void Remove() override;
    void Render(bool hasFocus) override;

    // The rows drawn: the cities of the world with any dead, in the world's
    // order. Also sets the scroll range to fit them.
    int CountRows();

    ScrollBar *m_scrollBar;   // owned
};

// The dead of one city as the table writes them: millions with one decimal.
void FormatCasualties(int dead, char *out, size_t size);

#endif
