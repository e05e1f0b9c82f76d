#ifndef _included_city_h
#define _included_city_h

// A population centre. Cities come from the earth data, which owns them;
// the world lists the ones in play and gives each the id 100000 + its index
// in that list.

#include "world/world_object.h"

class City : public WorldObject
{
public:
    explicit City(const char *name);
    ~City() override;

    char *m_name;          // owned; as in the earth data
    char *m_country;       // owned; upper case, null until the loader sets it
    int m_population;      // -1 until set
    bool m_capital;
    int m_numStrikes;
    int m_dead;
};

#endif
