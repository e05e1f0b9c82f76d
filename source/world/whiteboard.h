#ifndef _included_whiteboard_h
#define _included_whiteboard_h

// A team's freehand strokes over the map. Pen and eraser only send
// requests; the board changes when the command comes back in a server
// update, so every peer holds the same strokes. Boards take no part in the
// simulation or its sync value.

#include <vector>

enum WhiteBoardAction
{
    WhiteBoardStartLine = 0,
    WhiteBoardAddPoint = 1,
    WhiteBoardErase = 2,
    WhiteBoardClear = 3
};

// Requested points are this far apart in id, so that the eraser can put new
// points between two neighbours by halving the gap.
#define WHITEBOARD_POINT_ID_STEP 4096

// Ids and counts arrive from other peers: a point id outside 0 to this is
// refused, so the next id (+ one step) always fits an int...
#define WHITEBOARD_MAX_POINT_ID 0x3FFFFFFF
// ... and a board holds at most this many points.
#define WHITEBOARD_MAX_POINTS 16384

class WhiteBoardPoint
{
public:
    WhiteBoardPoint();
    WhiteBoardPoint(int pointId, bool startsLine, float longitude, float latitude);

    int m_pointId;
    float m_longitude;
    float m_latitude;
    bool m_startsLine;
};

class WhiteBoard
{
public:
    WhiteBoard();

    // Requests of the local player; they send the command and change nothing
    // here except the id of the next requested point.
    void RequestStartLine(float longitude, float latitude);
    void RequestAddPoint(float longitude, float latitude);
    static void RequestErase(float longitude1, float latitude1, float longitude2, float latitude2);
    void RequestClear();

    // A command as it arrives in a server update.
    void ApplyAction(int action, int pointId, float longitude1, float latitude1,
                     float longitude2, float latitude2);

    // True when the point was added, false when it replaced one of the same
    // id (or the board is full).
    bool AddPoint(int action, int pointId, float longitude, float latitude);
    bool RemovePoint(int pointId);
    void ErasePoints(float longitude1, float latitude1, float longitude2, float latitude2);

    const std::vector<WhiteBoardPoint> &GetLines() const { return m_points; }
    bool HasChanged() const { return m_changed; }
    void ClearChanged() { m_changed = false; }

    int m_nextPointId;
    float m_eraseHalfWidth;
    bool m_changed;

private:
    void RequestPoint(int action, float longitude, float latitude);
    int FindIndex(int pointId) const;

    std::vector<WhiteBoardPoint> m_points;     // ascending id order
};

#endif
