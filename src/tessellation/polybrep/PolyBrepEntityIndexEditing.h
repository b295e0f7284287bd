#pragma once
// One-entry editing of the vertex indices of fans, strips and index arrays,
// and reversed index arrays, for callers that build poly B-rep data by hand.
// An entry outside the array is never written: the value is appended
// instead (at the end, not at the asked position), so that a bad position
// cannot reach memory the array does not own.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkTriangleBasedEntity.h"
#include "tessellation/containers/RkTriangleStripe.h"
#include "tessellation/containers/TriangleIndices.h"

// Entry i (taken as unsigned) below the size: its point (normal) index set,
// the value returned. Otherwise (value, -1) ((-1, value)) is appended and
// its position returned.
PALVEX_API std::uint32_t SetPointIndex(RkgArray<PointNormalIndex>& indices, std::int32_t i, std::uint32_t value);
PALVEX_API std::uint32_t SetNormalIndex(RkgArray<PointNormalIndex>& indices, std::int32_t i, std::uint32_t value);

// The same on the entity's index array.
PALVEX_API std::uint32_t SetPointIndex(RkTriangleFan& fan, std::int32_t i, std::uint32_t value);
PALVEX_API std::uint32_t SetNormalIndex(RkTriangleFan& fan, std::int32_t i, std::uint32_t value);
PALVEX_API std::uint32_t SetPointIndex(RkTriangleStripe& strip, std::int32_t i, std::uint32_t value);
PALVEX_API std::uint32_t SetNormalIndex(RkTriangleStripe& strip, std::int32_t i, std::uint32_t value);

// On the point index array of a one-normal fan or strip; the value itself
// is appended when i is outside it. The normals are not touched.
PALVEX_API std::uint32_t SetPointIndex(RkTriangleFanNoNormal& fan, std::int32_t i, std::uint32_t value);
PALVEX_API std::uint32_t SetPointIndex(RkTriangleStripeNoNormal& strip, std::int32_t i, std::uint32_t value);

// out[j] = in[n - 1 - j], out sized to n. in and out may be one array. 0.
PALVEX_API std::int32_t ReverseIndexArray(const RkgArray<std::uint32_t>& in, RkgArray<std::uint32_t>& out);
