#pragma once
// The options a part hands to the conversion of its legacy solids, features
// and B-rep models: the conversion record under the name its callers use.

#include "brepservices/models/RkConversionParameters.h"

using RkBrepConversionOptions = RkConversionParameters;
