#ifndef _included_tutorial_play_h
#define _included_tutorial_play_h

// What a player does in a tutorial mission, as the test peer plays it:
// clicks and keys only, each given once its chapter is current and no
// switch to another chapter is pending. The peer turns every input into
// the events the program's input manager reads (pointer moves, presses,
// releases, keys), so the interface, the map and the tutorial window are
// the world's only way in.
//
// How each is played: Next and Restart wait until the tutorial window's
// button answers (its chapter allows it); a window's button is clicked at
// its centre once it exists (3 s at most, then "no button B in window W");
// map points and objects wait for the view to stop moving (a camera flight,
// the zoom easing; 20 s at most) and go through the map's projection, a
// point off the screen being a fault of the table; a click takes three
// frames (pointer, press, release), a key two; Wait counts tutorial
// seconds. With --shots DIR the peer leaves, per chapter switch, a picture
// of the screen and the list of windows and buttons on it by name.

enum TutorialInputKind
{
    TutorialInputNext,      // the tutorial window's Next button
    TutorialInputRestart,   // its Restart button
    TutorialInputButton,    // a window's button, by window and button name
    TutorialInputMap,       // a click on the map at a longitude and latitude
    TutorialInputObject,    // a click on a world object (see TutorialInput)
    TutorialInputKey,       // a key pressed and released (an SDL key code)
    TutorialInputWait       // the given seconds of tutorial time pass first
};

struct TutorialInput
{
    const char *m_chapter = "";
    int m_kind = TutorialInputWait;
    const char *m_window = "";
    const char *m_button = "";
    float m_longitude = 0.0f;
    float m_latitude = 0.0f;
    // TutorialInputObject: the remembered object 1 to 3 of the mission's
    // start chapter; 0: the m_index-th (from 0, in slot order) live object
    // of team m_team and type m_type.
    int m_object = 0;
    int m_team = 1;
    int m_type = 0;
    int m_index = 0;
    bool m_right = false;   // the right button instead of the left
    // TutorialInputObject: -1 clicks the object itself; 0 or more clicks
    // that row of the object's state menu (a right-click on the object
    // opens the menu; the rows are the object's states in order).
    int m_stateRow = -1;
    int m_key = 0;
    float m_seconds = 0.0f;
};

inline TutorialInput TutorialNext(const char *chapter)
{
    TutorialInput input;
    input.m_chapter = chapter;
    input.m_kind = TutorialInputNext;
    return input;
}

inline TutorialInput TutorialRestart(const char *chapter)
{
    TutorialInput input;
    input.m_chapter = chapter;
    input.m_kind = TutorialInputRestart;
    return input;
}

inline TutorialInput TutorialButton(const char *chapter, const char *window, const char *button)
{
    TutorialInput input;
    input.m_chapter = chapter;
    input.m_kind = TutorialInputButton;
    input.m_window = window;
    input.m_button = button;
    return input;
}

inline TutorialInput TutorialMapClick(const char *chapter, float longitude, float latitude, bool right = false)
{
    TutorialInput input;
    input.m_chapter = chapter;
    input.m_kind = TutorialInputMap;
    input.m_longitude = longitude;
    input.m_latitude = latitude;
    input.m_right = right;
    return input;
}

inline TutorialInput TutorialRememberedClick(const char *chapter, int object, bool right = false)
{
    TutorialInput input;
    input.m_chapter = chapter;
    input.m_kind = TutorialInputObject;
    input.m_object = object;
    input.m_right = right;
    return input;
}

inline TutorialInput TutorialUnitClick(const char *chapter, int team, int type, int index, bool right = false)
{
    TutorialInput input;
    input.m_chapter = chapter;
    input.m_kind = TutorialInputObject;
    input.m_team = team;
    input.m_type = type;
    input.m_index = index;
    input.m_right = right;
    return input;
}

// A row of a remembered object's state menu, opened by a right-click on it.
inline TutorialInput TutorialRememberedStateRow(const char *chapter, int object, int row)
{
    TutorialInput input = TutorialRememberedClick(chapter, object);
    input.m_stateRow = row;
    return input;
}

// A row of a unit's state menu, opened by a right-click on it.
inline TutorialInput TutorialUnitStateRow(const char *chapter, int team, int type, int index, int row)
{
    TutorialInput input = TutorialUnitClick(chapter, team, type, index);
    input.m_stateRow = row;
    return input;
}

inline TutorialInput TutorialKey(const char *chapter, int key)
{
    TutorialInput input;
    input.m_chapter = chapter;
    input.m_kind = TutorialInputKey;
    input.m_key = key;
    return input;
}

inline TutorialInput TutorialWait(const char *chapter, float seconds)
{
    TutorialInput input;
    input.m_chapter = chapter;
    input.m_kind = TutorialInputWait;
    input.m_seconds = seconds;
    return input;
}

struct TutorialMissionScript
{
    const TutorialInput *m_inputs = nullptr;
    int m_count = 0;
};

// One function per mission, each in its own file (tutorial_mission<N>.cpp).
// Played badly exists for mission 1 only.
TutorialMissionScript TutorialMission1();
TutorialMissionScript TutorialMission1Badly();
TutorialMissionScript TutorialMission2();
TutorialMissionScript TutorialMission3();
TutorialMissionScript TutorialMission4();
TutorialMissionScript TutorialMission5();
TutorialMissionScript TutorialMission6();
TutorialMissionScript TutorialMission7();

#endif
