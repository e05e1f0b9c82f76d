#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "filesys/binary_reader.h"
#include "resource/bitmap.h"
#include "world/node.h"
#include "world/territory_map.h"
#include "world_harness.h"

namespace {

const Colour BLACK(0, 0, 0, 255);
const Colour WHITE(255, 255, 255, 255);

// A sea picture of the whole map, all sea, one pixel per degree unless
// given another size: column = longitude + 180, row = latitude + 100.
class SeaPicture
{
public:
    explicit SeaPicture(int width = 360, int height = 200) : m_bitmap(new Bitmap(width, height))
    {
        m_bitmap->Clear(WHITE);
    }

    // Land over the pixel rectangle [x0, x1) x [y0, y1).
    SeaPicture &LandPixels(int x0, int x1, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) m_bitmap->PutPixelClipped(x, y, BLACK);
        }
        return *this;
    }

    // Land over whole degrees [longitude0, longitude1) x [latitude0,
    // latitude1) of a one-degree picture.
    SeaPicture &Land(int longitude0, int longitude1, int latitude0, int latitude1)
    {
        return LandPixels(longitude0 + 180, longitude1 + 180, latitude0 + 100, latitude1 + 100);
    }

    Bitmap *Release() { return m_bitmap.release(); }

private:
    std::unique_ptr<Bitmap> m_bitmap;
};

// The travel-node picture: 800 x 400, white where a node is. A node at
// column x and row r lies at longitude 0.45 x - 180, latitude 0.45 r - 90;
// columns and rows that are multiples of 20 give whole multiples of 9
// degrees.
class NodePicture
{
public:
    NodePicture() : m_bitmap(800, 400) {}

    NodePicture &Pixel(int x, int row, const Colour &colour = WHITE)
    {
        m_bitmap.PutPixelClipped(x, row, colour);
        return *this;
    }

    // A node at longitude 9a - 180 (a = 0..39), latitude 9b - 90 (b = 1..19).
    NodePicture &Node9(int a, int b) { return Pixel(20 * a, 20 * b); }

    const Bitmap &Get() const { return m_bitmap; }

private:
    Bitmap m_bitmap;
};

class SeaRoutes : public ::testing::Test
{
protected:
    void UseSea(SeaPicture &sea)
    {
        Bitmap *territories[TERRITORY_MAP_NUM_TERRITORIES];
        for (int i = 0; i < TERRITORY_MAP_NUM_TERRITORIES; ++i) territories[i] = new Bitmap(4, 4);
        m_map.reset(new TerritoryMap());
        m_map->SetBitmaps(territories, sea.Release(), new Bitmap(4, 4));
        m_h.m_app.m_territoryMap = m_map.get();
    }

    void LoadNodes(const NodePicture &nodes, const Bitmap &markers = Bitmap(512, 285))
    {
        ASSERT_TRUE(GetWorld().LoadNodes(nodes.Get(), markers));
    }

    World &GetWorld() { return *m_h.m_world; }
    Node *NodeAt(int index) { return m_h.m_world->m_nodes.GetData(index); }

    WorldHarness m_h;
    std::unique_ptr<TerritoryMap> m_map;
};

TEST(WorldDistance, CasesToTheBit)
{
    WorldHarness h;
    // Longitude 60 less 1e-11: its seam value is above the straight one by
    // 5e-9, within the tolerance, so the seam value is taken.
    const Fixed nearTie = Fixed::FromBits(0x404dfffffffffa80ull);
    struct Case
    {
        const char *what;
        Fixed long1, lat1, long2, lat2;
        bool ignoreSeam;
        uint64_t squared;
        uint64_t distance;
    };
    const Case cases[] = {
        { "across the seam", Fixed(170), Fixed(0), Fixed(-170), Fixed(0), false,
          0x4069000000000000ull, 0x402c48c567dcc0f0ull },
        { "seam ignored", Fixed(170), Fixed(0), Fixed(-170), Fixed(0), true,
          0x40fc390000000000ull, 0x40753ffc5117d980ull },
        { "3-4-5", Fixed(0), Fixed(0), Fixed(3), Fixed(4), false,
          0x4039000000000000ull, 0x4013fffb459365a0ull },
        { "seam with a slope", Fixed(175), Fixed(3), Fixed(-178), Fixed(7), false,
          0x40433c14e5e0a720ull, 0x4018cf33f1861340ull },
        { "same side, seam longer", Fixed(10), Fixed(10), Fixed(20), Fixed(20), false,
          0x4069000000000000ull, 0x402c48c567dcc0f0ull },
        { "near tie goes across the seam", nearTie, Fixed(0), Fixed(-90), Fixed(0), false,
          0x40d5f90000000290ull, 0x4062bffed68efb90ull },
        { "near tie, seam ignored", nearTie, Fixed(0), Fixed(-90), Fixed(0), true,
          0x40d5f8fffffffcc0ull, 0x4062bffed68ef900ull },
        { "360 apart", Fixed(-180), Fixed(10), Fixed(180), Fixed(13), false,
          0x4022000000000000ull, 0x4007fffceed22280ull },
        { "360 apart, other way", Fixed(180), Fixed(10), Fixed(-180), Fixed(13), false,
          0x4022000000000000ull, 0x4007fffceed22280ull },
        { "360 apart, seam ignored", Fixed(-180), Fixed(10), Fixed(180), Fixed(13), true,
          0x40ffa49000000000ull, 0x40768032f0c497a0ull },
    };
    for (const Case &c : cases) {
        const World &world = *h.m_world;
        EXPECT_EQ(world.GetDistanceSqd(c.long1, c.lat1, c.long2, c.lat2, c.ignoreSeam).Bits(), c.squared)
            << c.what;
        EXPECT_EQ(world.GetDistance(c.long1, c.lat1, c.long2, c.lat2, c.ignoreSeam).Bits(), c.distance)
            << c.what;
    }
    // The seam value alone, 360 apart: a number, the latitude difference.
    EXPECT_EQ(h.m_world->GetSeamDistanceSqd(Fixed(-180), Fixed(10), Fixed(180), Fixed(13)).Bits(),
              0x4022000000000000ull);
    EXPECT_EQ(h.m_world->GetSeamDistance(Fixed(170), Fixed(0), Fixed(-170), Fixed(0)).Bits(),
              0x402c48c567dcc0f0ull);
}

// The straight way may be taken without working out the way across the
// date line only when that way could never have won: every pair must give
// the bits of the full comparison, including pairs where the seam way is
// shorter, a near tie, or not a number.
TEST(WorldDistance, ShortcutGivesTheFullComparison)
{
    WorldHarness h;
    const World &world = *h.m_world;
    auto full = [&world](Fixed long1, Fixed lat1, Fixed long2, Fixed lat2) {
        const Fixed direct = world.GetDistanceSqd(long1, lat1, long2, lat2, true);
        const Fixed seam = world.GetSeamDistanceSqd(long1, lat1, long2, lat2);
        return seam <= direct ? seam : direct;
    };

    const double longitudes[] = { -180, -179.99, -150, -120.5, -90, -45, -1e-9, 0, 1e-9, 30, 59.999999,
                                  60, 90, 104.7, 149, 150, 179.5, 180, 185, -185, 359, -359 };
    const double latitudes[] = { -100, -60, -1, 0, 0.5, 33.3, 89.9, 100, 250 };
    int pairs = 0;
    for (double long1 : longitudes) {
        for (double long2 : longitudes) {
            for (double lat1 : latitudes) {
                for (double lat2 : latitudes) {
                    const Fixed a(long1), b(lat1), c(long2), d(lat2);
                    ASSERT_EQ(world.GetDistanceSqd(a, b, c, d).Bits(), full(a, b, c, d).Bits())
                        << long1 << "," << lat1 << " to " << long2 << "," << lat2;
                    ++pairs;
                }
            }
        }
    }
    EXPECT_GT(pairs, 0);

    // Pairs straddling the point where the seam way starts to compete.
    for (int step = -2000; step <= 2000; ++step) {
        const Fixed long1(-75.0 + step * 1e-3);
        const Fixed long2(75.0 + step * 7e-4);
        const Fixed lat1(step * 1e-2), lat2(-step * 3e-3);
        ASSERT_EQ(world.GetDistanceSqd(long1, lat1, long2, lat2).Bits(), full(long1, lat1, long2, lat2).Bits())
            << step;
    }

    const Fixed nan = Fixed::FromBits(0x7ff8000000000000ull);
    const Fixed inf = Fixed::FromBits(0x7ff0000000000000ull);
    const Fixed odd[] = { nan, inf, -inf, Fixed(1e300) };
    for (const Fixed &x : odd) {
        EXPECT_EQ(world.GetDistanceSqd(x, Fixed(0), Fixed(10), Fixed(0)).Bits(), full(x, Fixed(0), Fixed(10), Fixed(0)).Bits());
        EXPECT_EQ(world.GetDistanceSqd(Fixed(10), x, Fixed(10), Fixed(0)).Bits(), full(Fixed(10), x, Fixed(10), Fixed(0)).Bits());
    }
}

TEST(WorldDistance, SurelyFartherOnlyWhereTheDistanceSaysSo)
{
    // Searches skip a pair on this answer, so a true answer must mean that
    // every tolerant comparison with the distance comes out as "farther".
    WorldHarness h;
    const World &world = *h.m_world;
    const Fixed nan = Fixed::FromBits(0x7ff8000000000000ull);
    const Fixed inf = Fixed::FromBits(0x7ff0000000000000ull);
    const Fixed longitudes[] = { Fixed(-180), Fixed(-179.99), Fixed(-120.5), Fixed(-1e-9), Fixed(0), Fixed(30),
                                 Fixed(104.7), Fixed(179.5), Fixed(180), Fixed(185), Fixed(-359), nan, inf };
    const Fixed latitudes[] = { Fixed(-100), Fixed(-1), Fixed(0), Fixed(33.3), Fixed(89.9), Fixed(250), nan, -inf };
    const double scales[] = { 0.0, 0.5, 0.999, 0.99999999, 1.0, 1.00000001, 2.0 };
    int skipped = 0;
    for (const Fixed &long1 : longitudes) {
        for (const Fixed &long2 : longitudes) {
            for (const Fixed &lat1 : latitudes) {
                for (const Fixed &lat2 : latitudes) {
                    const Fixed distance = world.GetDistanceSqd(long1, lat1, long2, lat2);
                    for (double scale : scales) {
                        const Fixed limits[] = { Fixed(distance.DoubleValue() * scale), Fixed(400.0 * scale),
                                                 distance - Fixed(2e-6), World::MaxDistance() };
                        for (const Fixed &limit : limits) {
                            if (!World::IsSurelyFartherSqd(long1, lat1, long2, lat2, limit)) continue;
                            ++skipped;
                            ASSERT_TRUE(distance > limit && !(distance < limit) && !(distance <= limit) &&
                                        !(limit > distance))
                                << long1 << "," << lat1 << " to " << long2 << "," << lat2 << " against " << limit;
                        }
                    }
                }
            }
        }
    }
    // Far pairs are skipped at all.
    EXPECT_GT(skipped, 1000);
}

TEST(WorldDistance, SeamCrossing)
{
    WorldHarness h;
    struct Case
    {
        double aLong, aLat, bLong, bLat;
        double shifted, crossLongitude, crossLatitude;
    };
    const Case cases[] = {
        { 170, 10, -170, 20, -190, -180, 15 },
        { -170, 20, 170, 10, 190, 180, 15 },
        { 0, 5, 10, 5, 360, 180, 5 },
        // pointB on the seam: the line runs along it and meets it there.
        { 180, 10, -180, 30, -180, -180, 30 },
    };
    for (const Case &c : cases) {
        Vector3<Fixed> a(Fixed(c.aLong), Fixed(c.aLat), Fixed(0));
        const Vector3<Fixed> b(Fixed(c.bLong), Fixed(c.bLat), Fixed(0));
        Fixed crossLongitude;
        Fixed crossLatitude;
        h.m_world->GetSeamCrossing(a, b, crossLongitude, crossLatitude);
        EXPECT_EQ(a.x.DoubleValue(), c.shifted) << c.aLong;
        EXPECT_EQ(crossLongitude.DoubleValue(), c.crossLongitude) << c.aLong;
        EXPECT_EQ(crossLatitude.DoubleValue(), c.crossLatitude) << c.aLong;
    }
}

TEST_F(SeaRoutes, SampleSpacingFollowsTheTimeScale)
{
    // A 10-degree segment along latitude 0.25 has the computed length
    // 9.99996: at the fastest speed 9 samples one degree apart (the last
    // just past 9), otherwise 19 half a degree apart (the last just past
    // 9.5). Half-degree pixels show which were taken.
    struct Case { double landLongitude; int timeScale; bool sailable; };
    const Case cases[] = {
        { 0.0, 20, true }, { 0.0, 5, true },      // the start is not tested
        { 0.5, 20, true }, { 0.5, 5, false }, { 0.5, 10, false }, { 0.5, 1, false },
        { 1.0, 20, false }, { 1.0, 5, false },
        { 9.0, 20, false }, { 9.0, 5, false },
        { 9.5, 20, true }, { 9.5, 5, false },
        { 10.0, 20, true }, { 10.0, 5, true },    // nor the end
    };
    for (const Case &c : cases) {
        SeaPicture sea(720, 400);
        const int column = static_cast<int>((c.landLongitude + 180) * 2);
        sea.LandPixels(column, column + 1, 0, 400);
        UseSea(sea);
        GetWorld().m_timeScaleFactor = c.timeScale;
        EXPECT_EQ(GetWorld().IsSailable(Fixed(0), Fixed(0.25), Fixed(10), Fixed(0.25)), c.sailable)
            << "land at " << c.landLongitude << ", time scale " << c.timeScale;
    }

    // On land everywhere: a point to itself and a one-degree segment at the
    // fastest speed take no sample at all.
    SeaPicture land;
    land.Land(-180, 180, -100, 100);
    UseSea(land);
    GetWorld().m_timeScaleFactor = 20;
    EXPECT_TRUE(GetWorld().IsSailable(Fixed(3), Fixed(4), Fixed(3), Fixed(4)));
    EXPECT_TRUE(GetWorld().IsSailable(Fixed(0), Fixed(0), Fixed(1), Fixed(0)));
    GetWorld().m_timeScaleFactor = 5;
    EXPECT_FALSE(GetWorld().IsSailable(Fixed(0), Fixed(0), Fixed(1), Fixed(0)));
}

TEST_F(SeaRoutes, NothingSailsWhilePausedOrAfterTheEnd)
{
    SeaPicture sea;
    UseSea(sea);
    LoadNodes(NodePicture().Node9(20, 10).Node9(22, 10));
    ASSERT_EQ(GetWorld().GetClosestNode(Fixed(5), Fixed(0)), 0);

    GetWorld().m_timeScaleFactor = 0;
    EXPECT_FALSE(GetWorld().IsSailable(Fixed(0), Fixed(0), Fixed(0), Fixed(0)));
    EXPECT_FALSE(GetWorld().IsSailable(Fixed(0), Fixed(0), Fixed(5), Fixed(0)));
    EXPECT_EQ(GetWorld().GetClosestNode(Fixed(5), Fixed(0)), -1);
    EXPECT_EQ(GetWorld().GetRouteDistance(Fixed(0), Fixed(0), Fixed(5), Fixed(0)).Bits(),
              World::MaxDistance().Bits());
    EXPECT_FALSE(GetWorld().SimulateSailing(Fixed(0), Fixed(0), Fixed(5), Fixed(0)));

    GetWorld().m_timeScaleFactor = 20;
    m_h.m_game->m_winner = 3;
    EXPECT_FALSE(GetWorld().IsSailable(Fixed(0), Fixed(0), Fixed(0), Fixed(0)));
    EXPECT_EQ(GetWorld().GetClosestNode(Fixed(5), Fixed(0)), -1);
    EXPECT_FALSE(GetWorld().SimulateSailing(Fixed(0), Fixed(0), Fixed(5), Fixed(0)));
}

TEST_F(SeaRoutes, NodesAreNumberedByColumnThenFromTheNorth)
{
    SeaPicture sea;
    UseSea(sea);
    NodePicture nodes;
    nodes.Pixel(40, 100).Pixel(40, 300).Pixel(20, 200).Pixel(60, 399)
        .Pixel(60, 0)                                // the bottom row is not examined
        .Pixel(80, 200, Colour(255, 240, 255))       // not white enough
        .Pixel(799, 1, Colour(241, 241, 241));
    LoadNodes(nodes);

    struct Expected { double longitude, latitude; };
    const Expected expected[] = {
        { -171, 0 }, { -162, 45 }, { -162, -45 }, { -153, 89.55 }, { 179.55, -89.55 },
    };
    ASSERT_EQ(GetWorld().m_nodes.Size(), 5);
    for (int i = 0; i < 5; ++i) {
        Node *node = NodeAt(i);
        EXPECT_EQ(node->m_objectId, i);
        EXPECT_NEAR(node->m_longitude.DoubleValue(), expected[i].longitude, 1e-9) << i;
        EXPECT_NEAR(node->m_latitude.DoubleValue(), expected[i].latitude, 1e-9) << i;

        // Every node reaches every node, and itself by itself at no cost.
        EXPECT_EQ(node->m_routes.Size(), 5);
        const int self = node->GetRouteIndex(i);
        ASSERT_NE(self, -1);
        const Route *route = node->m_routes.GetData(self);
        EXPECT_EQ(route->targetNodeId, i);
        EXPECT_EQ(route->nextNodeId, i);
        EXPECT_EQ(route->totalDistance.Bits(), 0u);
    }
    // Nodes are never world objects.
    EXPECT_EQ(GetWorld().m_objects.NumUsed(), 0);
}

TEST_F(SeaRoutes, MarkersByColourInColumnOrder)
{
    SeaPicture sea;
    UseSea(sea);
    Bitmap markers(512, 285);
    markers.PutPixel(3, 200, Colour(0, 255, 0));       // placement
    markers.PutPixel(1, 5, Colour(201, 0, 0));         // target
    markers.PutPixel(2, 0, Colour(255, 255, 0));       // red wins
    markers.PutPixel(2, 1, Colour(200, 201, 0));       // green only
    markers.PutPixel(4, 4, Colour(200, 200, 255));     // neither
    LoadNodes(NodePicture(), markers);

    ASSERT_EQ(GetWorld().m_aiTargetPoints.Size(), 2);
    ASSERT_EQ(GetWorld().m_aiPlacementPoints.Size(), 2);
    const Fixed xStep = Fixed(360) / Fixed(512);
    const Fixed yStep = Fixed(200) / Fixed(285);
    EXPECT_EQ(GetWorld().m_aiTargetPoints.GetData(0)->x.Bits(), (Fixed(1) * xStep - Fixed(180)).Bits());
    EXPECT_EQ(GetWorld().m_aiTargetPoints.GetData(0)->y.Bits(), (Fixed(5) * yStep - Fixed(100)).Bits());
    EXPECT_EQ(GetWorld().m_aiTargetPoints.GetData(1)->y.DoubleValue(), -100.0);
    EXPECT_EQ(GetWorld().m_aiPlacementPoints.GetData(0)->y.Bits(), (Fixed(1) * yStep - Fixed(100)).Bits());
    EXPECT_EQ(GetWorld().m_aiPlacementPoints.GetData(1)->x.Bits(), (Fixed(3) * xStep - Fixed(180)).Bits());
}

TEST_F(SeaRoutes, SecondLoadIsRefused)
{
    SeaPicture sea;
    UseSea(sea);
    LoadNodes(NodePicture().Node9(20, 10));
    LogCapture log;
    EXPECT_FALSE(GetWorld().LoadNodes(NodePicture().Node9(21, 10).Get(), Bitmap(512, 285)));
    EXPECT_EQ(GetWorld().m_nodes.Size(), 1);
}

TEST_F(SeaRoutes, ClosestNodeTakesTheNearestReachableAndTheLowerIdOnATie)
{
    SeaPicture sea;
    UseSea(sea);
    // Nodes 9 degrees west and east of (0, 0), and one far away.
    LoadNodes(NodePicture().Node9(19, 10).Node9(21, 10).Node9(30, 15));
    EXPECT_EQ(GetWorld().GetClosestNode(Fixed(0), Fixed(0)), 0);
    EXPECT_EQ(GetWorld().GetClosestNodeLinear(Fixed(0), Fixed(0)), 0);
    EXPECT_EQ(GetWorld().GetClosestNode(Fixed(1), Fixed(0)), 1);

    // Land between the west node and the point: the east one is taken.
    SeaPicture blocked;
    blocked.Land(-5, -4, -100, 100);
    UseSea(blocked);
    EXPECT_EQ(GetWorld().GetClosestNode(Fixed(0), Fixed(0)), 1);
    EXPECT_EQ(GetWorld().GetClosestNodeLinear(Fixed(0), Fixed(0)), 1);
}

TEST_F(SeaRoutes, RouteDistance)
{
    // A wall at longitude 0 from the south pole up to latitude 40, with two
    // nodes above its end at latitude 45.
    SeaPicture sea;
    sea.Land(0, 1, -100, 40);
    UseSea(sea);
    LoadNodes(NodePicture().Node9(19, 15).Node9(21, 15));
    const Fixed west(-20), east(20), equator(0);
    const Node *westNode = NodeAt(0);
    const Node *eastNode = NodeAt(1);

    // Straight across open water: the straight length even with nodes about.
    EXPECT_EQ(GetWorld().GetRouteDistance(Fixed(-20), Fixed(45), Fixed(20), Fixed(45)).Bits(),
              0x4043fffb459365a0ull);
    // Far apart across the seam: measured the short way round.
    EXPECT_EQ(GetWorld().GetRouteDistance(Fixed(170), Fixed(60), Fixed(-170), Fixed(60)).Bits(),
              0x4033fffb459365a0ull);

    // Around the wall: to the west node, its route to the east node (the
    // destination's node), and on.
    ASSERT_FALSE(GetWorld().IsSailable(west, equator, east, equator));
    ASSERT_EQ(GetWorld().GetClosestNode(east, equator), 1);
    const Route *route = westNode->m_routes.GetData(westNode->GetRouteIndex(1));
    const Fixed expected =
        (route->totalDistance + GetWorld().GetDistance(west, equator, westNode->m_longitude, westNode->m_latitude)) +
        GetWorld().GetDistance(eastNode->m_longitude, eastNode->m_latitude, east, equator);
    EXPECT_EQ(GetWorld().GetRouteDistance(west, equator, east, equator).Bits(), expected.Bits());

    // A lake inside a ring of land that no node can reach.
    SeaPicture ring;
    ring.Land(0, 1, -100, 40).Land(50, 70, 0, 2).Land(50, 70, 18, 20).Land(50, 52, 0, 20).Land(68, 70, 0, 20);
    UseSea(ring);
    EXPECT_EQ(GetWorld().GetRouteDistance(west, equator, Fixed(60), Fixed(10)).Bits(),
              World::MaxDistance().Bits());
}

// Routes from one start point that share its legs give what each gives
// alone, and legs made for another start point are not used.
TEST_F(SeaRoutes, SharedLegsGiveTheSameRoutes)
{
    SeaPicture sea;
    sea.Land(0, 1, -100, 40).Land(-60, -40, -20, 30);
    UseSea(sea);
    LoadNodes(NodePicture().Node9(19, 15).Node9(21, 15).Node9(19, 5).Node9(21, 7));

    const Fixed fromLong(-20), fromLat(0);
    RouteLegs legs(&GetWorld(), fromLong, fromLat);
    RouteLegs elsewhere(&GetWorld(), Fixed(30), Fixed(-30));
    const double targets[][2] = { { 20, 0 }, { 20, 45 }, { 60, 10 }, { -70, 0 }, { 10, -50 }, { 20, 0 } };
    for (const auto &t : targets) {
        const Fixed alone = GetWorld().GetRouteDistance(fromLong, fromLat, Fixed(t[0]), Fixed(t[1]));
        EXPECT_EQ(GetWorld().GetRouteDistance(fromLong, fromLat, Fixed(t[0]), Fixed(t[1]), &legs).Bits(),
                  alone.Bits()) << t[0] << "," << t[1];
        EXPECT_EQ(GetWorld().GetRouteDistance(fromLong, fromLat, Fixed(t[0]), Fixed(t[1]), &elsewhere).Bits(),
                  alone.Bits()) << t[0] << "," << t[1];
    }
}

// The node to head for first is the one a pass in id order keeps, taking a
// sailable node whose way is shorter than the best by the tolerance. Ways
// within the tolerance of each other are where a shortcut to the exactly
// shortest way would go wrong: the pass keeps the earlier node, and a chain
// of near ties need not keep either end.
TEST_F(SeaRoutes, RouteStartIsWhatThePassInIdOrderKeeps)
{
    enum Sea { OPEN, WALL_EAST, RING };
    struct Place { double longitude, latitude, route; };   // route < 0: none
    struct Case { const char *what; Sea sea; std::vector<Place> nodes; int expected; };
    // Every near node is 5 degrees from the start (0, 0), so the legs are
    // the same bits and the routes alone set the order of the ways.
    const Case cases[] = {
        { "shortest sailable way", OPEN, { { 10, 0, 50 }, { -5, 0, 20 }, { 0, 5, 15 } }, 2 },
        { "blocked shortest is passed over", WALL_EAST, { { 0, 5, 20 }, { -5, 0, 18 }, { 5, 0, 1 } }, 1 },
        { "exact tie keeps the lower id", OPEN, { { 5, 0, 20 }, { -5, 0, 20 } }, 0 },
        { "tie within the tolerance keeps the earlier", OPEN, { { 5, 0, 20.000000005 }, { -5, 0, 20 } }, 0 },
        { "later node within the tolerance is longer", OPEN, { { 5, 0, 20 }, { -5, 0, 20.000000005 } }, 0 },
        { "chain of near ties reaches the shortest", OPEN,
          { { 5, 0, 20.000000012 }, { -5, 0, 20.000000006 }, { 0, 5, 20 } }, 2 },
        { "chain of near ties stops at the first", OPEN,
          { { -5, 0, 20.000000006 }, { 5, 0, 20.000000012 }, { 0, 5, 20 } }, 0 },
        { "near tie behind a blocked node", WALL_EAST,
          { { 5, 0, 19 }, { 0, 5, 20.000000005 }, { -5, 0, 20 } }, 1 },
        { "nodes without a route are skipped", OPEN, { { 5, 0, -1 }, { -5, 0, 30 } }, 1 },
        { "no leg sailable", RING, { { 5, 0, 20 }, { -5, 0, 10 } }, -1 },
    };
    const Fixed from(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SeaPicture sea;
        if (c.sea == WALL_EAST) sea.Land(3, 4, -100, 100);
        if (c.sea == RING) sea.Land(-3, 3, -3, -2).Land(-3, 3, 2, 3).Land(-3, -2, -3, 3).Land(2, 3, -3, 3);
        UseSea(sea);
        GetWorld().m_nodes.EmptyAndDelete();
        // The target node, far away in the open, always last.
        std::vector<Place> places = c.nodes;
        places.push_back({ -100, 50, 0 });
        const int target = static_cast<int>(places.size()) - 1;
        for (const Place &place : places) {
            Node *node = new Node();
            node->m_objectId = GetWorld().m_nodes.Size();
            node->SetPosition(Fixed(place.longitude), Fixed(place.latitude));
            if (place.route >= 0) node->AddRoute(target, target, Fixed(place.route));
            GetWorld().m_nodes.PutDataAtEnd(node);
        }

        Fixed passBest = World::MaxDistance();
        int passChosen = -1;
        for (int i = 0; i < GetWorld().m_nodes.Size(); ++i) {
            const Node *node = NodeAt(i);
            const Route *route = node->GetRoute(target);
            if (!route) continue;
            const Fixed total = route->totalDistance + GetWorld().GetDistance(from, from, node->m_longitude,
                                                                               node->m_latitude);
            if (total < passBest && GetWorld().IsSailable(from, from, node->m_longitude, node->m_latitude)) {
                passBest = total;
                passChosen = i;
            }
        }
        ASSERT_EQ(passChosen, c.expected);

        Fixed best;
        EXPECT_EQ(GetWorld().ChooseRouteStart(from, from, target, nullptr, best), c.expected);
        EXPECT_EQ(best.Bits(), passBest.Bits());
        RouteLegs legs(&GetWorld(), from, from);
        EXPECT_EQ(GetWorld().ChooseRouteStart(from, from, target, &legs, best), c.expected);
        EXPECT_EQ(best.Bits(), passBest.Bits());
        // Guesses at where the legs meet land, wrong ones, none and those
        // the call before left, change nothing; nor does the node named as
        // likely, whichever it is.
        for (std::vector<int> guesses : { std::vector<int>(), std::vector<int>(places.size(), 0),
                                          std::vector<int>(places.size(), 3) }) {
            for (int likely = -1; likely <= static_cast<int>(places.size()); ++likely) {
                EXPECT_EQ(GetWorld().ChooseRouteStart(from, from, target, nullptr, best, &guesses, likely),
                          c.expected) << "likely " << likely;
                EXPECT_EQ(best.Bits(), passBest.Bits()) << "likely " << likely;
                EXPECT_EQ(guesses.size(), places.size());
            }
        }
    }
}

// Loaded nodes are read through a flat copy of their places and route
// lengths. Whatever the start and the target node, the choice must be what
// the pass over the nodes themselves keeps, and a route length must end at
// the destination's own node.
TEST_F(SeaRoutes, RouteChoiceOnLoadedNodesIsThePassOverTheNodes)
{
    // Two continents that block many straight lines, and nodes around them
    // in no particular order, so that a node's id, place and routes are all
    // told apart.
    SeaPicture sea;
    sea.Land(-120, -60, -50, 60).Land(-20, 40, -80, 30);
    UseSea(sea);
    const int places[][2] = { { 14, 17 }, { 5, 3 }, { 27, 15 }, { 21, 16 }, { 12, 4 },
                              { 27, 2 },  { 3, 14 }, { 17, 9 },  { 33, 8 },  { 8, 18 } };
    NodePicture nodes;
    for (const auto &place : places) nodes.Node9(place[0], place[1]);
    LoadNodes(nodes);
    const int count = GetWorld().m_nodes.Size();
    ASSERT_EQ(count, 10);

    int chosenSomewhere = 0;
    for (int longitude = -170; longitude < 180; longitude += 25) {
        for (int latitude = -80; latitude <= 80; latitude += 20) {
            const Fixed fromLong(longitude), fromLat(latitude);
            std::vector<int> guesses;
            for (int target = 0; target < count; ++target) {
                SCOPED_TRACE(testing::Message() << longitude << "," << latitude << " to " << target);
                Fixed passBest = World::MaxDistance();
                int passChosen = -1;
                for (int i = 0; i < count; ++i) {
                    const Node *node = NodeAt(i);
                    const Route *route = node->GetRoute(target);
                    ASSERT_NE(route, nullptr);
                    const Fixed total = route->totalDistance + GetWorld().GetDistance(
                                            fromLong, fromLat, node->m_longitude, node->m_latitude);
                    if (total < passBest &&
                        GetWorld().IsSailable(fromLong, fromLat, node->m_longitude, node->m_latitude)) {
                        passBest = total;
                        passChosen = i;
                    }
                }
                if (passChosen != -1) ++chosenSomewhere;

                Fixed best;
                EXPECT_EQ(GetWorld().ChooseRouteStart(fromLong, fromLat, target, nullptr, best, &guesses),
                          passChosen);
                EXPECT_EQ(best.Bits(), passBest.Bits());
                // A node named as likely, right or wrong, changes nothing.
                for (int likely = 0; likely < count; ++likely) {
                    EXPECT_EQ(GetWorld().ChooseRouteStart(fromLong, fromLat, target, nullptr, best, &guesses,
                                                          likely), passChosen) << "likely " << likely;
                    EXPECT_EQ(best.Bits(), passBest.Bits()) << "likely " << likely;
                }
                RouteLegs legs(&GetWorld(), fromLong, fromLat);
                EXPECT_EQ(GetWorld().ChooseRouteStart(fromLong, fromLat, target, &legs, best), passChosen);
                EXPECT_EQ(best.Bits(), passBest.Bits());

                // To a point a little off the target node, which is its
                // closest node, round the continents when they are in the
                // way (the straight way across the seam, too, is measured
                // straight).
                const Node *last = NodeAt(target);
                const Fixed toLong = last->m_longitude + Fixed(1);
                const Fixed toLat = last->m_latitude;
                Fixed straightLong = toLong;
                if (longitude > 90 && toLong < Fixed(-90)) straightLong = toLong + Fixed(360);
                if (longitude < -90 && toLong > Fixed(90)) straightLong = toLong - Fixed(360);
                if (GetWorld().IsSailable(fromLong, fromLat, straightLong, toLat)) continue;
                ASSERT_EQ(GetWorld().GetClosestNode(toLong, toLat), target);
                const Fixed expected =
                    passBest + GetWorld().GetDistance(last->m_longitude, last->m_latitude, toLong, toLat);
                EXPECT_EQ(GetWorld().GetRouteDistance(fromLong, fromLat, toLong, toLat).Bits(), expected.Bits());
            }
        }
    }
    // The fixture must give choices, not only starts with no leg at all.
    EXPECT_GT(chosenSomewhere, 300);
}

TEST(SeaRouteOffers, ShorterByTheToleranceReplacesAndMovesToTheEnd)
{
    struct Case { const char *what; double offer; int nextAfter; int positionAfter; };
    const Case cases[] = {
        { "tie", 5.0, 7, 0 },
        { "longer", 6.0, 7, 0 },
        { "shorter within the tolerance", 5.0 - 5e-9, 7, 0 },
        { "shorter by the tolerance", 5.0 - 2e-8, 9, 2 },
    };
    for (const Case &c : cases) {
        Node node;
        node.AddRoute(4, 7, Fixed(5));
        node.AddRoute(2, 2, Fixed(1));
        node.AddRoute(0, 0, Fixed(0));
        node.AddRoute(4, 9, Fixed(c.offer));
        ASSERT_EQ(node.m_routes.Size(), 3) << c.what;
        const int position = node.GetRouteIndex(4);
        EXPECT_EQ(position, c.positionAfter) << c.what;
        EXPECT_EQ(node.m_routes.GetData(position)->nextNodeId, c.nextAfter) << c.what;
        // The others keep their order and their positions are still right.
        for (int target : { 0, 2 }) {
            EXPECT_EQ(node.m_routes.GetData(node.GetRouteIndex(target))->targetNodeId, target) << c.what;
        }
    }
    Node node;
    EXPECT_EQ(node.GetRouteIndex(-1), -1);
    EXPECT_EQ(node.GetRouteIndex(3), -1);
}

// --- the route tables against the building rule followed word for word ----------

struct NaiveRoute
{
    int target;
    int next;
    Fixed total;
};

// n passes over every ordered pair, each route list scanned for its target,
// every sailability test made again: slow, and plainly the rule.
std::vector<std::vector<NaiveRoute>> NaiveRouteTables(const World &world, const LList<Node *> &nodes)
{
    const int n = nodes.Size();
    std::vector<std::vector<NaiveRoute>> tables(static_cast<size_t>(n));
    auto offer = [&tables](int node, int target, int next, const Fixed &total) {
        std::vector<NaiveRoute> &table = tables[node];
        for (size_t i = 0; i < table.size(); ++i) {
            if (table[i].target != target) continue;
            if (total.DoubleValue() - table[i].total.DoubleValue() > -1e-8) return;
            table.erase(table.begin() + static_cast<long>(i));
            break;
        }
        table.push_back({ target, next, total });
    };
    for (int pass = 0; pass < n; ++pass) {
        for (int a = 0; a < n; ++a) {
            const Node *from = nodes.GetData(a);
            for (int b = 0; b < n; ++b) {
                const Node *to = nodes.GetData(b);
                if (!world.IsSailable(from->m_longitude, from->m_latitude, to->m_longitude, to->m_latitude)) {
                    continue;
                }
                const Fixed d = world.GetDistance(from->m_longitude, from->m_latitude, to->m_longitude,
                                                  to->m_latitude);
                if (a == b) offer(a, a, a, d);
                for (size_t r = 0; r < tables[b].size(); ++r) {
                    const NaiveRoute route = tables[b][r];
                    if (route.target >= 0 && route.target < n) offer(a, route.target, b, route.total + d);
                }
            }
        }
    }
    return tables;
}

TEST_F(SeaRoutes, TablesMatchTheBuildingRuleOnFortyNodes)
{
    // Four continents that block many straight lines, so that most ways
    // take several legs and the tables settle over several passes.
    SeaPicture sea;
    sea.Land(-120, -60, -50, 60).Land(-20, 40, -80, 30).Land(70, 130, 0, 80).Land(140, 160, -60, -10);
    UseSea(sea);

    auto inLand = [](int longitude, int latitude) {
        return (longitude >= -121 && longitude < -59 && latitude >= -51 && latitude < 61) ||
               (longitude >= -21 && longitude < 41 && latitude >= -81 && latitude < 31) ||
               (longitude >= 69 && longitude < 131 && latitude >= -1 && latitude < 81) ||
               (longitude >= 139 && longitude < 161 && latitude >= -61 && latitude < -9);
    };
    NodePicture nodes;
    std::vector<std::pair<int, int>> used;
    uint32_t state = 12345;
    while (used.size() < 40) {
        state = state * 1103515245u + 12345u;
        const int a = static_cast<int>((state >> 8) % 40);
        const int b = 1 + static_cast<int>((state >> 20) % 19);
        if (inLand(9 * a - 180, 9 * b - 90)) continue;
        bool seen = false;
        for (const auto &p : used) seen = seen || (p.first == a && p.second == b);
        if (seen) continue;
        used.push_back({ a, b });
        nodes.Node9(a, b);
    }
    LoadNodes(nodes);
    ASSERT_EQ(GetWorld().m_nodes.Size(), 40);

    const std::vector<std::vector<NaiveRoute>> naive = NaiveRouteTables(World(), GetWorld().m_nodes);
    int multiLeg = 0;
    for (int i = 0; i < 40; ++i) {
        const Node *node = NodeAt(i);
        ASSERT_EQ(node->m_routes.Size(), static_cast<int>(naive[i].size())) << "node " << i;
        for (int r = 0; r < node->m_routes.Size(); ++r) {
            const Route *route = node->m_routes.GetData(r);
            EXPECT_EQ(route->targetNodeId, naive[i][r].target) << "node " << i << " route " << r;
            EXPECT_EQ(route->nextNodeId, naive[i][r].next) << "node " << i << " route " << r;
            EXPECT_EQ(route->totalDistance.Bits(), naive[i][r].total.Bits()) << "node " << i << " route " << r;
            EXPECT_EQ(node->GetRouteIndex(route->targetNodeId), r);
            if (route->nextNodeId != route->targetNodeId) ++multiLeg;
        }
    }
    // The fixture must make the relaxation work, not only copy direct legs.
    EXPECT_GT(multiLeg, 100);
}

class SeaRoutesDeathTest : public FastDeathTest
{
protected:
    WorldHarness m_h;
    std::unique_ptr<TerritoryMap> m_map;
};

TEST_F(SeaRoutesDeathTest, TwoSeaBasinsEndTheProgram)
{
    // A wall from pole to pole: nodes on either side cannot reach each other.
    SeaPicture sea;
    sea.Land(0, 2, -100, 100);
    Bitmap *territories[TERRITORY_MAP_NUM_TERRITORIES];
    for (int i = 0; i < TERRITORY_MAP_NUM_TERRITORIES; ++i) territories[i] = new Bitmap(4, 4);
    m_map.reset(new TerritoryMap());
    m_map->SetBitmaps(territories, sea.Release(), new Bitmap(4, 4));
    m_h.m_app.m_territoryMap = m_map.get();

    NodePicture nodes;
    nodes.Node9(10, 10).Node9(15, 12).Node9(25, 10).Node9(30, 5);
    EXPECT_DEATH(m_h.m_world->LoadNodes(nodes.Get(), Bitmap(512, 285)), "Node route size mismatch");
}

TEST_F(SeaRoutes, LoadingNeedsTheTerritoryMapAndThePictures)
{
    LogCapture log;
    EXPECT_FALSE(GetWorld().LoadNodes(NodePicture().Node9(20, 10).Get(), Bitmap(512, 285)));
    SeaPicture sea;
    UseSea(sea);
    EXPECT_FALSE(GetWorld().LoadNodes());   // no "data/earth/travel_nodes.bmp" here
    EXPECT_EQ(GetWorld().m_nodes.Size(), 0);
    const std::string text = log.Text();
    EXPECT_NE(text.find("no territory map"), std::string::npos) << text;
    EXPECT_NE(text.find("data/earth/travel_nodes.bmp is missing"), std::string::npos) << text;
}

TEST_F(SeaRoutes, ToolsThatNoRuleCalls)
{
    // The wall of RouteDistance and a lake inside a ring of land.
    SeaPicture sea;
    sea.Land(0, 1, -100, 40).Land(50, 70, 0, 2).Land(50, 70, 18, 20).Land(50, 52, 0, 20).Land(68, 70, 0, 20);
    UseSea(sea);
    LoadNodes(NodePicture().Node9(19, 15).Node9(21, 15).Node9(10, 5));

    // A steered voyage across open water arrives; one into the wall does not.
    std::vector<std::pair<float, float>> points;
    auto record = [](float longitude, float latitude, void *context) {
        static_cast<std::vector<std::pair<float, float>> *>(context)->push_back({ longitude, latitude });
    };
    EXPECT_TRUE(GetWorld().SimulateSailing(Fixed(-30), Fixed(50), Fixed(-10), Fixed(50), record, &points));
    ASSERT_FALSE(points.empty());
    EXPECT_NEAR(points.back().first, -12, 1.0);
    EXPECT_FALSE(GetWorld().SimulateSailing(Fixed(-10), Fixed(0), Fixed(10), Fixed(0)));

    // The greedy walk: straight when it can, by the nodes around the wall,
    // and no way into the lake.
    EXPECT_EQ(GetWorld().GetRouteWalkDistance(Fixed(-20), Fixed(45), Fixed(20), Fixed(45)).Bits(),
              GetWorld().GetDistance(Fixed(-20), Fixed(45), Fixed(20), Fixed(45)).Bits());
    const Fixed around = GetWorld().GetRouteWalkDistance(Fixed(-20), Fixed(0), Fixed(20), Fixed(0));
    EXPECT_GT(around.DoubleValue(), 40.0);
    EXPECT_LT(around.DoubleValue(), 200.0);
    EXPECT_EQ(GetWorld().GetRouteWalkDistance(Fixed(5), Fixed(5), Fixed(5), Fixed(5)).Bits(), 0u);
    EXPECT_EQ(GetWorld().GetRouteWalkDistance(Fixed(-20), Fixed(0), Fixed(60), Fixed(10)).Bits(),
              World::MaxDistance().Bits());

    // Coverage: white where a node is found.
    ASSERT_TRUE(GetWorld().WriteNodeCoverage());
    BinaryFileReader reader("nodecoverage.bmp");
    ASSERT_TRUE(reader.IsOpen());
    Bitmap coverage(&reader, "bmp");
    ASSERT_EQ(coverage.m_width, 360);
    ASSERT_EQ(coverage.m_height, 180);
    EXPECT_EQ(coverage.GetPixel(-20 + 180, 45 + 90), WHITE);
    EXPECT_EQ(coverage.GetPixel(-20 + 180, 0 + 90), WHITE);
    EXPECT_EQ(coverage.GetPixel(60 + 180, 10 + 90), BLACK);
}

}  // namespace
