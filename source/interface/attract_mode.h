#ifndef _included_attract_mode_h
#define _included_attract_mode_h

// The attract mode ("Rolling Demo"): three computer teams play one another
// on a server of this machine while the local player watches as the only
// spectator. It is set up as any host sets up a game, by the host's
// requests to its own server: the lobby countdown then starts the game.
//
// The set-up waits two seconds of frames after the click and runs in the
// interface's update, so closing the main menu meanwhile does not stop it.

#define ATTRACT_MODE_TEAMS 3
#define ATTRACT_MODE_DELAY 2.0f

class AttractMode
{
public:
    AttractMode();

    // The click: hosts the game and joins it. Nothing while this instance
    // hosts already or a start is pending.
    void Start();
    // One frame: counts the delay down, then takes the spectator's seat,
    // asks for the options and the computer teams, and once the teams exist
    // marks them ready. Without a hosted server it goes back to idle.
    void Update(float frameTime);

    // What the set-up asks for next, once the last request's echo is in.
    enum Step
    {
        StepSpectate,    // the spectator's seat, in place of the player's team
        StepTeams,       // the options and the computer teams
        StepReady,       // the computer teams' ready flags
        StepStarting,    // waits for every team to be ready
    };

    bool m_startPending;
    float m_startDelay;
    Step m_step;
};

AttractMode &GetAttractMode();

#endif
