#ifndef _included_cities_file_h
#define _included_cities_file_h

// The authors' tool that makes the city list the game reads
// ("data/earth/cities.dat") from two raw listings in the working
// directory: "cities.positions" (id, longitude and latitude of every city)
// and "cities.names" (id, name, country, population and capital flag).
// Both are read as records of two lines at fixed columns. The game itself
// never runs it.

// Writes "cities.dat" into the working directory: one line per positioned
// city that the names listing gives a population, in the positions' order.
// A listing that cannot be read leaves any earlier output alone; every
// failure is logged.
void BuildCitiesFile();

#endif
