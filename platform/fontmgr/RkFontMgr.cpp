// The font manager library: font keys, lookup and text metrics land here.
#include "rkgeom/RkgDefs.h"
