/*
 * Tests the team white board: local requests go to the harness client, and received actions go
 * through ApplyAction. Requests carry point ids kept above every id the board has seen, while
 * ApplyAction checks its bounds before it adds, removes, erases or clears. Points are stored
 * sorted by id, and a flag marks the first point of each line. The helpers flatten a board into
 * plain points and draw strokes whose ids step as the player's requests do. The eraser tests pin
 * down where strokes are cut and which new ids the cut points get.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "world/whiteboard.h"
#include "world_harness.h"

namespace {

struct Point
{
    int id;
    bool startsLine;
    float longitude;
    float latitude;
};

std::vector<Point> PointsOf(const WhiteBoard &board)
{
    std::vector<Point> points;
    for (const WhiteBoardPoint &p : board.GetLines()) {
        points.push_back({ p.m_pointId, p.m_startsLine, p.m_longitude, p.m_latitude });
    }
    return points;
}

// The ASSERT on size returns from this helper only; the calling test carries on after it.
void ExpectPoints(const WhiteBoard &board, const std::vector<Point> &expected)
{
    std::vector<Point> actual = PointsOf(board);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].id, expected[i].id) << "point " << i;
        EXPECT_EQ(actual[i].startsLine, expected[i].startsLine) << "point " << i;
        EXPECT_NEAR(actual[i].longitude, expected[i].longitude, 1e-4) << "point " << i;
        EXPECT_NEAR(actual[i].latitude, expected[i].latitude, 1e-4) << "point " << i;
    }
}

// Strokes given as runs of positions; ids step as the player's requests do.
void Draw(WhiteBoard &board, const std::vector<std::vector<std::pair<float, float>>> &strokes)
{
    // Ids run on across strokes, so with a step of 4096 a second two-point stroke takes 8192 and
    // 12288.
    int id = 0;
    for (const auto &stroke : strokes) {
        for (size_t i = 0; i < stroke.size(); ++i) {
            board.ApplyAction(i == 0 ? WhiteBoardStartLine : WhiteBoardAddPoint, id,
                              stroke[i].first, stroke[i].second, 0.0f, 0.0f);
            id += WHITEBOARD_POINT_ID_STEP;
        }
    }
}

TEST(WhiteBoard, RequestsNumberPointsAboveEveryPointSeen)
{
    WorldHarness h;
    h.m_world->m_myTeamId = 2;
    WhiteBoard &board = h.m_world->m_whiteBoards[2];
    board.RequestStartLine(1.0f, 2.0f);
    board.RequestAddPoint(3.0f, 4.0f);
    board.RequestAddPoint(5.0f, 6.0f);
    board.ApplyAction(WhiteBoardAddPoint, 20480, 0.0f, 0.0f, 0.0f, 0.0f);
    board.RequestAddPoint(7.0f, 8.0f);

    const auto &requests = h.m_client.m_whiteBoardRequests;
    ASSERT_EQ(requests.size(), 4u);
    // The first three ids step from 0; after the received point 20480, the next request takes
    // 20480 + 4096 = 24576, one step above the highest id seen.
    const int expectedIds[] = { 0, 4096, 8192, 24576 };
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].pointId, expectedIds[i]);
        EXPECT_EQ(requests[i].teamId, 2);
    }
    EXPECT_EQ(requests[0].action, WhiteBoardStartLine);
    EXPECT_EQ(requests[1].action, WhiteBoardAddPoint);
    EXPECT_NEAR(requests[3].coordinates[1], 8.0, 1e-6);

    WhiteBoard::RequestErase(1.0f, 1.0f, 2.0f, 2.0f);
    board.RequestClear();
    EXPECT_EQ(requests[4].action, WhiteBoardErase);
    // Erase and clear requests carry no point, so their id is -1.
    EXPECT_EQ(requests[4].pointId, -1);
    EXPECT_EQ(requests[5].action, WhiteBoardClear);
}

TEST(WhiteBoard, PointsStayInIdOrderAndEqualIdsReplace)
{
    WhiteBoard board;
    EXPECT_TRUE(board.AddPoint(WhiteBoardStartLine, 0, 0.0f, 0.0f));
    EXPECT_TRUE(board.AddPoint(WhiteBoardAddPoint, 8192, 2.0f, 0.0f));
    // AddPoint returns true when it inserts an id, and the point goes to its sorted place between
    // 0 and 8192.
    EXPECT_TRUE(board.AddPoint(WhiteBoardAddPoint, 4096, 1.0f, 0.0f));    // inserted between
    // An existing id returns false, and its start flag and coordinates are overwritten in place.
    EXPECT_FALSE(board.AddPoint(WhiteBoardStartLine, 4096, 1.5f, 5.0f));  // replaces in place
    ExpectPoints(board, {
        { 0, true, 0.0f, 0.0f }, { 4096, true, 1.5f, 5.0f }, { 8192, false, 2.0f, 0.0f },
    });
    // RemovePoint returns false for an id the board does not hold.
    EXPECT_FALSE(board.RemovePoint(7));
    EXPECT_TRUE(board.RemovePoint(4096));
    EXPECT_EQ(board.GetLines().size(), 2u);
}

TEST(WhiteBoard, PointEraserClearsTheSixDegreeSquareAroundIt)
{
    WhiteBoard board;
    Draw(board, {
        { { -10.0f, 2.5f }, { 10.0f, 2.5f } },      // crosses the square
        { { -10.0f, 3.5f }, { 10.0f, 3.5f } },      // passes just outside it
    });
    // An eraser at (0, 0) clears longitudes and latitudes -3 to 3. The stroke at latitude 2.5 is
    // cut at -3 and 3, and the new points get ids 2048 and 3072 between 0 and 4096; the point at 3
    // starts a new line.
    board.ApplyAction(WhiteBoardErase, -1, 0.0f, 0.0f, 0.0f, 0.0f);
    ExpectPoints(board, {
        { 0, true, -10.0f, 2.5f }, { 2048, false, -3.0f, 2.5f },
        { 3072, true, 3.0f, 2.5f }, { 4096, false, 10.0f, 2.5f },
        { 8192, true, -10.0f, 3.5f }, { 12288, false, 10.0f, 3.5f },
    });
}

TEST(WhiteBoard, EraserAcrossAStrokeSplitsItAtBothCrossings)
{
    WhiteBoard board;
    Draw(board, { { { -10.0f, 0.0f }, { 10.0f, 0.0f } } });
    // The stroke is cut where it enters and leaves the erased region, giving the same points and
    // ids as the point eraser.
    board.ErasePoints(0.0f, -10.0f, 0.0f, 10.0f);
    ExpectPoints(board, {
        { 0, true, -10.0f, 0.0f }, { 2048, false, -3.0f, 0.0f },
        { 3072, true, 3.0f, 0.0f }, { 4096, false, 10.0f, 0.0f },
    });
}

TEST(WhiteBoard, StrokeInsideTheEraserVanishesUnlessAnotherFollows)
{
    WhiteBoard last;
    Draw(last, { { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 2.0f, 0.0f } } });
    // All three points lie inside the square from -2 to 4, so nothing of the stroke is left.
    last.ErasePoints(1.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_TRUE(last.GetLines().empty());

    WhiteBoard followed;
    Draw(followed, {
        { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 2.0f, 0.0f } },
        { { 20.0f, 0.0f }, { 21.0f, 0.0f } },
    });
    followed.ErasePoints(1.0f, 0.0f, 1.0f, 0.0f);
    // When another stroke follows, the erased stroke's last point is expected to remain as a lone
    // line start.
    ExpectPoints(followed, {
        { 8192, true, 2.0f, 0.0f },
        { 12288, true, 20.0f, 0.0f }, { 16384, false, 21.0f, 0.0f },
    });
}

TEST(WhiteBoard, StrokeLeavingTheEraserKeepsAStubOnItsEdge)
{
    WhiteBoard board;
    Draw(board, { { { 0.0f, 0.0f }, { 2.0f, 0.0f }, { 10.0f, 0.0f } } });
    board.ErasePoints(1.0f, 0.0f, 1.0f, 0.0f);      // square from -2 to 4
    // The segment from 2 to 10 leaves the square at 4, so a stub point gets the id 6144, midway
    // between 4096 and 8192, and starts the line.
    ExpectPoints(board, { { 6144, true, 4.0f, 0.0f }, { 8192, false, 10.0f, 0.0f } });
}

TEST(WhiteBoard, ClearKeepsTheIdSequence)
{
    WorldHarness h;
    WhiteBoard &board = h.m_world->m_whiteBoards[0];
    h.m_world->m_myTeamId = 0;
    board.RequestStartLine(0.0f, 0.0f);
    board.ApplyAction(WhiteBoardStartLine, 0, 0.0f, 0.0f, 0.0f, 0.0f);
    board.ClearChanged();
    board.ApplyAction(WhiteBoardClear, -1, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(board.GetLines().empty());
    EXPECT_TRUE(board.HasChanged());
    board.RequestStartLine(0.0f, 0.0f);
    // Clear empties the board and marks it changed, but the next request still takes 4096, because
    // clearing does not reset the id counter.
    EXPECT_EQ(h.m_client.m_whiteBoardRequests.back().pointId, 4096);
}

TEST(WhiteBoard, ReceivedActionsOutsideTheirBoundsChangeNothing)
{
    WhiteBoard board;
    board.AddPoint(WhiteBoardStartLine, 0, 0.0f, 0.0f);
    board.ClearChanged();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An unknown action type, ids below 0 or above WHITEBOARD_MAX_POINT_ID, a NaN coordinate and
    // an infinite second point must each be ignored without marking the board changed.
    board.ApplyAction(7, 4096, 1.0f, 1.0f, 0.0f, 0.0f);
    board.ApplyAction(WhiteBoardAddPoint, -5, 1.0f, 1.0f, 0.0f, 0.0f);
    board.ApplyAction(WhiteBoardAddPoint, WHITEBOARD_MAX_POINT_ID + 1, 1.0f, 1.0f, 0.0f, 0.0f);
    board.ApplyAction(WhiteBoardAddPoint, 4096, nan, 1.0f, 0.0f, 0.0f);
    board.ApplyAction(WhiteBoardErase, -1, 0.0f, 0.0f, INFINITY, 0.0f);
    EXPECT_EQ(board.GetLines().size(), 1u);
    EXPECT_FALSE(board.HasChanged());

    // The largest id still leaves room for the next one.
    board.ApplyAction(WhiteBoardAddPoint, WHITEBOARD_MAX_POINT_ID, 1.0f, 1.0f, 0.0f, 0.0f);
    // Accepting the largest id moves m_nextPointId one step past it.
    EXPECT_EQ(board.m_nextPointId, WHITEBOARD_MAX_POINT_ID + WHITEBOARD_POINT_ID_STEP);
}

TEST(WhiteBoard, FullBoardTakesNoNewPointsButStillReplaces)
{
    WhiteBoard board;
    for (int i = 0; i < WHITEBOARD_MAX_POINTS; ++i) {
        board.AddPoint(WhiteBoardAddPoint, i * 2, 0.0f, 0.0f);
    }
    // When the board is full, a new id is refused even though it would sort among the existing
    // ones.
    EXPECT_FALSE(board.AddPoint(WhiteBoardAddPoint, 1, 5.0f, 5.0f));
    EXPECT_EQ(board.GetLines().size(), static_cast<size_t>(WHITEBOARD_MAX_POINTS));
    // Replacing existing id 2, at index 1 after id 0, still works on a full board.
    board.AddPoint(WhiteBoardStartLine, 2, 5.0f, 5.0f);
    EXPECT_EQ(board.GetLines()[1].m_longitude, 5.0f);
}

}  // namespace
