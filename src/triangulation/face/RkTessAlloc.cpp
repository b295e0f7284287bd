/*
 * Gives back the scratch arrays' storage on request, while the pool object itself stays usable
 * afterwards.
 */
#include "triangulation/face/RkTessAlloc.h"

RkTessAlloc::~RkTessAlloc() = default;

void RkTessAlloc::ReleaseAll() noexcept {
    samples.Clear();
    doubles1.Clear();
    indices1.Clear();
    samples2.Clear();
    doubles2.Clear();
    pairs1.Clear();
    indices2.Clear();
    doubles3.Clear();
    doubles4.Clear();
    pairs2.Clear();
    uvPairs.Clear();
}
