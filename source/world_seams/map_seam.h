#ifndef _included_map_seam_h
#define _included_map_seam_h

// The map renderer's settings that the rules change. The default ignores
// them.

class MapSeam
{
public:
    virtual ~MapSeam() {}

    // Every object is drawn whatever the local team sees.
    virtual void SetRevealAll(bool reveal) { (void)reveal; }

    // Forgets a cached display list so the map builds it again (the
    // territory colours after an alliance change).
    virtual void DeleteDisplayList(const char *name) { (void)name; }
};

MapSeam &GetMapSeam();
void SetMapSeam(MapSeam *seam);

#endif
