/*
 * Turns the body's manifold test into a status: 0 when manifold, else 1.
 */
#include "RkEvaluators/healer/RkBrepHealer.h"

#include "topology/RkBrepData.h"

std::int32_t RkBrepHealer::MakeManifold(RkBrepData& body) { return body.IsManifold(nullptr) ? 0 : 1; }
