#include <iterator>

#include <SDL2/SDL.h>

#include "tutorial_play.h"
#include "world/world_object.h"

namespace {

// Mission 7, a whole game against the computer, as a player wins it with
// the fixed seed: the unit panel from the toolbar, radar along the coasts,
// silos inland, air bases between them, the game at its fastest, and once
// Korvex 1 allows launches every silo empties its stock on the enemy's
// cities before the enemy has struck (a silo that launches stops guarding
// the sky, so it must have launched before the enemy's first wave arrives).
// Everything happens in the first chapter: the enemy's first launch, which
// moves the tutorial on, comes well after the last of these clicks. Played
// later, the same strikes lose the war.

#define START "Mission7Start"

// The kind comes from the panel's button before; it is named for the reader.
#define PLACE(type, longitude, latitude) TutorialMapClick(START, longitude, latitude)

// Korvex 1 comes at half an hour of game time, some 90 s after the speed
// goes to its fastest (twenty game seconds a second); a few seconds more,
// since a launch row chosen before then only sounds an error.
const float kUntilKorvexOne = 95.0f;

// Ten nukes of one silo, one click each on an enemy city, the largest
// first; the six silos go round the enemy's 24 largest cities.
#define CITY(longitude, latitude) TutorialMapClick(START, longitude, latitude)

#define SHANGHAI CITY(121.46f, 31.22f)
#define SEOUL CITY(126.98f, 37.57f)
#define TOKYO CITY(139.69f, 35.69f)
#define MUMBAI CITY(72.88f, 19.07f)
#define JAKARTA CITY(106.85f, -6.21f)
#define BEIJING CITY(116.40f, 39.91f)
#define KARACHI CITY(67.01f, 24.86f)
#define OSAKA CITY(135.50f, 34.69f)
#define DHAKA CITY(90.41f, 23.71f)
#define KOLKATA CITY(88.36f, 22.56f)
#define WUHAN CITY(114.27f, 30.58f)
#define MANILA CITY(120.98f, 14.60f)
#define HONG_KONG CITY(114.17f, 22.28f)
#define TAIPEI CITY(121.53f, 25.05f)
#define TEHRAN CITY(51.42f, 35.69f)
#define XIAN CITY(108.93f, 34.26f)
#define CHONGQING CITY(106.55f, 29.56f)
#define CHENGDU CITY(104.07f, 30.67f)
#define SHANTOU CITY(116.71f, 23.37f)
#define NANJING CITY(118.78f, 32.06f)
#define LAHORE CITY(74.35f, 31.56f)
#define SHENYANG CITY(123.43f, 41.79f)
#define BANGKOK CITY(100.50f, 13.75f)
#define KUALA_LUMPUR CITY(101.69f, 3.14f)

// The icon that places a kind stays under the pointer until the server
// has taken its last one; a click before that lands on the icon.
#define PLACED TutorialWait(START, 0.5f)

// The silo's state menu (a right-click), its launch row, a moment for the
// order to come back from the server, then the targets.
#define READY_SILO(index)                                                                                             \
    TutorialUnitClick(START, 1, TypeSilo, index, true), TutorialUnitStateRow(START, 1, TypeSilo, index, 0),         \
        TutorialWait(START, 0.5f)
// Space lets the silo go, so that the next one's menu opens.
#define LET_GO TutorialKey(START, SDLK_SPACE)

const TutorialInput kMission7[] = {
    // The unit panel, then each kind of structure where the popups point.
    TutorialButton(START, "Toolbar", "Placement"),
    TutorialButton(START, "Side Panel", "Radar"),
    PLACE(TypeRadarStation, -122.0f, 47.0f),
    PLACE(TypeRadarStation, -120.0f, 37.0f),
    PLACE(TypeRadarStation, -114.0f, 33.0f),
    PLACE(TypeRadarStation, -98.0f, 47.0f),
    PLACE(TypeRadarStation, -82.0f, 42.0f),
    PLACE(TypeRadarStation, -95.0f, 30.0f),
    PLACED,
    TutorialButton(START, "Side Panel", "Silo"),
    PLACE(TypeSilo, -112.0f, 42.0f),
    PLACE(TypeSilo, -105.0f, 38.0f),
    PLACE(TypeSilo, -100.0f, 33.0f),
    PLACE(TypeSilo, -95.0f, 42.0f),
    PLACE(TypeSilo, -88.0f, 37.0f),
    PLACE(TypeSilo, -80.0f, 35.0f),
    PLACED,
    TutorialButton(START, "Side Panel", "AirBase"),
    PLACE(TypeAirBase, -117.0f, 44.0f),
    PLACE(TypeAirBase, -108.0f, 46.0f),
    PLACE(TypeAirBase, -90.0f, 45.0f),
    PLACE(TypeAirBase, -85.0f, 31.0f),
    PLACED,
    TutorialButton(START, "WorldStatus", "Fast"),
    TutorialWait(START, kUntilKorvexOne),

    READY_SILO(0), SHANGHAI, SEOUL, TOKYO, MUMBAI, JAKARTA, BEIJING, KARACHI, OSAKA, DHAKA, KOLKATA, LET_GO,
    READY_SILO(1), WUHAN, MANILA, HONG_KONG, TAIPEI, TEHRAN, XIAN, CHONGQING, CHENGDU, SHANTOU, NANJING, LET_GO,
    READY_SILO(2), LAHORE, SHENYANG, BANGKOK, KUALA_LUMPUR, SHANGHAI, SEOUL, TOKYO, MUMBAI, JAKARTA, BEIJING, LET_GO,
    READY_SILO(3), KARACHI, OSAKA, DHAKA, KOLKATA, WUHAN, MANILA, HONG_KONG, TAIPEI, TEHRAN, XIAN, LET_GO,
    READY_SILO(4), CHONGQING, CHENGDU, SHANTOU, NANJING, LAHORE, SHENYANG, BANGKOK, KUALA_LUMPUR, SHANGHAI, SEOUL,
    LET_GO,
    READY_SILO(5), TOKYO, MUMBAI, JAKARTA, BEIJING, KARACHI, OSAKA, DHAKA, KOLKATA, WUHAN, MANILA, LET_GO,
};

} // namespace

TutorialMissionScript TutorialMission7()
{
    return { kMission7, (int)std::size(kMission7) };
}
