#ifndef _included_world_units_h
#define _included_world_units_h

// Stand-ins for the unit classes in tests of movement, fleets and landing:
// a sea-going ship, an aircraft and an air base or carrier with launch
// stocks, each with the movement rules of the real classes and nothing of
// their combat; and small sea maps built in the test.

#include <cstring>
#include <memory>
#include <vector>

#include "math/random_number.h"
#include "resource/bitmap.h"
#include "world/moving_object.h"
#include "world/territory_map.h"
#include "world_harness.h"

// A ship of a fleet: it sails at the battleship's pace and turn rate, needs
// no fuel and, as a carrier, has the carrier's three states (the third
// hunts submarines). Its tick is the ships' order: steering first, then the
// mover's update.
class TestShip : public MovingObject
{
public:
    explicit TestShip(int teamId, int type = TypeBattleShip)
    {
        SetType(type);
        SetTeamId(teamId);
        strcpy(m_bitmapName, type == TypeCarrier ? "graphics/carrier.bmp"
                             : type == TypeSub   ? "graphics/sub.bmp"
                                                 : "graphics/battleship.bmp");
        m_speed = Fixed::Hundredths(3);
        m_turnRate = Fixed::Hundredths(1);
        m_range = UnlimitedRange();
        m_movementType = MovementTypeSea;
        m_life = 3;
        AddState("state_attack", Fixed(60), Fixed(20), Fixed(10), Fixed(10), true, -1, 5);
        if (type == TypeCarrier) {
            AddState("state_bomberlaunch", Fixed(120), Fixed(120), Fixed(15), Fixed(140), true, 2, 5);
            AddState("state_antisub", Fixed(240), Fixed(20), Fixed(0), Fixed(5), true, -1, 5);
        }
    }

    bool Update() override
    {
        MoveToWaypoint();
        return MovingObject::Update();
    }
    bool UsingGuns() override { return true; }
    void FleetAction(int targetObjectId) override { m_fleetActions.push_back(targetObjectId); }

    std::vector<int> m_fleetActions;
};

// An aircraft: it flies, spends fuel and turns to a base when told to land.
class TestPlane : public MovingObject
{
public:
    explicit TestPlane(int teamId, int type = TypeFighter)
    {
        SetType(type);
        SetTeamId(teamId);
        strcpy(m_bitmapName, type == TypeBomber ? "graphics/bomber.bmp" : "graphics/fighter.bmp");
        m_speed = Fixed(1);
        m_turnRate = Fixed(2);
        m_range = Fixed(100);
        m_movementType = MovementTypeAir;
        AddState("state_attack", Fixed(0), Fixed(10), Fixed(5), Fixed(2), true, 2, 5);
        AddState("state_nuke", Fixed(0), Fixed(10), Fixed(5), Fixed(2), true, 1, 1);
    }

    bool Update() override
    {
        MoveToWaypoint();
        return MovingObject::Update();
    }
    void Land(int baseObjectId) override
    {
        m_landCalls.push_back(baseObjectId);
        m_landingBaseId = baseObjectId;
    }

    std::vector<int> m_landCalls;
};

// An air base (or, given the type, a carrier standing still) with launch
// stocks: the first state launches fighters, the second bombers.
class TestBase : public WorldObject
{
public:
    TestBase(int teamId, int type, int fighters, int maxFighters, int bombers, int maxBombers,
             int nukes = 0)
    {
        SetType(type);
        SetTeamId(teamId);
        strcpy(m_bitmapName, "graphics/airbase.bmp");
        AddState("state_fighterlaunch", Fixed(0), Fixed(10), Fixed(15), Fixed(40), true, fighters, 5);
        AddState("state_bomberlaunch", Fixed(0), Fixed(10), Fixed(15), Fixed(140), true, bombers, 5);
        m_maxFighters = maxFighters;
        m_maxBombers = maxBombers;
        m_nukeSupply = nukes;
    }

    int Stock(int state) const { return m_states.GetData(state)->m_numTimesPermitted; }
};

// A sea map of one pixel per degree: all sea except the land rectangles,
// in whole degrees [longitude0, longitude1) x [latitude0, latitude1).
// Installed as the territory map of the harness for its lifetime.
class SeaMap
{
public:
    struct Land
    {
        int longitude0, longitude1, latitude0, latitude1;
    };

    SeaMap(WorldHarness &h, const std::vector<Land> &land) : m_harness(h)
    {
        Bitmap *sea = new Bitmap(360, 200);
        sea->Clear(Colour(255, 255, 255, 255));
        for (const Land &l : land) {
            for (int y = l.latitude0 + 100; y < l.latitude1 + 100; ++y) {
                for (int x = l.longitude0 + 180; x < l.longitude1 + 180; ++x) {
                    sea->PutPixelClipped(x, y, Colour(0, 0, 0, 255));
                }
            }
        }
        Bitmap *territories[TERRITORY_MAP_NUM_TERRITORIES];
        for (int i = 0; i < TERRITORY_MAP_NUM_TERRITORIES; ++i) territories[i] = new Bitmap(4, 4);
        m_map.SetBitmaps(territories, sea, new Bitmap(4, 4));
        h.m_app.m_territoryMap = &m_map;
    }
    ~SeaMap() { m_harness.m_app.m_territoryMap = nullptr; }

    SeaMap(const SeaMap &) = delete;
    SeaMap &operator=(const SeaMap &) = delete;

private:
    WorldHarness &m_harness;
    TerritoryMap m_map;
};

// Loads travel nodes at the given points, whose longitudes and latitudes
// must be whole multiples of 9 degrees (whole pixels of the 800 x 400 node
// picture: longitude 0.45 x - 180, latitude 0.45 row - 90). Every node must
// reach every other by sea, or the loader ends the program.
inline void LoadNodesAt(World &world, const std::vector<std::pair<int, int>> &points)
{
    Bitmap nodes(800, 400);
    for (const auto &point : points) {
        nodes.PutPixelClipped((point.first + 180) * 20 / 9, (point.second + 90) * 20 / 9,
                              Colour(255, 255, 255, 255));
    }
    ASSERT_TRUE(world.LoadNodes(nodes, Bitmap(512, 285)));
    ASSERT_EQ(world.m_nodes.Size(), static_cast<int>(points.size()));
}

// The shared stream's position, to tell whether something drew from it.
inline uint64_t SyncStreamPosition()
{
    return SyncRandomGetState(SYNC_RANDOM_STATE_WORDS);
}

// The state word that the generator's output step turns into value.
inline uint32_t UntemperedSyncWord(uint32_t value)
{
    auto undoRight = [](uint32_t v, int shift) {
        uint32_t y = v;
        for (int i = 0; i < 32; ++i) y = v ^ (y >> shift);
        return y;
    };
    auto undoLeft = [](uint32_t v, int shift, uint32_t mask) {
        uint32_t y = v;
        for (int i = 0; i < 32; ++i) y = v ^ ((y << shift) & mask);
        return y;
    };
    uint32_t y = undoRight(value, 18);
    y = undoLeft(y, 15, 0xEFC60000u);
    y = undoLeft(y, 7, 0x9D2C5680u);
    return undoRight(y, 11);
}

// The next SyncRandom() calls return these values, in order; the stream's
// position afterwards is draws.size().
inline void ForceSyncDraws(const std::vector<uint32_t> &draws)
{
    for (size_t i = 0; i < draws.size(); ++i) {
        SyncRandomSetState(static_cast<int>(i), UntemperedSyncWord(draws[i]));
    }
    SyncRandomSetState(SYNC_RANDOM_STATE_WORDS, 0);
}

// A draw for which SyncRandomFloat(100) truncates to roll (0 to 99); 100
// gives the largest draw there is.
inline uint32_t DrawForRoll(int roll)
{
    if (roll >= 100) return 0x7FFFFFFFu;
    return static_cast<uint32_t>((roll + 0.5) * 2147483647.0 / 100.0);
}

#endif
