// The face records of a compressed body: each kind's leading fields, the
// common part (base data, orientation, the boundary) and its trailing
// fields, in the order the face readers take them.

#include <cmath>

#include "base/RkXKTypeIds.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/curves/RkXKCurveCoding.h"
#include "serialization/compressed/faces/RkXKFaceCoding.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/streams/RkXKBrepDataWriter.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"

namespace {

// Writes a face as type code, leading fields, common part and trailing fields, in that order.
// WriteXKFaceCommon produces the common part: base data or a place in the face list, the sense
// bit, then the boundary. Iso kinds take their boundary from the isoFaceData that PrepareFace
// left, while the others code their coedges one by one as they go. The write version chooses
// between layouts, and writer.edgeCounter advances with the edges written in full. A failed step
// ends the record with 0, and what was written before it stays in the stream.
constexpr std::uint32_t kNoEdgeIndex = 0xFFFFFFFFu;
// The layouts that changed the face records.
constexpr std::uint32_t kBaseDataAfterBodyVersion = 5073;
// Below this version a singular loop is written like an ordinary one, through its coedges as they
// stand.
constexpr std::uint32_t kSingularLoopVersion = 3098;
// From here on the torus's point3 travels as three plain doubles, and before it as a compressed
// point.
constexpr std::uint32_t kTorusMinorDoublesVersion = 5298;
constexpr std::uint32_t kTorusMiddlePointVersion = 6059;
// Compared with the version of the underlying bit stream, unlike the limits above, which go by the
// XK write version.
constexpr std::uint32_t kEntitySurfaceVersion = 6300;
constexpr double kZeroSquaredLength = 1e-24;

std::uint32_t Result(bool ok) { return ok ? 1 : 0; }

// Exclusive or of the two: true with reversed 0 gives 1, true with reversed 1 gives 0. The sense
// is thus stored relative to the face object's own direction.
std::uint8_t Flip(bool value, std::uint8_t reversed) { return (value != (reversed != 0)) ? 1 : 0; }

// One coded curve's record through its coedge; a curve written in full
// counts in the writer's curve counter.
bool WriteCurveRecord(RkXKSerialization& writer, RkXKCurve& curve, RkCoEdge* coedge) {
    // Taken before the write, so the count follows the index the curve had on entry, whatever
    // Write does to it.
    const bool full = curve.index == kNoEdgeIndex;
    if (curve.Write(writer, coedge, curve.startPoint, curve.endPoint) == 0) {
        return false;
    }
    if (full) {
        ++writer.edgeCounter;
    }
    return true;
}

bool WriteCoEdge(RkXKSerialization& writer, RkFace* face, const RkgCountedPtr<RkCoEdge>& coedge,
                 std::uint8_t firstCoEdge) {
    RkgCountedPtr<RkXKCurve> curve;
    const std::uint8_t reverse = coedge->GetOrientationWithLoop() == 0 ? 1 : 0;
    // A true result from CodeXKEdgeCurve guarantees a curve, which is why it can be dereferenced
    // on the right-hand side.
    return palvex::detail::CodeXKEdgeCurve(face, coedge, reverse, firstCoEdge, curve) &&
           WriteCurveRecord(writer, *curve, coedge.GetPointer());
}

// Takes the edge's 3D curve off again on every way out.
class TemporaryEdgeCurve {
public:
    explicit TemporaryEdgeCurve(RkEdge& edge) noexcept : edge(edge) {}
    TemporaryEdgeCurve(const TemporaryEdgeCurve&) = delete;
    TemporaryEdgeCurve& operator=(const TemporaryEdgeCurve&) = delete;
    // Sets null and does not bring back an earlier curve, so the guard suits just those edges that
    // have no 3D curve of their own.
    ~TemporaryEdgeCurve() { edge.SetCurve(nullptr); }

private:
    RkEdge& edge;
};

// A singular loop's coedge as a line of no length at its vertex, which the
// reader recognises and takes off again.
bool WriteSingularCoEdge(RkXKSerialization& writer, RkFace* face, const RkgCountedPtr<RkCoEdge>& coedge) {
    RkEdge* edge = coedge->Edge().GetPointer();
    const RkgCountedPtr<RkVertex> vertex = coedge->StartVertex();
    if (edge == nullptr || vertex.IsNull()) {
        return false;
    }
    // Created before the line, so each return from here on clears the edge, whether or not the
    // curve was set.
    TemporaryEdgeCurve restore(*edge);
    Point3 point;
    vertex->Point(point);
    RkgCountedPtr<RkgCurve> line;
    // The interval [0, 0] is what gives the line zero length: start and end both fall on the
    // vertex.
    if (MakeLine(point, Point3(0, 0, 1), line) != 0 || line.IsNull() || line->SetInterval(Interval(0.0, 0.0)) != 0) {
        return false;
    }
    edge->SetCurve(line.GetPointer());
    // The first-coedge flag is 0 even when this loop comes first; WriteLoops keeps it for the
    // first ordinary coedge of the face.
    return WriteCoEdge(writer, face, coedge, 0);
}

// The loops of a non-iso face; allSingular tells whether every loop
// travelled as a singular one.
bool WriteLoops(RkXKSerialization& writer, RkFace* face, std::uint8_t reversed, bool& allSingular) {
    const auto& loops = face->Loops();
    const bool singularForm = GetXKWriteVersion() >= kSingularLoopVersion;
    std::uint8_t firstCoEdge = 1;
    // Starts true and falls with the first loop written in ordinary form, so below the singular
    // layout a face with loops never reports true.
    allSingular = true;
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        const RkLoop* loop = loops.data[l].GetPointer();
        if (loop == nullptr) {
            return false;
        }
        const auto& coedges = loop->CoEdges();
        // Checked before the loop's first bit goes out, so a null coedge does not leave a loop
        // half written.
        for (std::uint32_t k = 0; k < coedges.size; ++k) {
            if (coedges.data[k].IsNull()) {
                return false;
            }
        }
        if (writer.WriteBoolean(Flip(loop->GetOrientationWithSurface() == 1, reversed)) == 0) {
            return false;
        }
        if (singularForm && loop->IsSingular()) {
            if (!WriteSingularCoEdge(writer, face, coedges.data[0])) {
                return false;
            }
        } else {
            allSingular = false;
            for (std::uint32_t k = 0; k < coedges.size; ++k) {
                if (!WriteCoEdge(writer, face, coedges.data[k], firstCoEdge)) {
                    return false;
                }
                // Cleared once per face, not per loop: the coedges of later loops are all coded
                // with 0.
                firstCoEdge = 0;
            }
        }
        // The marker after a loop tells whether another follows. Three loops end with the loop
        // marker, the loop marker and the face marker. A set bit precedes each marker.
        const std::uint32_t marker = l + 1 < loops.size ? kRkXKLoopEndType : kRkXKFaceEndType;
        if (writer.WriteBoolean(1) == 0 || WriteXKTypeCode(writer, marker) == 0) {
            return false;
        }
    }
    return true;
}

// The point of an analytic torus bounded by singular loops only, which its
// rebuild needs to find the face on the torus.
bool WriteTorusMiddlePoint(RkXKSerialization& writer, const RkFace& face) {
    const RkgSurface* surface = face.Surface().GetPointer();
    if (surface == nullptr) {
        return false;
    }
    Box2 domain;
    surface->GetDomain(domain);
    Point3 middle;
    // Derivative order 0 yields a single point, so one Point3 is enough room for the result.
    return surface->Evaluate(Box2PointAt(domain, 0.5, 0.5), 0, GetXKFineTolerance(), 1, &middle) == 0 &&
           WriteXKPoint(writer, middle) != 0;
}

bool WriteIsoBoundary(RkXKSerialization& writer, const RkXKFace& xk, const RkFace& face) {
    const XKIsoFaceData* data = xk.isoFaceData.get();
    const auto& loops = face.Loops();
    // isoFaceData is null unless PrepareFace has succeeded on this object, so an unprepared iso
    // face fails here before its boundary is begun.
    if (data == nullptr || data->curve0.IsNull() || data->curve1.IsNull() || loops.size == 0 ||
        loops.data[0].IsNull() || loops.data[0]->CoEdges().size < 4) {
        return false;
    }
    const auto& coedges = loops.data[0]->CoEdges();
    for (std::uint32_t k = 0; k < 4; ++k) {
        if (coedges.data[k].IsNull()) {
            return false;
        }
    }
    // The order is fixed by the reader: loop sense, then the two coded sides, from which it
    // rebuilds the surface before it reads the rest of the loop.
    if (writer.WriteBoolean(data->loopSense) == 0 ||
        !WriteCurveRecord(writer, *data->curve0, coedges.data[0].GetPointer()) ||
        !WriteCurveRecord(writer, *data->curve1, coedges.data[1].GetPointer())) {
        return false;
    }
    // Each remaining side is a bit and perhaps an index: 1 means the edge is new here, 0 is
    // followed by the index of an edge already known, in writer.indexWidth bits.
    for (const std::uint32_t index : {data->edgeIndex2, data->edgeIndex3}) {
        if (index == kNoEdgeIndex) {
            if (writer.WriteBoolean(1) == 0) {
                return false;
            }
            // A new edge counts although no curve is written for it, just as WriteCurveRecord
            // counts a curve written in full.
            ++writer.edgeCounter;
        } else if (writer.WriteBoolean(0) == 0 ||
                   WriteFixedWidthUnsignedInteger(writer, index, writer.indexWidth) == 0) {
            return false;
        }
    }
    // One side that refers to a known edge is enough to leave the corner out of the record.
    if (data->edgeIndex2 != kNoEdgeIndex || data->edgeIndex3 != kNoEdgeIndex) {
        return true;
    }
    RkCoEdge* side = coedges.data[2].GetPointer();
    // The same choice of vertex as in PrepareFace, the end of side 2 in loop direction. The vertex
    // itself is handed to the writer here, not the snapped corner kept in isoFaceData.
    const RkgCountedPtr<RkVertex> corner =
        side->GetOrientationWithLoop() == 1 ? side->EndVertex() : side->StartVertex();
    return !corner.IsNull() && WriteXKVertex(writer, side, corner.GetPointer()) != 0;
}

// The unit plane normal of a record: the stored one, else the surface's.
bool PlaneNormal(const Point3& stored, const RkFace* face, Point3& unit) {
    unit = stored;
    // The negated comparison also sends a NaN normal to the surface. A surface is found only when
    // the face is not null, so the face can be dereferenced in the call below.
    if (!(Vector3Dot(unit, unit) > kZeroSquaredLength)) {
        const RkgSurface* surface = face != nullptr ? face->Surface().GetPointer() : nullptr;
        if (surface == nullptr || surface->EvaluateNormal(palvex::detail::XKNormalParameters(*face, *surface),
                                                          GetXKFineTolerance(), 1, unit) != 0) {
            return false;
        }
    }
    return Vector3Normalize(unit) == 0;
}

// Expects a unit vector, since z is reduced to its sign. (0.6, 0, -0.8) goes out as 0.6, 0 and bit
// 0, and the reader gets 0.8 from the root of 0.64 and negates it.
bool WritePlaneNormal(RkXKSerialization& writer, const Point3& normal) {
    return writer.WriteDouble(normal.x) != 0 && writer.WriteDouble(normal.y) != 0 &&
           writer.WriteBoolean(normal.z > 0.0 ? 1 : 0) != 0;
}

bool WritePoints(RkXKSerialization& writer, std::initializer_list<const Point3*> points) {
    for (const Point3* point : points) {
        if (WriteXKPoint(writer, *point) == 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

namespace palvex::detail {

// Null both for an edge without attachment and for one whose attachment is of another type. The
// cast before the type check relies on attachments being RkgCountedObjectWithType objects.
RkXKEdge* XKEdgeOf(const RkEdge* edge) {
    auto* attached = static_cast<RkgCountedObjectWithType*>(GetXKAttachment(edge));
    return attached != nullptr && attached->IsOfType(kRkXKEdgeType) ? static_cast<RkXKEdge*>(attached) : nullptr;
}

bool CodeXKEdgeCurve(RkFace* face, const RkgCountedPtr<RkCoEdge>& coedge, std::uint8_t reverse,
                     std::uint8_t firstCoEdge, RkgCountedPtr<RkXKCurve>& out) {
    out = nullptr;
    // MakeXKCurve takes the address of a counted pointer, so it gets a copy and the caller's
    // coedge pointer cannot be changed through it.
    RkgCountedPtr<RkCoEdge> holder = coedge;
    if (!MakeXKCurve(face, &holder, reverse, firstCoEdge, nullptr, Point3(), Point3(), out)) {
        out = nullptr;
        return false;
    }
    return !out.IsNull();
}

// Finds where on the surface to take a plane's normal: the foot of the first coedge's start
// vertex. Any missing piece or failed projection falls back to the corner of the domain, so the
// caller gets parameters in every case.
Point2 XKNormalParameters(const RkFace& face, const RkgSurface& surface) {
    Box2 domain;
    surface.GetDomain(domain);
    const Point2 corner = Box2PointAt(domain, 0.0, 0.0);
    const auto& loops = face.Loops();
    if (loops.size == 0 || loops.data[0].IsNull() || loops.data[0]->CoEdges().size == 0 ||
        loops.data[0]->CoEdges().data[0].IsNull()) {
        return corner;
    }
    const RkgCountedPtr<RkVertex> start = loops.data[0]->CoEdges().data[0]->StartVertex();
    if (start.IsNull()) {
        return corner;
    }
    Point3 point;
    start->Point(point);
    constexpr double kInversionTolerance = 1e-6;
    RkgArray<SurfaceProjectionResult> feet;
    if (surface.InvertPoint(point, &kInversionTolerance, nullptr, feet) != 0 || feet.size == 0) {
        return corner;
    }
    return feet.data[0].uv;
}

}  // namespace palvex::detail

void RkXKFace::SetLoopCurves(const RkgArray<RkgArray<RkgCountedPtr<RkgCurve>>>& source) {
    // The first non-empty set of curves stays; later calls change nothing.
    if (loops.size != 0) {
        return;
    }
    // Each copied entry holds its own reference.
    loops = source;
}

// Works with the face readers step by step, so a change of order or condition here has to be
// matched in RkXKFace::Read.
std::uint32_t WriteXKFaceCommon(RkXKFace& xk, RkFace* face, std::uint8_t sense, RkXKSerialization& writer,
                                RkXKBrepDataWriter* brepWriter) {
    if (face == nullptr) {
        return 0;
    }
    const std::uint32_t version = GetXKWriteVersion();
    if (version < kBaseDataAfterBodyVersion) {
        RkSerialization* stream = writer.GetBitStream();
        if (stream == nullptr || face->SerializeTopoItemData(*stream) == 0) {
            return 0;
        }
    } else if (brepWriter != nullptr) {
        // The base data of newer streams comes after the topology in the order of this list, so
        // faces must be appended in the order their records are written. Without a brep writer
        // nothing is noted.
        brepWriter->faceList.Append(RkgCountedPtr<RkFace>(face));
    }
    if (writer.WriteBoolean(Flip(sense == 1, xk.reversed)) == 0) {
        return 0;
    }
    // Iso records have no bit for the presence of loops, because their one loop is always there.
    if (xk.IsIsoFace()) {
        return Result(WriteIsoBoundary(writer, xk, *face));
    }
    // A face without loops ends its common part with a 0 bit; the trailing fields of its kind
    // still follow.
    if (face->Loops().size == 0) {
        return writer.WriteBoolean(0);
    }
    bool allSingular = false;
    if (writer.WriteBoolean(1) == 0 || !WriteLoops(writer, face, xk.reversed, allSingular)) {
        return 0;
    }
    // The extra point sits between the boundary and the torus's own points, and needs all three:
    // the version, singular loops throughout, and the analytic torus kind.
    if (version >= kTorusMiddlePointVersion && allSingular && xk.IsOfType(kRkXKAnaTorusType)) {
        return Result(WriteTorusMiddlePoint(writer, *face));
    }
    return 1;
}

// The record of the kinds that store nothing of their own: the code and
// the common part. Every other kind writes its own record; one that has
// none (the base kinds, the kinds without type code) writes nothing and
// fails.
std::uint32_t RkXKFace::Write(RkFace* face, std::uint8_t sense, RkXKSerialization& writer,
                              RkXKBrepDataWriter* brepWriter) {
    const std::uint32_t type = GetType();
    // Any other type returns before the type code is written, so nothing reaches the stream.
    if (type != kRkXKIsoCylinderType && type != kRkXKIsoSphereType && type != kRkXKIsoConeType) {
        return 0;
    }
    return Result(WriteXKTypeCode(writer, type) != 0 && WriteXKFaceCommon(*this, face, sense, writer, brepWriter) != 0);
}

std::uint32_t RkXKIsoPlane::Write(RkFace* face, std::uint8_t sense, RkXKSerialization& writer,
                                  RkXKBrepDataWriter* brepWriter) {
    // Writes the stored normal unchanged, so RkXKIsoPlane::PrepareFace must have made it unit
    // length. The analytic plane normalises its own at write time.
    return Result(WriteXKTypeCode(writer, kRkXKIsoPlaneType) != 0 && WritePlaneNormal(writer, normal) &&
                  WriteXKFaceCommon(*this, face, sense, writer, brepWriter) != 0);
}

std::uint32_t RkXKAnaPlane::Write(RkFace* face, std::uint8_t sense, RkXKSerialization& writer,
                                  RkXKBrepDataWriter* brepWriter) {
    Point3 unit;
    // The normal is settled before the type code, so a plane without a usable normal fails with
    // nothing written.
    return Result(PlaneNormal(normal, face, unit) && WriteXKTypeCode(writer, kRkXKAnaPlaneType) != 0 &&
                  WritePlaneNormal(writer, unit) && WriteXKFaceCommon(*this, face, sense, writer, brepWriter) != 0);
}

std::uint32_t RkXKIsoTorus::Write(RkFace* face, std::uint8_t sense, RkXKSerialization& writer,
                                  RkXKBrepDataWriter* brepWriter) {
    // The direction flag precedes the common part because the reader takes it off the stream
    // before it calls the shared read.
    return Result(WriteXKTypeCode(writer, kRkXKIsoTorusType) != 0 && writer.WriteBoolean(torusFlag != 0 ? 1 : 0) != 0 &&
                  WriteXKFaceCommon(*this, face, sense, writer, brepWriter) != 0);
}

// The analytic cylinder and cone: the code, the common part, then point1
// and point2.
#define PALVEX_XK_DEFINE_AXIS_WRITE(Class, typeId)                                          \
    std::uint32_t Class::Write(RkFace* face, std::uint8_t sense, RkXKSerialization& writer, \
                               RkXKBrepDataWriter* brepWriter) {                            \
        return Result(WriteXKTypeCode(writer, (typeId)) != 0 &&                             \
                      WriteXKFaceCommon(*this, face, sense, writer, brepWriter) != 0 &&     \
                      WritePoints(writer, {&point1, &point2}));                             \
    }

PALVEX_XK_DEFINE_AXIS_WRITE(RkXKAnaCylinder, kRkXKAnaCylinderType)
PALVEX_XK_DEFINE_AXIS_WRITE(RkXKAnaCone, kRkXKAnaConeType)

#undef PALVEX_XK_DEFINE_AXIS_WRITE

std::uint32_t RkXKAnaSphere::Write(RkFace* face, std::uint8_t sense, RkXKSerialization& writer,
                                   RkXKBrepDataWriter* brepWriter) {
    // The sphere's point1 comes after the boundary, as the reader expects.
    return Result(WriteXKTypeCode(writer, kRkXKAnaSphereType) != 0 &&
                  WriteXKFaceCommon(*this, face, sense, writer, brepWriter) != 0 && WritePoints(writer, {&point1}));
}

std::uint32_t RkXKAnaTorus::Write(RkFace* face, std::uint8_t sense, RkXKSerialization& writer,
                                  RkXKBrepDataWriter* brepWriter) {
    // point1 and point2 are compressed points in all versions; just the form of point3 changes
    // below.
    if (WriteXKTypeCode(writer, kRkXKAnaTorusType) == 0 ||
        WriteXKFaceCommon(*this, face, sense, writer, brepWriter) == 0 || !WritePoints(writer, {&point1, &point2})) {
        return 0;
    }
    if (GetXKWriteVersion() < kTorusMinorDoublesVersion) {
        return Result(WritePoints(writer, {&point3}));
    }
    // The doubles carry point3 as it is, which fits the preparation, where point2 is snapped to
    // the grid and point3 is not.
    return Result(writer.WriteDouble(point3.x) != 0 && writer.WriteDouble(point3.y) != 0 &&
                  writer.WriteDouble(point3.z) != 0);
}

std::uint32_t RkXKAnaGenericFace::Write(RkFace* face, std::uint8_t sense, RkXKSerialization& writer,
                                        RkXKBrepDataWriter* brepWriter) {
    RkSerialization* stream = writer.GetBitStream();
    // The bit stream is checked first because the surface at the end needs it; without one, no
    // type code is written.
    if (stream == nullptr || WriteXKTypeCode(writer, kRkXKAnaGenericFaceType) == 0 ||
        WriteXKFaceCommon(*this, face, sense, writer, brepWriter) == 0) {
        return 0;
    }
    // The surface's form follows the stream the face is read from.
    if (stream->GetVersion() < kEntitySurfaceVersion) {
        return Result(stream->SerializeSurface(surface.GetPointer()) != 0);
    }
    if (surface.IsNull()) {
        // A missing surface is written as a 0 in place of the entity type, so the record still has
        // its surface field.
        return Result(stream->WriteUnsignedInteger(0, "PRC_TYPE_ROOT") != 0);
    }
    return Result(surface->SerializePRC(*stream) != 0);
}
