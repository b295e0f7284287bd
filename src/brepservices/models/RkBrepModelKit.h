#pragma once
// The toolkit B-rep of a B-rep model: making the model's cache, transforming
// toolkit B-reps and models by Cartesian transformations, and the one-face
// toolkit B-rep of a model's face.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class IwBrep;
class RkBrepData;
class RkBrepModel;
class RkCartesianTransformation3d;
class RkConversionParameters;
class RkgAxis2Placement;

// Makes the model's cached toolkit B-rep when it has none: the data's faces
// tessellated first unless its context has behaviour bit 0, then the data
// converted (closed faces split under behaviour bit 2 or force; second is
// the reference data of that split). 0, or the conversion's status. The
// data must exist (RkStrongAssertFailed).
PALVEX_API std::int32_t EnsureIwBrep(RkBrepModel& model, std::uint8_t force, RkBrepData* second);

// A mirrored transformation first flips the third axis (scale vector 1, 1,
// -1); then the B-rep is moved by the axis placement, scaled by the three
// factors when the transformation is scaled. 0, or -1 when the toolkit
// refuses a step. The tolerance is not used.
PALVEX_API std::int32_t TransformIwBrep(IwBrep& brep, const RkCartesianTransformation3d& transformation,
                                        double tolerance);

// The data moved by the placement and scaled by *scale (null: no scale);
// the placement's origin is taken in data units (divided by the model's
// scale when that is neither 1 nor 0). 200 without data, else the data's
// status; 0 drops the cache.
PALVEX_API std::int32_t TransformModelByPlacement(RkBrepModel& model, const RkgAxis2Placement& placement,
                                                  const double* scale);

// The toolkit B-rep of face `index` of the model, through a one-face model
// converted when asked or when it has geometry other than B-splines and
// planes (else brought to scale 1). -1 for an index outside the face list,
// an empty entry or any failed step; out is the caller's on 0. The model
// is not changed.
PALVEX_API std::int32_t MakeFaceIwBrep(const RkBrepModel& model, std::int32_t index, IwBrep*& out,
                                       std::uint8_t convert, const RkConversionParameters& parameters);

// A transformation a placement cannot express (a mirror, a non-uniform
// scale) goes through the toolkit: a copy of the model's toolkit B-rep
// (converted to B-splines first when needed) is transformed and becomes the
// model's cache, the data rebuilt from it in a new context. Any other goes
// through TransformModelByPlacement. 0, -1, or the failing step's status;
// the model is unchanged on failure.
PALVEX_API std::int32_t TransformModelThroughKit(RkBrepModel& model,
                                                 const RkCartesianTransformation3d& transformation);
