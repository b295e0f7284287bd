#pragma once
// The placement of a representation: the axis system of its markup's plane
// (X and Y the plane's 2D axes, Z its normal), the rotation of its texts,
// frames and symbols about Z, and the slant of its texts. Shared between
// representations through counted pointers; never changed once built but
// through assignment.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkMarkupTessParam;

// An axis system re-initialised from a source's origin, X and Y, so that Z
// and the orthonormal frame are recomputed.
class PALVEX_API RkKwAxis2Placement : public RkgAxis2Placement {
public:
    RkKwAxis2Placement() noexcept = default;
    explicit RkKwAxis2Placement(const RkgAxis2Placement& source);
};

class PALVEX_API RkKRiPlacement : public RkMemoryManageableObject {
public:
    // The source's origin and directions copied as they are; angle and
    // slant 0; the shared object referenced.
    RkKRiPlacement(const RkgAxis2Placement& axes, const RkgCountedPtr<RkMemoryManageableObject>& shared);
    RkKRiPlacement(const RkKRiPlacement& other) = default;
    RkKRiPlacement& operator=(const RkKRiPlacement& other);
    ~RkKRiPlacement() override;

    // The axis system's matrix (columns X, Y, Z, origin); when the
    // parameter's first usable leader entry asks for its matrix to apply,
    // that matrix times the placement's, so the entry acts after it.
    void GetMatrix(RkMatrix& matrix, const RkMarkupTessParam& parameters) const;

    RkKwAxis2Placement Axes;
    // Degrees about Z.
    float Angle = 0.0f;
    // Degrees; the note layout shears its texts by it.
    double Slant = 0.0;
    RkgCountedPtr<RkMemoryManageableObject> Shared;
};

// (x, y, z) replaced by the linear part of the matrix applied to it.
PALVEX_API void TransformDirection(const double matrix[16], double& x, double& y, double& z) noexcept;
