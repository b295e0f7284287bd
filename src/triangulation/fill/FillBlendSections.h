#pragma once
// Cross sections of a blend surface that runs along a sampled spine: at
// chosen spine parameters t the points across the blend (v from one rail to
// the other) make one fill stripe. Sections sit at the spine's records in
// the face's UV box and between records where the spine turns by more than
// the angle; the adaptive variant also splits where a cubic through two
// records leaves the chord height, by bisection.
//
// Only blends whose u is the spine's own parameter take this road (not
// swapped, the spine run in its own sense, neither parameter mapped); the
// face driver fills other blends by iso-lines.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"

class RkGraphicParameters;
class RkSolidFaceTessData;
class RkgSurface;

// Whether the surface is a blend this fill serves.
PALVEX_API bool IsBlendAlongSpine(const RkgSurface& surface);

// Sections at the records in the box, with up to 10 midpoints inserted
// before a record while the spine turns by more than the angle; a box of a
// single span gets its section at the middle. Counts (record count, points
// across). 0; -1 for a surface IsBlendAlongSpine refuses, an angle that is
// not positive or a face without pool; else the first failing evaluation's
// or normalisation's status, earlier sections kept.
PALVEX_API std::int32_t FillBlendSections(const RkgSurface& surface, const Box2& box,
                                          const RkGraphicParameters& parameters, RkSolidFaceTessData& tessData);
// The same with bisection of the spans (depth below 10) by turn and chord
// height, the sections appended in increasing t. Counts (section count,
// points across).
PALVEX_API std::int32_t FillBlendSectionsAdaptive(const RkgSurface& surface, const Box2& box,
                                                  const RkGraphicParameters& parameters,
                                                  RkSolidFaceTessData& tessData);
