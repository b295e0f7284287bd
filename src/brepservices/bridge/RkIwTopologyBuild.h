#pragma once
// A toolkit B-rep back to library topology: edges, vertices, curves and
// surfaces shared as the kit shares them, regions to connexes, face-uses to
// faces, sources and attributes copied back.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class IwBrep;
class RkBrepData;
class RkTopoContext;

// Replaces the data's connexes by the kit B-rep's topology. The data keeps
// its own topology when the build fails before the final check (200, a
// curve or surface conversion status). With check set the result is
// RkBrepData::CheckValidity's, else 0.
PALVEX_API std::int32_t BuildTopologyFromIwBrep(RkBrepData* data, const IwBrep* brep, std::uint8_t check);
// New B-rep data in the context, built with the check; on any non-zero
// status it is deleted and *out is null.
PALVEX_API std::int32_t CreateBrepDataFromIwBrep(const IwBrep* brep, RkTopoContext* context, RkBrepData** out);
