#pragma once
// The compressed forms of a curve item (below 6300) and of a single wire
// body (PRC 155, from 6300): one stand-alone compressed curve record behind
// a short header and its tolerance.
//
//   field  curve item            wire body
//   1      Boolean 1             UnsignedInteger 155
//   2      -                     the body's PRC part (base content, flags)
//   3      T: Double             T: Double
//   4      the curve record      the wire edge's curve record
//
// Compressed data older than 6300 carry, in place of T, the tolerance
// factor as an UnsignedInteger, T being the model file's curve tolerance
// times that factor: readers take that form by the data's version, and the
// curve item writer writes it when the version it writes
// (GetXKWriteVersion) is older, which only tests of the older layouts set.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgDefs.h"

class RkCurve;
class RkSingleWireBody;
class RkXKDeserialization;
class RkXKSerialization;

// The write of one item; exactly one of the two items is set, neither is
// owned. Type id and kind test are RkMemoryManageableObject's.
class PALVEX_API RkXKCurveWriter : public RkMemoryManageableObject {
public:
    RkXKCurveWriter(RkXKSerialization* context, RkSingleWireBody* body) noexcept
        : wireBody(body), context(context) {}
    RkXKCurveWriter(RkXKSerialization* context, RkCurve* item) noexcept : curve(item), context(context) {}
    RkXKCurveWriter(const RkXKCurveWriter&) = delete;
    RkXKCurveWriter& operator=(const RkXKCurveWriter&) = delete;
    ~RkXKCurveWriter() override;

    RkSingleWireBody* wireBody = nullptr;
    RkCurve* curve = nullptr;
    RkXKSerialization* context = nullptr;
};

// The read of one item into the set one.
class PALVEX_API RkXKCurveReader : public RkMemoryManageableObject {
public:
    RkXKCurveReader(RkXKDeserialization* context, RkCurve* item) noexcept : curve(item), context(context) {}
    RkXKCurveReader(RkXKDeserialization* context, RkSingleWireBody* body) noexcept
        : wireBody(body), context(context) {}
    RkXKCurveReader(const RkXKCurveReader&) = delete;
    RkXKCurveReader& operator=(const RkXKCurveReader&) = delete;
    ~RkXKCurveReader() override;

    RkCurve* curve = nullptr;
    RkSingleWireBody* wireBody = nullptr;
    RkXKDeserialization* context = nullptr;
};

// Fields 1 to 4 into the context's stream. 0 before anything is written
// for: a curve item from 6300 or a wire body below it, an item without
// geometry, a wire edge interval its curve cannot be limited to, a curve
// item whose stream is bound to no model file (whose curve tolerance the
// factor is taken against), a tolerance that is no positive number, end
// points that do not evaluate and a curve that cannot be coded. 0 after
// fields 1 to 3 when the record fails. 1 when all four were written.
//
// Curve item: r = requested / (t_c · f2 · f1) gives the factor (1 below 1,
// 100 above 100, else floor(r)), stored in the context; T = t_c · factor.
// Wire body: T = its body tolerance when it was read compressed (factor 1),
// else requested / (f2 · f1) / (the stream's two scale factors). f1 and f2
// are the context's XK factors, f2 taken as 1 when not above 1e-12.
PALVEX_API std::int32_t WriteXKCurveStream(RkXKCurveWriter& writer);

// Fields 3 and 4 (the caller has read 1 and 2) into the reader's item: a
// curve item gets the curve and its context's second flag byte, a wire body
// a new wire edge over it and the same flag on its context. 1, or 0 with
// the input status set: a tolerance that does not read or is no positive
// number, a factor form without bound model file, a record that fails, a
// wire body without context, or a reader without item. The read maps and
// the objects registered for deletion are gone afterwards either way.
PALVEX_API std::int32_t ReadXKCurveStream(RkXKCurveReader& reader);
