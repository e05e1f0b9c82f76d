/*
 * Keeps a shared drawing as points sorted by id. Each point after the first either continues the
 * stroke of the point before it or, flagged as a line start, begins a new stroke. Local input only
 * sends requests through the client seam, reserving ids spaced by WHITEBOARD_POINT_ID_STEP; the
 * board itself changes only when ApplyAction applies a received command. AddPoint inserts in id
 * order or replaces the point with the same id. ErasePoints cuts the segments crossing an eraser's
 * region into shorter strokes, placing new points at ids between their neighbours', and m_changed
 * is set on every change.
 */
#include "world/whiteboard.h"

#include <algorithm>
#include <cmath>

#include "math/fixed.h"
#include "misc/debug_utils.h"
#include "world/world.h"
#include "world_seams/app_seam.h"
#include "world_seams/client_seam.h"

// An id of -1 marks a point not taken from any command.
WhiteBoardPoint::WhiteBoardPoint()
    : m_pointId(-1), m_longitude(0.0f), m_latitude(0.0f), m_startsLine(false)
{
}

WhiteBoardPoint::WhiteBoardPoint(int pointId, bool startsLine, float longitude, float latitude)
    : m_pointId(pointId), m_longitude(longitude), m_latitude(latitude), m_startsLine(startsLine)
{
}

// m_nextPointId of -1 means no id has been requested or seen yet; m_changed starts true so the
// empty board counts as changed.
WhiteBoard::WhiteBoard()
    : m_nextPointId(-1), m_eraseHalfWidth(3.0f), m_changed(true)
{
}

// --- requests ------------------------------------------------------------------------

static int LocalTeamId()
{
    // -1 when no world is loaded.
    World *world = GetAppSeam().GetWorld();
    return world ? world->m_myTeamId : -1;
}

void WhiteBoard::RequestPoint(int action, float longitude, float latitude)
{
    if (m_nextPointId < 0) m_nextPointId = 0;
    // Every peer refuses ids past the bound, so asking is pointless.
    if (m_nextPointId > WHITEBOARD_MAX_POINT_ID) return;
    // Only the first coordinate pair carries the point; the second pair is sent as zero.
    GetClientSeam().RequestWhiteBoard(LocalTeamId(), action, m_nextPointId,
                                      Fixed(longitude), Fixed(latitude), Fixed(0), Fixed(0));
    // The id advances on request, not on receipt, so requests sent in quick succession get
    // distinct ids before any of them comes back.
    m_nextPointId += WHITEBOARD_POINT_ID_STEP;
}

void WhiteBoard::RequestStartLine(float longitude, float latitude)
{
    RequestPoint(WhiteBoardStartLine, longitude, latitude);
}

void WhiteBoard::RequestAddPoint(float longitude, float latitude)
{
    RequestPoint(WhiteBoardAddPoint, longitude, latitude);
}

void WhiteBoard::RequestErase(float longitude1, float latitude1, float longitude2, float latitude2)
{
    // An erase names a segment, not a point, so it carries no point id.
    GetClientSeam().RequestWhiteBoard(LocalTeamId(), WhiteBoardErase, -1,
                                      Fixed(longitude1), Fixed(latitude1),
                                      Fixed(longitude2), Fixed(latitude2));
}

void WhiteBoard::RequestClear()
{
    GetClientSeam().RequestWhiteBoard(LocalTeamId(), WhiteBoardClear, -1,
                                      Fixed(0), Fixed(0), Fixed(0), Fixed(0));
}

// --- applying --------------------------------------------------------------------------

void WhiteBoard::ApplyAction(int action, int pointId, float longitude1, float latitude1,
                             float longitude2, float latitude2)
{
    // Commands arrive from peers, so out-of-range ids and non-finite coordinates are dropped
    // before they reach the board.
    switch (action) {
    case WhiteBoardStartLine:
    case WhiteBoardAddPoint:
        if (pointId < 0 || pointId > WHITEBOARD_MAX_POINT_ID) return;
        if (!std::isfinite(longitude1) || !std::isfinite(latitude1)) return;
        AddPoint(action, pointId, longitude1, latitude1);
        break;
    case WhiteBoardErase:
        if (!std::isfinite(longitude1) || !std::isfinite(latitude1) ||
            !std::isfinite(longitude2) || !std::isfinite(latitude2)) {
            return;
        }
        ErasePoints(longitude1, latitude1, longitude2, latitude2);
        break;
    case WhiteBoardClear:
        // m_nextPointId is not reset, so later requests keep counting upward.
        m_points.clear();
        m_changed = true;
        break;
    default:
        // Unknown actions are logged and change nothing.
        LogWrite("Invalid action %d", action);
        break;
    }
}

int WhiteBoard::FindIndex(int pointId) const
{
    // Binary search that relies on m_points staying sorted by ascending id, which AddPoint's
    // insertion keeps. Returns -1 when the id is absent.
    auto it = std::lower_bound(m_points.begin(), m_points.end(), pointId,
                               [](const WhiteBoardPoint &p, int id) { return p.m_pointId < id; });
    if (it == m_points.end() || it->m_pointId != pointId) return -1;
    return static_cast<int>(it - m_points.begin());
}

bool WhiteBoard::AddPoint(int action, int pointId, float longitude, float latitude)
{
    WhiteBoardPoint point(pointId, action == WhiteBoardStartLine, longitude, latitude);

    auto it = std::lower_bound(m_points.begin(), m_points.end(), pointId,
                               [](const WhiteBoardPoint &p, int id) { return p.m_pointId < id; });
    // A point with the same id is overwritten in place, so a command applied twice leaves one
    // point.
    bool replaces = it != m_points.end() && it->m_pointId == pointId;
    // A full board still accepts replacements; only new points are refused.
    if (!replaces && m_points.size() >= WHITEBOARD_MAX_POINTS) return false;

    m_changed = true;
    // The player's own later requests use ids above every point seen.
    if (pointId >= m_nextPointId) m_nextPointId = pointId + WHITEBOARD_POINT_ID_STEP;

    if (replaces) {
        *it = point;
        // True only when a point was inserted.
        return false;
    }
    m_points.insert(it, point);
    return true;
}

bool WhiteBoard::RemovePoint(int pointId)
{
    int index = FindIndex(pointId);
    if (index == -1) return false;
    m_points.erase(m_points.begin() + index);
    m_changed = true;
    return true;
}

// The eraser's region: the erase segment lengthened by the half-width at
// both ends and widened by it on both sides, in a frame along the segment.
// Edges count as inside.
class EraseRegion
{
public:
    // s runs along the segment from its first end and t across it. A zero-length erase gets
    // direction (1, 0) and becomes a square of side 2 * halfWidth around the point. For example,
    // (0, 0) to (10, 0) with half-width 3 covers s from -3 to 13 and t from -3 to 3.
    EraseRegion(float lon1, float lat1, float lon2, float lat2, float halfWidth)
        : m_originX(lon1), m_originY(lat1), m_halfWidth(halfWidth)
    {
        float dx = lon2 - lon1;
        float dy = lat2 - lat1;
        if (fabsf(dx) < 1e-6f && fabsf(dy) < 1e-6f) {
            m_ux = 1.0f; m_uy = 0.0f; m_length = 0.0f;
        } else {
            m_length = sqrtf(dx * dx + dy * dy);
            m_ux = dx / m_length;
            m_uy = dy / m_length;
        }
    }

    bool Contains(float x, float y) const
    {
        float s, t;
        ToFrame(x, y, &s, &t);
        return s >= -m_halfWidth && s <= m_length + m_halfWidth && t >= -m_halfWidth && t <= m_halfWidth;
    }

    // The part of segment a-b inside the region, as the parameters w0 < w1
    // along it; false when the segment misses or only touches the region.
    bool Clip(float ax, float ay, float bx, float by, float *w0, float *w1) const
    {
        float sa, ta, sb, tb;
        ToFrame(ax, ay, &sa, &ta);
        ToFrame(bx, by, &sb, &tb);
        float ds = sb - sa;
        float dt = tb - ta;
        float enter = 0.0f;
        float leave = 1.0f;
        // The Liang-Barsky method: each of the four edges narrows [enter, leave] within [0, 1]. In
        // the region above, a = (-10, 0) and b = (10, 0) give ds = 20. The left edge raises enter
        // to -7 / -20 = 0.35, which is the point (-3, 0). The right edge gives 23 / 20 = 1.15, so
        // leave stays 1.
        if (!ClipEdge(-ds, sa + m_halfWidth, &enter, &leave)) return false;
        if (!ClipEdge(ds, m_length + m_halfWidth - sa, &enter, &leave)) return false;
        if (!ClipEdge(-dt, ta + m_halfWidth, &enter, &leave)) return false;
        if (!ClipEdge(dt, m_halfWidth - ta, &enter, &leave)) return false;
        // Equal bounds mean the segment only touches an edge or a corner, which is not a cut.
        if (!(enter < leave)) return false;
        *w0 = enter;
        *w1 = leave;
        return true;
    }

private:
    void ToFrame(float x, float y, float *s, float *t) const
    {
        float dx = x - m_originX;
        float dy = y - m_originY;
        *s = dx * m_ux + dy * m_uy;
        *t = dy * m_ux - dx * m_uy;
    }

    // One edge of the region as the half-plane p * w <= q.
    static bool ClipEdge(float p, float q, float *enter, float *leave)
    {
        // Parallel to this edge: the segment lies either wholly inside or wholly outside this
        // half-plane.
        if (p == 0.0f) return q >= 0.0f;
        float r = q / p;
        // A negative p means the segment enters across this edge as w grows, so r can only raise
        // the entry; a positive p can only lower the exit. Once the bounds cross, the clip fails.
        if (p < 0.0f) {
            if (r > *leave) return false;
            if (r > *enter) *enter = r;
        } else {
            if (r < *enter) return false;
            if (r < *leave) *leave = r;
        }
        return true;
    }

    float m_originX, m_originY;
    float m_ux, m_uy;
    float m_length;
    float m_halfWidth;
};

void WhiteBoard::ErasePoints(float longitude1, float latitude1, float longitude2, float latitude2)
{
    // With fewer than two points there is no segment to cut.
    if (m_points.size() < 2) return;

    const float g = m_eraseHalfWidth;
    EraseRegion region(longitude1, latitude1, longitude2, latitude2, g);
    // Pairs whose bounding box misses this box skip the exact clip.
    const float boxLeft = std::min(longitude1, longitude2) - g;
    const float boxRight = std::max(longitude1, longitude2) + g;
    const float boxBottom = std::min(latitude1, latitude2) - g;
    const float boxTop = std::max(latitude1, latitude2) + g;

    // Whether the previous pair's cut ended on its second point, which is
    // this pair's first.
    bool cutEndedHere = false;
    size_t index = 0;
    while (index + 1 < m_points.size()) {
        const WhiteBoardPoint a = m_points[index];
        const WhiteBoardPoint b = m_points[index + 1];

        bool cut = false;
        // e is where the part kept on a's side ends and f is where the part on b's side resumes.
        // Each stays at its end point when that point lies in the region.
        float ex = a.m_longitude, ey = a.m_latitude;
        float fx = b.m_longitude, fy = b.m_latitude;
        // A pair whose second point starts a line forms no segment, so nothing there is cut.
        if (!b.m_startsLine &&
            std::max(a.m_longitude, b.m_longitude) >= boxLeft &&
            std::min(a.m_longitude, b.m_longitude) <= boxRight &&
            std::max(a.m_latitude, b.m_latitude) >= boxBottom &&
            std::min(a.m_latitude, b.m_latitude) <= boxTop) {
            float w0, w1;
            if (region.Clip(a.m_longitude, a.m_latitude, b.m_longitude, b.m_latitude, &w0, &w1)) {
                cut = true;
                float dx = b.m_longitude - a.m_longitude;
                float dy = b.m_latitude - a.m_latitude;
                if (!region.Contains(a.m_longitude, a.m_latitude)) {
                    ex = a.m_longitude + dx * w0;
                    ey = a.m_latitude + dy * w0;
                }
                if (!region.Contains(b.m_longitude, b.m_latitude)) {
                    fx = a.m_longitude + dx * w1;
                    fy = a.m_latitude + dy * w1;
                }
            }
        }

        if (cut) {
            // Integer midpoints of the ids. For a = 0 and b = 8, the entry point gets id 4 and
            // continues a's stroke, and the exit stub gets id 6 and starts a new stroke running on
            // to b. With adjacent ids these ids can coincide with a's or with each other, and
            // AddPoint then replaces the point with that id.
            int mid = (a.m_pointId + b.m_pointId) / 2;
            int stubId;
            // a is removed when it lies in the region or the previous pair's cut already reached
            // it; the stub then takes the middle id.
            if (cutEndedHere || (ex == a.m_longitude && ey == a.m_latitude)) {
                RemovePoint(a.m_pointId);
                stubId = mid;
            } else {
                // A new point at the entry continues a's stroke; taking a's
                // own id it replaces a and starts a stroke exactly when a did.
                int action = (mid == a.m_pointId && a.m_startsLine) ? WhiteBoardStartLine : WhiteBoardAddPoint;
                AddPoint(action, mid, ex, ey);
                stubId = (mid + b.m_pointId) / 2;
            }
            // When b lies in the region there is no stub; the next pair then removes b or, if that
            // pair is not cut, keeps b as a line start.
            bool endsOnB = fx == b.m_longitude && fy == b.m_latitude;
            if (!endsOnB) AddPoint(WhiteBoardStartLine, stubId, fx, fy);
            cutEndedHere = endsOnB;
        } else {
            // The segment into a was erased, so a is re-added under its own id as a line start,
            // replacing itself.
            if (cutEndedHere) AddPoint(WhiteBoardStartLine, a.m_pointId, a.m_longitude, a.m_latitude);
            cutEndedHere = false;
        }

        // On to the pair that starts at b; points added above are not
        // walked again.
        index = static_cast<size_t>(FindIndex(b.m_pointId));
    }

    // The last point, reached by the final cut, has no following pair to remove it.
    if (cutEndedHere) RemovePoint(m_points.back().m_pointId);
}
