#include "world/city.h"

#include <cstring>

#include "misc/string_utils.h"

City::City(const char *name)
    : m_name(CopyString(name)),
      m_country(nullptr),
      m_population(-1),
      m_capital(false),
      m_numStrikes(0),
      m_dead(0)
{
    SetType(TypeCity);
    strcpy(m_bitmapName, "graphics/city.bmp");
    // Not a phrase: the city state's name is shown as it stands.
    AddState("City", Fixed(0), Fixed(0), Fixed(5), Fixed(0), false, -1, 5);
}

City::~City()
{
    delete[] m_name;
    delete[] m_country;
}
