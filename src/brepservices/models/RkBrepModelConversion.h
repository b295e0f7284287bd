#pragma once
// The conversion of a whole B-rep model through the B-rep services: the
// worker behind RkBrepModel::CreateConverted, the UV curves made by the
// toolkit, and the face correspondence between source and result.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkBrepData;
class RkBrepModel;
class RkConversionParameters;

// Fills the empty model `converted` from `source` under the parameters: the
// B-rep data conversion, then the passes the record asks for in their fixed
// order (library UV curves, toolkit rebuild, toolkit UV repair, periodic
// alignment, UV and edge curves, rescale, unsharing, planes, unit domains),
// the face list and, for bit 0 of approximationMode1, the correspondence.
// A targetScale without unitScale is reset to 0 in the caller's record.
// 0; 13 to 19 for the pass that failed; 200 or -1 from the correspondence;
// else the conversion's status. The new model keeps whatever data the run
// gave it; the source gains only the correspondence records. Source data
// missing raises RkStrongAssertFailed.
PALVEX_API std::int32_t ConvertBrepModel(const RkBrepModel& source, RkConversionParameters* parameters,
                                         RkBrepModel& converted);

// Every coedge of the model gets the UV curve the toolkit makes for it: the
// model's toolkit B-rep (made when absent) gets the trim curves of every
// face, its vertex tolerances are fitted to the edge ends and its UV gaps
// closed, and the model's topology is rebuilt from it. A failed trim-curve
// creation drops the B-rep and answers 15, unless continueOnFailure lets the
// run go on and report 15 at the end; with check set and nothing failed, a
// B-rep that fails the toolkit's final check answers -1.
PALVEX_API std::int32_t ComputeUVCurvesThroughKit(RkBrepModel& model, std::uint8_t check, std::uint8_t force,
                                                  std::uint8_t continueOnFailure);

// Every face of the result names its source face (key 106, one global face
// number); each source face then receives, under key 106, the global
// numbers of its result faces. -1 for different connex counts, a result
// connex with fewer faces than its source, a record not of one number or a
// number outside its connex; 200 for a result face without record.
PALVEX_API std::int32_t RecordFaceCorrespondence(RkBrepData& source, RkBrepData& result);
