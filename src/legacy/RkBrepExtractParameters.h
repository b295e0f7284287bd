#pragma once
// What the extraction of faces (or of one edge of a face) picks and in which
// form it hands the result out. Passed by reference: the caller keeps it.

#include <cstdint>

#include "geometry/RkExtractParameters.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkBrepExtractParameters : public RkExtractParameters {
public:
    // Mode 1; nothing selected; split face items.
    RkBrepExtractParameters() noexcept : RkExtractParameters(1, 1, 1, 1, 0) {}
    RkBrepExtractParameters(const RkBrepExtractParameters& other) = default;
    RkBrepExtractParameters& operator=(const RkBrepExtractParameters& other) = default;
    ~RkBrepExtractParameters() override;

    // Face to extract (poly B-rep data: its running entity index); -1 none,
    // then FaceList applies.
    std::int32_t FaceIndex = -1;
    // Loop of that face whose edges are wanted; -1 none.
    std::int32_t LoopIndex = -1;
    // Edge of that loop; any other value than -1 asks for the edge.
    std::int32_t EdgeIndex = -1;
    // Faces to extract when FaceIndex is -1; not owned.
    const RkgArray<std::uint32_t>* FaceList = nullptr;
    // Stored tessellation: one faceted item per listed face. Poly faces and
    // triangles of poly B-rep data: nonzero hands a poly B-rep model instead
    // of an exact face.
    std::uint8_t WholeFaces = 0;
    // Stored tessellation: the same choice as WholeFaces. Fans and strips of
    // poly B-rep data: nonzero hands a poly B-rep model, 0 one exact model
    // per triangle.
    std::uint8_t SingleItemPerFace = 1;
    // Stored tessellation, calculated form: which builder makes a face's
    // faceted item.
    std::uint8_t FaceItemForm = 1;
    // Handed by address to the edge-curve operation of B-rep models.
    double EdgeTolerance = 0.0;
};
