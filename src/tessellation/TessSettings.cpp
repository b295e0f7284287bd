#include "tessellation/TessSettings.h"

#include <algorithm>

namespace {

constexpr double kThicknessCap = 0.1;
constexpr double kGranularityCap = 0.001;

double smallestThickness = kThicknessCap;
double granularity = kGranularityCap;

}  // namespace

void SetTessSmallestThickness(double thickness) { smallestThickness = std::min(thickness, kThicknessCap); }

void SetTessGranularity(double value) { granularity = std::min(value, kGranularityCap); }

const double* GetTessGranularity() { return &granularity; }
