#ifndef _included_random_h
#define _included_random_h

// The random streams under their shorter header name; both names are in use.
#include "math/random_number.h"

#endif
