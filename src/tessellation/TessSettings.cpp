#include "tessellation/TessSettings.h"

#include <algorithm>

namespace {

constexpr double kThicknessCap = 0.1;
constexpr double kGranularityCap = 0.001;

double smallestThickness = kThicknessCap;
double granularity = kGranularityCap;
std::uint32_t bandCountU = 0;
std::uint32_t bandCountV = 0;
std::uint8_t contextFlag = 0;

}  // namespace

void SetTessSmallestThickness(double thickness) { smallestThickness = std::min(thickness, kThicknessCap); }

void SetTessGranularity(double value) { granularity = std::min(value, kGranularityCap); }

const double* GetTessGranularity() { return &granularity; }

void SetStripeBandCounts(std::uint32_t countU, std::uint32_t countV) {
    bandCountU = countU;
    bandCountV = countV;
}

void SetTessContextFlag(std::uint8_t flag) { contextFlag = flag; }

std::uint8_t GetTessContextFlag() { return contextFlag; }

namespace palvex::detail {

void GetStripeBandCounts(std::uint32_t& countU, std::uint32_t& countV) {
    countU = bandCountU;
    countV = bandCountV;
}

}  // namespace palvex::detail
