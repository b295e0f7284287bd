#pragma once
// The records the toolkit's solves fill, and the small enumerations of its
// intersection and continuity answers.

#include <cstdint>

#include "iw/core/IwTA.h"
#include "rkgeom/core/RkgDefs.h"

class IwObject;

enum IwSolutionKind : std::uint32_t { IW_SK_POINT = 1, IW_SK_RANGE = 2 };

// One answer: a point (kind 1) or a range of equal distance (kind 2), with
// its parameters (a curve t; u and v; t, u, v for a curve on a surface; for
// a topology solution those of each object in turn, up to two faces' u, v)
// and, for a range, the end parameters.
struct PALVEX_API IwSolution {
    static constexpr std::uint32_t kMaxParameters = 6;
    std::uint32_t kind;
    std::uint32_t parameterCount;
    double distance;
    double parameters[kMaxParameters];
    double endParameters[kMaxParameters];
    // The toolkit objects a topology solution lies on.
    IwTA<IwObject*> objects;
};

class PALVEX_API IwSolutionArray {
public:
    std::uint32_t GetSize() const noexcept { return solutions.GetSize(); }
    IwSolution& operator[](std::uint32_t index) { return solutions[index]; }
    const IwSolution& operator[](std::uint32_t index) const { return solutions[index]; }
    void Add(const IwSolution& solution) { solutions.Add(solution); }
    // Empties the array; a record read afterwards through First is zero.
    void RemoveAll();
    // The first record, zero-filled when there is none.
    const IwSolution& First() const noexcept;

private:
    IwTA<IwSolution> solutions;
};

// 1 marks a transversal intersection curve.
enum IwTsectCurveType : std::uint32_t { IW_TCT_UNKNOWN = 0, IW_TCT_TRANSVERSAL = 1, IW_TCT_TANGENT = 2 };

// Continuity at a joint, position through curvature. Below 5 a joint is a
// break that splitting respects; IW_CT_SMOOTH says there is no joint at all.
enum IwContinuityType : std::uint32_t { IW_CT_G0 = 0, IW_CT_G1 = 1, IW_CT_G2 = 2, IW_CT_C1 = 3, IW_CT_C2 = 4 };
inline constexpr IwContinuityType IW_CT_C3 = static_cast<IwContinuityType>(5);
inline constexpr IwContinuityType IW_CT_SMOOTH = static_cast<IwContinuityType>(7);

enum IwSurfParamType : std::uint32_t { IW_SP_U = 0, IW_SP_V = 1 };
