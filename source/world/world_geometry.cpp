// Distances on the map, whose left and right edges are the same meridian
// (the date line, "the seam"), sailability, and the sea-route graph of the
// travel nodes. All of it is simulation: every step is a Fixed operation in
// an order shared by every peer, which must not change.

#include "world/world.h"
#include "world/profile_section.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "misc/debug_utils.h"
#include "misc/profiler.h"
#include "resource/bitmap.h"
#include "world/node.h"
#include "world/territory_map.h"
#include "world_seams/app_seam.h"

namespace {

// The pictures' scan windows: the travel-node picture covers latitudes
// -90..90 in 800 x 400 pixels, the marker picture -100..100.
const int NODE_SCAN_WIDTH = 800;
const int NODE_SCAN_ROWS = 400;
const int MARKER_SCAN_WIDTH = 512;
const int MARKER_SCAN_HEIGHT = 285;

// A voyage of SimulateSailing moves at least 0.05 degrees a step; this many
// steps cross the map many times over, so a vessel that circles without
// arriving gives up instead of hanging the caller.
const int SIMULATED_SAILING_MAX_STEPS = 100000;

// The route tables while they are built. Each node's table is a list of
// routes in the order they were last replaced, linked through target ids,
// beside a log of the node's replacements in the order they happened. A
// record of the log is live while no later replacement of the same target
// followed it; the live records, in log order, are the list. So the routes
// a node replaced since some moment are the list from the first live record
// of a tail of the log onwards. A record only ever goes from live to stale,
// so each stale record points on towards the next live one, and the
// pointers are shortened as they are followed.
class RouteTables
{
public:
    struct Entry
    {
        Fixed total;
        int next = -1;             // node to sail to first
        int before = -1;           // neighbours in the owner's list, by target id
        int after = -1;
        int logPosition = -1;      // the live record in the owner's log; -1 while no route
    };

    explicit RouteTables(int count)
        : m_count(count),
          m_entries(static_cast<size_t>(count) * static_cast<size_t>(count)),
          m_head(count, -1),
          m_tail(count, -1),
          m_logs(static_cast<size_t>(count)),
          m_nextLive(static_cast<size_t>(count))
    {
    }

    const Entry &At(int node, int target) const { return m_entries[Index(node, target)]; }
    int Head(int node) const { return m_head[node]; }
    int LogSize(int node) const { return static_cast<int>(m_logs[node].size()); }

    // Node::AddRoute's rule: only a way shorter by the tolerance replaces the
    // one held, and the replacement goes to the end. True when it did.
    bool Offer(int node, int target, int next, const Fixed &total)
    {
        Entry &entry = m_entries[Index(node, target)];
        std::vector<int> &nextLive = m_nextLive[node];
        if (entry.logPosition != -1) {
            if (total >= entry.total) return false;
            Unlink(node, target);
            // Stale now; the new record follows it.
            nextLive[entry.logPosition] = entry.logPosition + 1;
        }
        entry.total = total;
        entry.next = next;
        entry.logPosition = static_cast<int>(m_logs[node].size());
        m_logs[node].push_back(target);
        nextLive.push_back(entry.logPosition);
        entry.before = m_tail[node];
        entry.after = -1;
        if (m_tail[node] != -1) m_entries[Index(node, m_tail[node])].after = target;
        else m_head[node] = target;
        m_tail[node] = target;
        return true;
    }

    // The first route of node's list replaced at or after log position
    // from, -1 when there is none. The last record is always live.
    int FirstReplacedSince(int node, int from)
    {
        std::vector<int> &nextLive = m_nextLive[node];
        if (from >= static_cast<int>(nextLive.size())) return -1;
        int position = from;
        while (nextLive[position] != position) {
            nextLive[position] = nextLive[nextLive[position]];
            position = nextLive[position];
        }
        return m_logs[node][position];
    }

private:
    size_t Index(int node, int target) const
    {
        return static_cast<size_t>(node) * static_cast<size_t>(m_count) + static_cast<size_t>(target);
    }

    void Unlink(int node, int target)
    {
        Entry &entry = m_entries[Index(node, target)];
        if (entry.before != -1) m_entries[Index(node, entry.before)].after = entry.after;
        else m_head[node] = entry.after;
        if (entry.after != -1) m_entries[Index(node, entry.after)].before = entry.before;
        else m_tail[node] = entry.before;
    }

    int m_count;
    std::vector<Entry> m_entries;            // node-major
    std::vector<int> m_head;
    std::vector<int> m_tail;
    std::vector<std::vector<int>> m_logs;        // target ids, per node
    std::vector<std::vector<int>> m_nextLive;    // per record: itself when live, else a later record
};

struct Leg
{
    int to;
    Fixed distance;
};

}  // namespace

Fixed World::MaxDistance()
{
    return Fixed::FromBits(0x7FEFFFFFFFFFFFF0ull);
}

// --- distances -----------------------------------------------------------------

Fixed World::ShorterWithSeamSqd(const Fixed &long1, const Fixed &lat1, const Fixed &long2,
                                const Fixed &lat2, const Fixed &direct) const
{
    const Fixed seam = GetSeamDistanceSqd(long1, lat1, long2, lat2);
    return seam <= direct ? seam : direct;
}

Fixed World::GetSeamDistanceSqd(const Fixed &long1, const Fixed &lat1, const Fixed &long2,
                                const Fixed &lat2) const
{
    // The second point shifted a full turn to the far side of the first.
    const Fixed shifted = long2 <= Fixed(0) ? long2 + Fixed(360) : long2 - Fixed(360);
    const Fixed run = shifted - long1;
    // Points a full turn apart lie on one meridian: the slope below would
    // divide by zero and give no number at all.
    if (run == Fixed(0)) {
        const Fixed dy = lat2 - lat1;
        return dy * dy;
    }
    const Fixed slope = (lat2 - lat1) / run;
    const Fixed intercept = lat1 - long1 * slope;
    const Fixed seamLongitude = -shifted <= Fixed(0) ? Fixed(180) : Fixed(-180);
    const Fixed crossLatitude = slope * seamLongitude + intercept;

    const Fixed nearX = seamLongitude - long1;
    const Fixed nearY = crossLatitude - lat1;
    const Fixed farX = -seamLongitude - long2;
    const Fixed farY = crossLatitude - lat2;
    return (nearX * nearX + nearY * nearY) + (farX * farX + farY * farY);
}

Fixed World::GetSeamDistance(const Fixed &long1, const Fixed &lat1, const Fixed &long2,
                             const Fixed &lat2) const
{
    return Fixed::Sqrt(GetSeamDistanceSqd(long1, lat1, long2, lat2));
}

void World::GetSeamCrossing(Vector3<Fixed> &pointA, const Vector3<Fixed> &pointB,
                            Fixed &crossLongitude, Fixed &crossLatitude) const
{
    const Fixed shifted = pointA.x <= Fixed(0) ? pointA.x + Fixed(360) : pointA.x - Fixed(360);
    pointA.x = shifted;
    crossLongitude = -shifted > Fixed(0) ? Fixed(-180) : Fixed(180);

    const Fixed run = shifted - pointB.x;
    // pointB on the seam itself: the line runs along it and meets it there.
    if (run == Fixed(0)) {
        crossLatitude = pointB.y;
        return;
    }
    const Fixed slope = (pointA.y - pointB.y) / run;
    crossLatitude = slope * crossLongitude + (pointB.y - pointB.x * slope);
}

// --- sailability ---------------------------------------------------------------

namespace {

// World::IsSailable once the game is known to run: the sea picture and the
// speed are all it still reads, so a caller testing many legs at once fetches
// them once.
// landSample as in TerritoryMap::IsSeaAlong.
bool IsSailableOn(const TerritoryMap *map, bool fastest, const Fixed &fromLong, const Fixed &fromLat,
                  const Fixed &toLong, const Fixed &toLat, int *landSample = nullptr)
{
    Fixed destination = toLong;
    if (destination < Fixed(-180)) destination = Fixed(-180);
    else if (destination > Fixed(180)) destination = Fixed(180);

    const Fixed dx = destination - fromLong;
    const Fixed dy = toLat - fromLat;
    const Fixed length = Fixed::Sqrt(dx * dx + dy * dy);

    // At the fastest speed the line is sampled every degree, otherwise every
    // half degree. Neither the start nor, in general, the end is sampled.
    const int samples = fastest ? length.IntValue() : (Fixed(2) * length).IntValue();
    if (samples <= 0) return true;

    const Fixed reciprocal = Fixed(1) / length;
    Fixed stepX = dx * reciprocal;
    Fixed stepY = dy * reciprocal;
    if (!fastest) {
        stepX = stepX * Fixed(0.5);
        stepY = stepY * Fixed(0.5);
    }
    return map && map->IsSeaAlong(fromLong, fromLat, stepX, stepY, samples, landSample);
}

}  // namespace

bool World::IsSailable(const Fixed &fromLong, const Fixed &fromLat, const Fixed &toLong,
                       const Fixed &toLat) const
{
    if (CurrentWinner() != -1 || m_timeScaleFactor == 0) return false;
    return IsSailableOn(GetAppSeam().GetTerritoryMap(), m_timeScaleFactor == 20, fromLong, fromLat, toLong,
                        toLat);
}

// --- travel nodes ----------------------------------------------------------------

bool World::LoadNodes()
{
    if (!GetAppSeam().GetTerritoryMap()) {
        LogWrite("Travel nodes not loaded: no territory map\n");
        return false;
    }
    Bitmap *travelNodes = LoadEarthBitmap("data/earth/travel_nodes.bmp");
    Bitmap *aiMarkers = LoadEarthBitmap("data/earth/ai_markers.bmp");
    const bool loaded = travelNodes && aiMarkers && LoadNodes(*travelNodes, *aiMarkers);
    delete travelNodes;
    delete aiMarkers;
    return loaded;
}

bool World::LoadNodes(const Bitmap &travelNodes, const Bitmap &aiMarkers)
{
    if (!GetAppSeam().GetTerritoryMap()) {
        LogWrite("Travel nodes not loaded: no territory map\n");
        return false;
    }
    // The route tables of a second load would mix with the first.
    if (m_nodes.Size() > 0 || m_aiTargetPoints.Size() > 0 || m_aiPlacementPoints.Size() > 0) {
        LogWrite("Travel nodes already loaded\n");
        return false;
    }

    // Node scan: column by column from the west, each column from the north;
    // the node's place in m_nodes is its id. The first row looked at lies
    // just above the picture and the bottom row is never looked at.
    std::vector<Node *> nodes;
    for (int x = 0; x < NODE_SCAN_WIDTH; ++x) {
        for (int j = 0; j < NODE_SCAN_ROWS; ++j) {
            const int m = 600 - j;
            const Colour colour = travelNodes.GetPixelClipped(x, m - 200);
            if (colour.m_r <= 240 || colour.m_g <= 240 || colour.m_b <= 240) continue;

            Node *node = new Node();
            node->m_objectId = static_cast<int>(nodes.size());
            node->SetPosition(((Fixed(x - 800) * Fixed(360)) / Fixed(800) - Fixed(180)) + Fixed(360),
                              (Fixed(m) * Fixed(270)) / Fixed(600) - Fixed(180));
            nodes.push_back(node);
            m_nodes.PutDataAtEnd(node);
        }
    }

    // Route tables by repeated relaxation: in each pass every node N, in
    // order, takes from every node O it can sail to, in order, O's routes
    // lengthened by the leg N-O. Three things keep this fast without
    // changing a single entry:
    // - a leg's sailability and length never change during the load, so each
    //   is computed once;
    // - a route that N was offered before is refused when offered again
    //   unchanged (N's own route can only have become shorter since), so N
    //   reads only the routes of O replaced since N last read O's table,
    //   which are a tail of that table (RouteTables keeps them findable);
    // - a pass that changes nothing leaves the same state for the next, so
    //   the passes stop there.
    const int count = static_cast<int>(nodes.size());
    std::vector<std::vector<Leg>> legs(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n) {
        for (int o = 0; o < count; ++o) {
            const Node *from = nodes[n];
            const Node *to = nodes[o];
            if (!IsSailable(from->m_longitude, from->m_latitude, to->m_longitude, to->m_latitude)) continue;
            legs[n].push_back({ o, GetDistance(from->m_longitude, from->m_latitude,
                                               to->m_longitude, to->m_latitude) });
        }
    }

    RouteTables tables(count);
    // How much of each node's log another node has read: [reader][read].
    std::vector<int> logRead(static_cast<size_t>(count) * static_cast<size_t>(count), 0);
    for (int pass = 0; pass < count; ++pass) {
        bool changed = false;
        for (int n = 0; n < count; ++n) {
            for (const Leg &leg : legs[n]) {
                if (leg.to == n) {
                    // Every node holds a route to itself. Its own routes
                    // offered back to it are lengthened by a leg of 0 and
                    // are refused, so they are not offered at all.
                    changed = tables.Offer(n, n, n, leg.distance) || changed;
                    continue;
                }
                int &read = logRead[static_cast<size_t>(n) * static_cast<size_t>(count) + leg.to];
                const int first = tables.FirstReplacedSince(leg.to, read);
                read = tables.LogSize(leg.to);
                for (int target = first; target != -1; target = tables.At(leg.to, target).after) {
                    const Fixed total = tables.At(leg.to, target).total + leg.distance;
                    changed = tables.Offer(n, target, leg.to, total) || changed;
                }
            }
        }
        if (!changed) break;
    }

    for (int n = 0; n < count; ++n) {
        for (int target = tables.Head(n); target != -1; target = tables.At(n, target).after) {
            const RouteTables::Entry &entry = tables.At(n, target);
            nodes[n]->AddRoute(target, entry.next, entry.total);
        }
    }

    // A node that cannot reach every other one would strand fleets: the
    // earth data is broken.
    for (int n = 0; n < count; ++n) {
        if (nodes[n]->m_routes.Size() != count) FatalError("Node route size mismatch");
    }
    m_nodeIndex.Build(m_nodes);

    // Marker scan: red marks attack targets, green placement spots.
    const Fixed width(aiMarkers.m_width);
    const Fixed height(aiMarkers.m_height);
    for (int x = 0; x < MARKER_SCAN_WIDTH; ++x) {
        for (int y = 0; y < MARKER_SCAN_HEIGHT; ++y) {
            const Colour colour = aiMarkers.GetPixelClipped(x, y);
            const bool target = colour.m_r > 200;
            if (!target && colour.m_g <= 200) continue;
            Vector3<Fixed> *point = new Vector3<Fixed>(Fixed(x) * (Fixed(360) / width) - Fixed(180),
                                                       Fixed(y) * (Fixed(200) / height) - Fixed(100),
                                                       Fixed(0));
            if (target) m_aiTargetPoints.PutDataAtEnd(point);
            else m_aiPlacementPoints.PutDataAtEnd(point);
        }
    }
    return true;
}

void NodeIndex::Build(const LList<Node *> &nodes)
{
    Clear();
    const int count = nodes.Size();
    std::vector<Place> places;
    std::vector<Fixed> ways(static_cast<size_t>(count) * static_cast<size_t>(count));
    places.reserve(static_cast<size_t>(count));
    int start = 0;
    for (const LListNode<Node *> *entry = nodes.m_head; entry; entry = entry->m_next, ++start) {
        const Node *node = entry->m_data;
        places.push_back({ node->m_longitude, node->m_latitude });
        for (int target = 0; target < count; ++target) {
            const Route *route = node->GetRoute(target);
            if (!route) return;
            ways[static_cast<size_t>(target) * static_cast<size_t>(count) + static_cast<size_t>(start)] =
                route->totalDistance;
        }
    }
    m_count = count;
    m_places.swap(places);
    m_ways.swap(ways);
}

void NodeIndex::Clear()
{
    m_count = 0;
    m_places.clear();
    m_ways.clear();
}

namespace {

// The nodes' places by id: the index's when it holds the nodes, otherwise
// copied into scratch.
const NodeIndex::Place *NodePlaces(const NodeIndex &index, const LList<Node *> &nodes,
                                   std::vector<NodeIndex::Place> &scratch)
{
    if (index.Covers(nodes.Size())) return index.Places();
    scratch.clear();
    for (const LListNode<Node *> *entry = nodes.m_head; entry; entry = entry->m_next) {
        scratch.push_back({ entry->m_data->m_longitude, entry->m_data->m_latitude });
    }
    return scratch.data();
}

}  // namespace

int World::GetClosestNode(const Fixed &longitude, const Fixed &latitude) const
{
    ProfileSection profile("GetClosestNode");
    if (CurrentWinner() != -1 || m_timeScaleFactor == 0) return -1;

    // IsSailable's own first test was passed above; nothing here changes it.
    const TerritoryMap *map = GetAppSeam().GetTerritoryMap();
    const bool fastest = m_timeScaleFactor == 20;
    const int count = m_nodes.Size();
    static thread_local std::vector<NodeIndex::Place> placeScratch;
    const NodeIndex::Place *places = NodePlaces(m_nodeIndex, m_nodes, placeScratch);

    // Usually the nearest node is sailable: it is found first, passing over
    // every node surely farther than the nearest one so far, which cannot
    // be nearest (its distance is larger by far more than rounding, so its
    // pattern is larger too). Ties go to the lower id, as below.
    {
        int nearest = -1;
        Fixed nearestDistance;
        for (int i = 0; i < count; ++i) {
            const NodeIndex::Place &place = places[i];
            if (nearest != -1 && IsSurelyFartherSqd(place.longitude, place.latitude, longitude, latitude,
                                                    nearestDistance)) {
                continue;
            }
            const Fixed distance = GetDistanceSqd(place.longitude, place.latitude, longitude, latitude);
            if (nearest == -1 || distance.Bits() < nearestDistance.Bits()) {
                nearest = i;
                nearestDistance = distance;
            }
        }
        if (nearest == -1) return -1;
        if (IsSailableOn(map, fastest, places[nearest].longitude, places[nearest].latitude, longitude, latitude)) {
            return nearest;
        }
    }

    struct Candidate
    {
        uint64_t distanceBits;
        int index;
    };
    static thread_local std::vector<Candidate> candidates;
    candidates.clear();
    for (int i = 0; i < count; ++i) {
        const Fixed distance = GetDistanceSqd(places[i].longitude, places[i].latitude, longitude, latitude);
        candidates.push_back({ distance.Bits(), i });
    }
    // Every peer must try the nodes in the same order: by exact value, then
    // by node id. Squared distances are not negative, and for those the bit
    // patterns order as the values do, NaN last. The order is total, so
    // taking the least untried one at a time tries them in the order a full
    // sort gives; usually the first or second is sailable, and only a long
    // run of failures pays for sorting the rest.
    auto before = [](const Candidate &a, const Candidate &b) {
        if (a.distanceBits != b.distanceBits) return a.distanceBits < b.distanceBits;
        return a.index < b.index;
    };
    const size_t picksBeforeSort = 4;
    // The nearest was tried above.
    for (size_t tried = 0; tried < candidates.size(); ++tried) {
        if (tried < picksBeforeSort) {
            size_t least = tried;
            for (size_t k = tried + 1; k < candidates.size(); ++k) {
                if (before(candidates[k], candidates[least])) least = k;
            }
            std::swap(candidates[tried], candidates[least]);
        } else if (tried == picksBeforeSort) {
            std::sort(candidates.begin() + static_cast<std::ptrdiff_t>(tried), candidates.end(), before);
        }
        const NodeIndex::Place &place = places[candidates[tried].index];
        if (tried > 0 && IsSailableOn(map, fastest, place.longitude, place.latitude, longitude, latitude)) {
            return candidates[tried].index;
        }
    }
    return -1;
}

RouteLegs::RouteLegs(const World *world, const Fixed &fromLong, const Fixed &fromLat)
    : m_world(world),
      m_fromLong(fromLong),
      m_fromLat(fromLat)
{
}

Fixed RouteLegs::Distance(int nodeIndex, const Fixed &longitude, const Fixed &latitude)
{
    if (nodeIndex < 0) return m_world->GetDistance(m_fromLong, m_fromLat, longitude, latitude);
    const size_t at = static_cast<size_t>(nodeIndex);
    if (at >= m_haveDistance.size()) {
        m_haveDistance.resize(at + 1, false);
        m_distances.resize(at + 1);
    }
    if (!m_haveDistance[at]) {
        m_distances[at] = m_world->GetDistance(m_fromLong, m_fromLat, longitude, latitude);
        m_haveDistance[at] = true;
    }
    return m_distances[at];
}

bool RouteLegs::Sailable(int nodeIndex, const Fixed &longitude, const Fixed &latitude)
{
    if (nodeIndex < 0) return m_world->IsSailable(m_fromLong, m_fromLat, longitude, latitude);
    const size_t at = static_cast<size_t>(nodeIndex);
    if (at >= m_sailable.size()) m_sailable.resize(at + 1, -1);
    if (m_sailable[at] < 0) {
        m_sailable[at] = m_world->IsSailable(m_fromLong, m_fromLat, longitude, latitude) ? 1 : 0;
    }
    return m_sailable[at] != 0;
}

Fixed World::GetRouteDistance(const Fixed &fromLong, const Fixed &fromLat, const Fixed &toLong,
                              const Fixed &toLat, RouteLegs *legs) const
{
    // Legs made for another start point would give another answer.
    if (legs && (legs->FromLongitude().Bits() != fromLong.Bits() ||
                 legs->FromLatitude().Bits() != fromLat.Bits())) {
        legs = nullptr;
    }

    // Far apart on either side of the seam: measure the short way round.
    Fixed target = toLong;
    if (fromLong > Fixed(90) && toLong < Fixed(-90)) target = toLong + Fixed(360);
    if (fromLong < Fixed(-90) && toLong > Fixed(90)) target = target - Fixed(360);

    if (IsSailable(fromLong, fromLat, target, toLat)) {
        const Fixed dy = fromLat - toLat;
        const Fixed dx = fromLong - target;
        return Fixed::Sqrt(dy * dy + dx * dx);
    }

    const int finalNode = GetClosestNode(toLong, toLat);
    if (finalNode == -1) return MaxDistance();
    static thread_local std::vector<NodeIndex::Place> placeScratch;
    const NodeIndex::Place &last = NodePlaces(m_nodeIndex, m_nodes, placeScratch)[finalNode];
    const Fixed lastLeg = GetDistance(last.longitude, last.latitude, toLong, toLat);

    Fixed best;
    ChooseRouteStart(fromLong, fromLat, finalNode, legs, best);
    return best + lastLeg;
}

int World::ChooseRouteStart(const Fixed &fromLong, const Fixed &fromLat, int finalNode, RouteLegs *legs,
                            Fixed &best, std::vector<int> *landGuesses, int likely) const
{
    best = MaxDistance();
    if (legs && (legs->FromLongitude().Bits() != fromLong.Bits() ||
                 legs->FromLatitude().Bits() != fromLat.Bits())) {
        legs = nullptr;
    }
    const int count = m_nodes.Size();

    // Kept between calls so that a call allocates nothing once they have
    // grown; each call fills what it reads before reading it.
    static thread_local std::vector<NodeIndex::Place> placeScratch;
    static thread_local std::vector<Fixed> wayScratch;
    static thread_local std::vector<unsigned char> routedScratch;
    static thread_local std::vector<signed char> sailable;

    // Each node's place and its route's length to finalNode, by node id; a
    // node without such a route has routed 0 (null routed: none lacks one).
    const NodeIndex::Place *places = NodePlaces(m_nodeIndex, m_nodes, placeScratch);
    const Fixed *ways = nullptr;
    const unsigned char *routed = nullptr;
    if (m_nodeIndex.Covers(count) && finalNode >= 0 && finalNode < count) {
        ways = m_nodeIndex.WaysTo(finalNode);
    } else {
        wayScratch.assign(static_cast<size_t>(count), Fixed(0));
        routedScratch.assign(static_cast<size_t>(count), 0);
        int i = 0;
        for (const LListNode<Node *> *entry = m_nodes.m_head; entry; entry = entry->m_next, ++i) {
            const Route *route = entry->m_data->GetRoute(finalNode);
            if (!route) continue;
            wayScratch[static_cast<size_t>(i)] = route->totalDistance;
            routedScratch[static_cast<size_t>(i)] = 1;
        }
        ways = wayScratch.data();
        routed = routedScratch.data();
    }

    auto legLength = [&](int index) {
        const NodeIndex::Place &place = places[index];
        return legs ? legs->Distance(index, place.longitude, place.latitude)
                    : GetDistance(fromLong, fromLat, place.longitude, place.latitude);
    };
    sailable.assign(static_cast<size_t>(count), -1);
    // IsSailable's parts asked once for all legs: nothing here changes them.
    const bool running = CurrentWinner() == -1 && m_timeScaleFactor != 0;
    const TerritoryMap *map = GetAppSeam().GetTerritoryMap();
    const bool fastest = m_timeScaleFactor == 20;
    if (landGuesses && landGuesses->size() != static_cast<size_t>(count)) {
        landGuesses->assign(static_cast<size_t>(count), -1);
    }
    auto isSailable = [&](int index) {
        signed char &known = sailable[static_cast<size_t>(index)];
        if (known < 0) {
            const NodeIndex::Place &place = places[index];
            int *landGuess = landGuesses ? &(*landGuesses)[static_cast<size_t>(index)] : nullptr;
            known = (legs ? legs->Sailable(index, place.longitude, place.latitude)
                          : running && IsSailableOn(map, fastest, fromLong, fromLat, place.longitude,
                                                    place.latitude, landGuess)) ? 1 : 0;
        }
        return known != 0;
    };

    // The pass in id order tests most legs for sailability, and most fail.
    // Its answer follows from fewer tests. Let S be the sailable node with
    // the shortest way (exact values). Nothing taken after S's turn is
    // sailable: a later node is taken only when its way is exactly shorter
    // than a way that S's turn either took or refused as not shorter than
    // the best, and S's own route and way are both at most S's way. So the
    // answer is S, unless a node taken before S's turn keeps S out, which
    // needs a way within the tolerance of S's. When no other way lies within
    // 1e-6 (a hundred times the tolerance, far above any rounding at these
    // sizes) of S's, S is the answer; otherwise the pass itself decides.
    // Legs shared between calls make their tests cheap after the first
    // call, so with legs the pass is the cheaper way.
    if (!legs) {
        struct Option
        {
            uint64_t key;
            int index;
        };
        static thread_local std::vector<Option> options;
        static thread_local std::vector<uint64_t> order;
        options.clear();
        bool plain = true;
        size_t likelyOption = SIZE_MAX;
        for (int i = 0; i < count; ++i) {
            if (routed && !routed[i]) continue;
            const Fixed total = ways[i] + legLength(i);
            const double value = total.DoubleValue();
            if (!(value < 1e6) || (total.Bits() >> 63) != 0) plain = false;
            if (i == likely) likelyOption = options.size();
            options.push_back({ total.Bits(), i });
        }

        // The options are tried in ascending order of one word each: the
        // way's pattern with its lowest bits replaced by the option's place.
        // Ways that are not negative order as their patterns do, so the words
        // order as the ways do, except among ways that differ in those low
        // bits only. Below 1e6 and with at most 12 such bits, those differ by
        // less than 1e-6: they are near ties, whose order does not matter. Of
        // two such ways, the sailable one taken first is either the sailable
        // one with the shortest way or within 1e-6 of it, and then the near
        // tie sends the answer to the pass all the same.
        int placeBits = 4;
        while ((size_t(1) << placeBits) < options.size()) ++placeBits;
        if (placeBits > 12) plain = false;

        if (plain) {
            const uint64_t placeMask = (uint64_t(1) << placeBits) - 1;
            order.clear();
            for (size_t k = 0; k < options.size(); ++k) order.push_back((options[k].key & ~placeMask) | k);
            // When the likely option is sailable, only the options before it
            // can be taken before it, and it is taken when none of them is:
            // only those need an order.
            auto tried = order.end();
            const Option *shortest = nullptr;
            if (likelyOption != SIZE_MAX && isSailable(options[likelyOption].index)) {
                const uint64_t likelyWord = (options[likelyOption].key & ~placeMask) | likelyOption;
                tried = std::partition(order.begin(), order.end(),
                                       [likelyWord](uint64_t word) { return word < likelyWord; });
                shortest = &options[likelyOption];
            }
            // Most calls try dozens of options before one is sailable, and a
            // plain sort of words costs less than a heap handing them out.
            std::sort(order.begin(), tried);
            for (auto word = order.begin(); word != tried; ++word) {
                const Option &option = options[static_cast<size_t>(*word & placeMask)];
                if (isSailable(option.index)) {
                    shortest = &option;
                    break;
                }
            }
            // No leg sailable: the pass takes nothing.
            if (!shortest) return -1;

            const double value = Fixed::FromBits(shortest->key).DoubleValue();
            bool nearTie = false;
            for (const Option &option : options) {
                const double other = Fixed::FromBits(option.key).DoubleValue();
                if (&option != shortest && std::fabs(other - value) < 1e-6) {
                    nearTie = true;
                    break;
                }
            }
            if (!nearTie) {
                best = Fixed::FromBits(shortest->key);
                return shortest->index;
            }
        }
    }

    // The route alone must already beat the best before a square root and a
    // sailability test are paid for.
    int chosen = -1;
    for (int i = 0; i < count; ++i) {
        if (routed && !routed[i]) continue;
        Fixed length = ways[i];
        if (!(length < best)) continue;
        length = length + legLength(i);
        if (length < best && isSailable(i)) {
            best = length;
            chosen = i;
        }
    }
    return chosen;
}

// --- tools -----------------------------------------------------------------------

bool World::SimulateSailing(const Fixed &fromLong, const Fixed &fromLat, const Fixed &toLong,
                            const Fixed &toLat, SailingVertexCallback emitVertex, void *context) const
{
    ProfileSection profile("IsSailable");

    const Fixed step = CurrentWinner() != -1 ? Fixed(0) : Fixed(m_timeScaleFactor) * Fixed(0.1);
    if (step == Fixed(0)) return false;

    Fixed destinationLong = toLong;
    if (destinationLong < Fixed(-180)) destinationLong = Fixed(-180);
    else if (destinationLong > Fixed(180)) destinationLong = Fixed(180);
    const Vector3<Fixed> destination(destinationLong, toLat, Fixed(0));

    const TerritoryMap *map = GetAppSeam().GetTerritoryMap();
    const Fixed weight = (step * Fixed(0.01)) / Fixed(10);
    Vector3<Fixed> position(fromLong, fromLat, Fixed(0));
    Vector3<Fixed> heading(Fixed(0), Fixed(0), Fixed(0));
    for (int i = 0; i < SIMULATED_SAILING_MAX_STEPS; ++i) {
        Vector3<Fixed> toward = destination - position;
        toward.Normalise();
        heading = heading + (toward - heading) * weight;
        heading.Normalise();
        heading *= Fixed(0.5);
        position += heading * step;

        if (emitVertex) emitVertex(position.x.FloatValue(), position.y.FloatValue(), context);
        if (!map || !map->IsSea(position.x, position.y)) return false;
        if (GetDistanceSqd(position.x, position.y, destination.x, destination.y, true) < Fixed(4)) {
            return true;
        }
    }
    return false;
}

int World::GetClosestNodeLinear(const Fixed &longitude, const Fixed &latitude) const
{
    int best = -1;
    Fixed bestDistance = MaxDistance();
    for (int i = 0; i < m_nodes.Size(); ++i) {
        const Node *node = m_nodes.GetData(i);
        const Fixed distance = GetDistanceSqd(node->m_longitude, node->m_latitude, longitude, latitude);
        if (distance < bestDistance &&
            IsSailable(node->m_longitude, node->m_latitude, longitude, latitude)) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

Fixed World::GetRouteWalkDistance(const Fixed &fromLong, const Fixed &fromLat, const Fixed &toLong,
                                  const Fixed &toLat) const
{
    Fixed target = toLong;
    if (fromLong > Fixed(90) && toLong < Fixed(-90)) target = toLong + Fixed(360);
    if (fromLong < Fixed(-90) && toLong > Fixed(90)) target = target - Fixed(360);

    const int finalNode = GetClosestNode(toLong, toLat);
    std::vector<bool> visited(static_cast<size_t>(m_nodes.Size()), false);
    Fixed currentLong = fromLong;
    Fixed currentLat = fromLat;
    Fixed total = Fixed(0);
    bool firstLeg = true;

    // Each leg visits a new node, so the walk ends.
    while (!IsSailable(currentLong, currentLat, target, toLat)) {
        int next = -1;
        Fixed bestScore = MaxDistance();
        for (int i = 0; i < m_nodes.Size(); ++i) {
            if (visited[i]) continue;
            const Node *node = m_nodes.GetData(i);
            const int routeIndex = finalNode == -1 ? -1 : node->GetRouteIndex(finalNode);
            if (routeIndex == -1) continue;
            if (firstLeg && !IsSailable(fromLong, fromLat, node->m_longitude, node->m_latitude)) continue;
            const Fixed route = node->m_routes.GetData(routeIndex)->totalDistance;
            const Fixed score = route * route + GetDistanceSqd(currentLong, currentLat,
                                                               node->m_longitude, node->m_latitude);
            if (score < bestScore) {
                bestScore = score;
                next = i;
            }
        }
        if (next == -1) return MaxDistance();

        const Node *node = m_nodes.GetData(next);
        visited[next] = true;
        total = total + GetDistanceSqd(currentLong, currentLat, node->m_longitude, node->m_latitude);
        currentLong = node->m_longitude;
        currentLat = node->m_latitude;
        firstLeg = false;
    }
    total = total + GetDistanceSqd(currentLong, currentLat, toLong, toLat);
    return Fixed::Sqrt(total);
}

bool World::WriteNodeCoverage() const
{
    Bitmap coverage(360, 180);
    const Colour white(255, 255, 255, 255);
    const Colour black(0, 0, 0, 255);
    for (int longitude = -180; longitude < 180; ++longitude) {
        for (int latitude = -90; latitude < 90; ++latitude) {
            const bool reached = GetClosestNode(Fixed(longitude), Fixed(latitude)) != -1;
            coverage.PutPixel(longitude + 180, latitude + 90, reached ? white : black);
        }
    }
    return coverage.SaveBmp("nodecoverage.bmp");
}
