/*
 * Keeps the tessellation settings in file-level statics, written through setters and read back by
 * address or by value. The thickness and granularity start at their caps, and a setter can only
 * store the cap or something smaller. The box gathers points across calls, so it has to be reset
 * before a new set of points or the earlier ones still count.
 */
#include "tessellation/TessSettings.h"

#include <algorithm>

#include "rkgeom/core/RkgBoxHelpers.h"

namespace {

constexpr double kThicknessCap = 0.1;
constexpr double kGranularityCap = 0.001;

double smallestThickness = kThicknessCap;
double granularity = kGranularityCap;
// One tessellation runs at a time in the process, so plain statics serve.
std::uint32_t IsoLineCountU = 0;
std::uint32_t IsoLineCountV = 0;
std::uint8_t contextFlag = 0;
double tessTolerance = 0.0;
Box3 tessBox;

}  // namespace

// A thickness of 0.5 is stored as 0.1, while 0.02 is kept as it is.
void SetTessSmallestThickness(double thickness) { smallestThickness = std::min(thickness, kThicknessCap); }

void SetTessGranularity(double value) { granularity = std::min(value, kGranularityCap); }

const double* GetTessGranularity() { return &granularity; }

void SetIsoLineCounts(std::uint32_t countV, std::uint32_t countU) {
    IsoLineCountV = countV;
    IsoLineCountU = countU;
}

void SetTessContextFlag(std::uint8_t flag) { contextFlag = flag; }

std::uint8_t GetTessContextFlag() { return contextFlag; }

std::uint16_t TessMaxLoopCount = 0;

const double* GetTessSmallestThickness() { return &smallestThickness; }

void SetTessTolerance(double tolerance) { tessTolerance = tolerance; }

const double* GetTessTolerance() { return &tessTolerance; }

void ResetTessBox() { Box3InitEmpty(tessBox); }

void AddPointToTessBox(const Point3& point) { Box3AddPoint(tessBox, point, true); }

const Box3* GetTessBox() { return &tessBox; }

Box3& Box3Inflate(Box3& out, const Box3& box, double factor) {
    const double largest = std::max({box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z});
    // One margin serves all axes: extents 2, 4 and 10 with factor 0.1 give 0.5 per side, so the
    // longest becomes 11.
    const double h = largest * factor * 0.5;
    // Built apart from the output because box and out may be the same object.
    const Box3 grown(Point3(box.min.x - h, box.min.y - h, box.min.z - h),
                     Point3(box.max.x + h, box.max.y + h, box.max.z + h));
    out = grown;
    return out;
}

// A NaN coordinate fails its comparisons and gives 0.
std::int32_t Box3ContainsPoint(const Box3& box, const Point3& p) {
    return box.min.x <= p.x && p.x <= box.max.x && box.min.y <= p.y && p.y <= box.max.y && box.min.z <= p.z &&
                   p.z <= box.max.z
               ? 1
               : 0;
}

std::int32_t TessExportStub(void* /*unused*/) { return 0; }

namespace palvex::detail {

void GetIsoLineCounts(std::uint32_t& countV, std::uint32_t& countU) {
    countV = IsoLineCountV;
    countU = IsoLineCountU;
}

}  // namespace palvex::detail
