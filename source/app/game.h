#ifndef _included_game_h
#define _included_game_h

// The rules object of one game: the options the players agreed on in the
// lobby with the presets of the game modes, and the progress of a running
// game, its victory timer, scores and end.

#include "math/fixed.h"
#include "zorbin/bounded_array.h"
#include "zorbin/llist.h"

class GameOption;
class TextReader;

#define GAME_OPTIONS_FILE "data/gameoptions.txt"

// An option's index travels as one byte of the option-change command.
#define GAME_MAX_OPTIONS 128

#define GAME_MAX_TEAMS 7

// m_winner after a game that ended without a winner.
#define GAME_STALEMATE 999

class Game
{
public:
    // Reads GAME_OPTIONS_FILE through the file system; a missing file is
    // fatal.
    Game();
    ~Game();

    Game(const Game &) = delete;
    Game &operator=(const Game &) = delete;

    // --- options ------------------------------------------------------------------
    void ResetOptions();
    // Reads GAME_OPTIONS_FILE again, through the mods active now, in place
    // of the options held: every option takes its default. A missing file
    // keeps the options as they are and answers false.
    bool ReloadOptions();
    GameOption *GetOption(const char *name);
    int GetOptionIndex(const char *name);
    int GetOptionValue(const char *name);
    void SetOptionValue(const char *name, int value);
    void SetGameMode(int mode);
    bool CanChangeOption(int index);
    static const char *TranslateOption(const char *text);
    void ResetGameState();

    // The option-change command as every peer applies it. The value is kept
    // within the option's range; an index outside the list changes nothing.
    void ApplyOptionValue(int index, int value);
    void ApplyOptionText(int index, const char *text);

    // The join password is the server's alone: it is no option, so it is
    // never replicated, recorded or advertised.
    void SetServerPassword(const char *password);
    const char *GetServerPassword() const { return m_serverPassword; }

    // --- progress -----------------------------------------------------------------
    void Update();
    void CountNukes();
    void CalculateScores();
    int GetScore(int teamId);

    Fixed m_recalcTimer;
    Fixed m_victoryTimer;
    Fixed m_remainingTime;
    bool m_tenMinuteWarned;
    bool m_victoryTimerLocked;
    int m_winner;
    int m_gameMode;
    int m_lastAlertLevel;
    LList<GameOption *> m_options;
    BoundedArray<int> m_score;
    BoundedArray<int> m_nukeCount;
    BoundedArray<int> m_totalNukes;
    int m_survivorWeight;
    int m_deathWeight;
    int m_killWeight;
    int m_nukeWeight;
    int m_collateralWeight;

private:
    void LoadOptions(TextReader *in);
    void ForgetOptionLookups();

    // The simulation asks for the same few options by the same literal names
    // many times a tick, and a name search walks the whole list. A slot keyed
    // by the caller's name pointer remembers where that name was found; a hit
    // is confirmed by comparing the name, so a reused buffer only costs a
    // search. Emptied whenever the options are read again.
    static const int OPTION_LOOKUP_SLOTS = 64;
    struct OptionLookup
    {
        const char *m_name;
        GameOption *m_option;
        int m_index;
    };
    OptionLookup m_optionLookups[OPTION_LOOKUP_SLOTS];
    int m_optionLookupsCount;   // m_options.Size() when the slots were filled
    void EndPlacement();
    void EndGame();

    char m_serverPassword[256];
};

#endif
