#pragma once
// The compressed vertex and edge objects of the body writer, the attachment
// that ties every face, edge and vertex to its compressed object while a
// body is converted, written or read, the iso-face mark of the reader, and
// the vertex and curve-end records.
//
// Second names (one body each, the other name forwards):
//   GetXKAttachment     GetXKObject
//   MarkXKIsoFaceRead   SetIsoBoundaryAttribute
//   WriteXKCurveEnds    WriteCurveEndPoints
//   RkXKEdge::GetOwner  RkXKEdge::GetFirstCoEdge

#include <cstdint>

#include "base/RkTarget.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "serialization/compressed/curves/RkXKCurves.h"

class RkCoEdge;
class RkVertex;
class RkXKSerialization;
class RkgCountedObject;
class RkgObjectWithAdditionalData;

// The Hermite curves' step as a fraction of their chord parameter: the
// reader and the writer of the body stream both take it from here.
constexpr double kXKHermiteStepFraction = 0.5;

class PALVEX_API RkXKVertex : public RkTarget {
public:
    explicit RkXKVertex(std::uint32_t index = 0) noexcept : index(index) {}
    ~RkXKVertex() override;

    // 1001151; the kind test takes it and 1000040 only.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    std::uint32_t GetIndex() const noexcept { return index; }
    void SetIndex(std::uint32_t value) noexcept { index = value; }
    RkCoEdge* GetOwner() const noexcept { return owner; }
    // Stores the coedge when none is stored or when it is null (the vertex
    // record clears it so); false, unchanged, otherwise.
    bool SetOwner(RkCoEdge* coedge) noexcept;

private:
    std::uint32_t index = 0;
    // The coedge whose record writes the vertex in full; not counted.
    RkCoEdge* owner = nullptr;
};

class PALVEX_API RkXKEdge : public RkTarget {
public:
    // kind 0: an edge of an ordinary face or of the first two sides of an
    // iso face; 1: the other edges of an iso face.
    explicit RkXKEdge(std::uint8_t kind = 0, std::uint32_t index = 0) noexcept : kind(kind), index(index) {}
    ~RkXKEdge() override;

    // 1001146; the kind test takes it and 1000040 only.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    std::uint8_t GetKind() const noexcept { return kind; }
    std::uint32_t GetIndex() const noexcept { return index; }
    void SetIndex(std::uint32_t value) noexcept { index = value; }
    RkCoEdge* GetOwner() const noexcept { return owner; }
    RkCoEdge* GetFirstCoEdge() const noexcept { return GetOwner(); }
    // Stores the coedge only when none is stored; false, unchanged, otherwise.
    bool SetOwner(RkCoEdge* coedge) noexcept;
    // The compressed curve coded for the edge (null until the first coedge's
    // curve is coded); counted, released with the edge.
    const RkgCountedPtr<RkXKCurve>& GetCurve() const noexcept { return curve; }
    void SetCurve(RkXKCurve* value) { curve = value; }

private:
    std::uint8_t kind = 0;
    std::uint32_t index = 0;
    RkCoEdge* owner = nullptr;
    RkgCountedPtr<RkXKCurve> curve;
};

// The compressed object attached to the item (additional-data key 10001),
// null for a null item or none attached.
PALVEX_API RkgCountedObject* GetXKAttachment(const RkgObjectWithAdditionalData* object);
inline RkgCountedObject* GetXKObject(const RkgObjectWithAdditionalData* object) { return GetXKAttachment(object); }
// Attaches the pointer (counted) under key 10001. 0, or -1 for a null object.
PALVEX_API std::int32_t SetXKAttachment(RkgObjectWithAdditionalData* object, RkgCountedObject* pointer);

// Adds the key-109 entry (flags 1 and 0) of a face read as an iso face: the
// byte 73, and the value as a word when one is given. Nothing for a null face.
PALVEX_API void MarkXKIsoFaceRead(RkgObjectWithAdditionalData* face, const std::uint32_t* value = nullptr);
inline std::int32_t SetIsoBoundaryAttribute(RkgObjectWithAdditionalData* face, const std::int32_t* value) {
    const std::uint32_t word = value != nullptr ? static_cast<std::uint32_t>(*value) : 0;
    MarkXKIsoFaceRead(face, value != nullptr ? &word : nullptr);
    return 0;
}

// The vertex record: its owner coedge writes bit 1 and the point (a
// compressed point), counts the vertex and clears the owner, so that every
// later record is a reference; any other coedge writes bit 0 and the index
// in the writer's index width. 1, or 0 (nothing written) for a vertex
// without compressed vertex, or when the stream fails.
PALVEX_API std::uint32_t WriteXKVertex(RkXKSerialization& writer, RkCoEdge* coedge, RkVertex* vertex);
// With a coedge, the records of its edge's start and end vertex in the
// coedge's direction; without, the two points as compressed points, start
// first. 1, or 0 when a record fails.
PALVEX_API std::uint32_t WriteXKCurveEnds(RkXKSerialization& writer, RkCoEdge* coedge, const Point3& start,
                                          const Point3& end);
inline std::uint32_t WriteCurveEndPoints(RkXKSerialization& writer, RkCoEdge* coedge, const Point3& start,
                                         const Point3& end) {
    return WriteXKCurveEnds(writer, coedge, start, end);
}
