#include "serialization/prc/compressed/RkCompressedBodyWrites.h"
