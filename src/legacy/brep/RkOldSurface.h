#pragma once
// The legacy surfaces: pure B-reps whose faces are classified as planar or
// not and untrimmed or not, and the legacy plane the plane item reads
// through.
// Members on other floors (see docs/layout.md): RkOldPlane in serialization/items; RkOldSurface in
//   serialization/items; RkOldTrimmedSurface in serialization/items; RkOldUntrimmedSurface in serialization/items.

#include <cstdint>

#include "legacy/brep/RkOldPureBrep.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class RkgSurface;

// The face list tells each face's nature; copies keep the natures of the
// source's faces (the native writers store them).
class PALVEX_API RkOldSurface : public RkOldPureBrep {
public:
    RkOldSurface() noexcept = default;
    // Holds the data and classifies its faces.
    explicit RkOldSurface(const RkgCountedPtr<RkBrepData>& data);
    RkOldSurface(const RkOldSurface& other) = default;
    ~RkOldSurface() override;

    // 1000053, then the pure B-rep chain.
    RKG_KIND(RkOldPureBrep);
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;

    // Own format: the surface classes write their type id and this content,
    // the pure B-rep content, then from 5272 the face kinds when the data is
    // copied from its swap file. The read rebuilds the face list from the
    // kinds, else from the data.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeContent(RkSerialization& stream);

    // Slot 44, the count ignored: nothing without data; else one face per
    // face of the data, classified by its surface: void when no usable
    // surface, plain when not on a plane, untrimmed planar for a loop-less
    // face on a planar plane, trimmed planar otherwise.
    void RebuildFaces(std::uint32_t count) override;
    // One face per untrimmed flag, of the class the pair gives (both set an
    // untrimmed planar face, planar only a trimmed planar face, untrimmed
    // only a void face, neither a plain face): 0. A planar list shorter than
    // the untrimmed one changes nothing and answers 1.
    std::uint32_t SetFaceKinds(const RkgArray<std::uint8_t>& untrimmed, const RkgArray<std::uint8_t>& planar);
    // True without pure face (planar 0); else the first face's answer, its
    // planar flag through the pointer (when given).
    bool IsUntrimmed(std::uint8_t* planar) const;
};

class PALVEX_API RkOldTrimmedSurface : public RkOldSurface {
public:
    RkOldTrimmedSurface() noexcept = default;
    explicit RkOldTrimmedSurface(const RkgCountedPtr<RkBrepData>& data) : RkOldSurface(data) {}
    RkOldTrimmedSurface(const RkOldTrimmedSurface& other) = default;
    ~RkOldTrimmedSurface() override;

    // 1000058, then the surface chain.
    RKG_KIND(RkOldSurface);
    // A deep copy; a new surface sharing the data (ShareBrepData).
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;
    // 1000058 and the surface content.
    void Serialize(RkSerialization& stream) override;
};

class PALVEX_API RkOldUntrimmedSurface : public RkOldSurface {
public:
    RkOldUntrimmedSurface() noexcept = default;
    explicit RkOldUntrimmedSurface(const RkgCountedPtr<RkBrepData>& data) : RkOldSurface(data) {}
    // One untrimmed face on the surface in a new context (behaviour 0 for a
    // B-spline surface, else 8), classified. A surface the topology cannot
    // be built on raises RkStrongAssertFailed.
    explicit RkOldUntrimmedSurface(const RkgCountedPtr<RkgSurface>& surface);
    RkOldUntrimmedSurface(const RkOldUntrimmedSurface& other) = default;
    ~RkOldUntrimmedSurface() override;

    // 1000057, then the surface chain.
    RKG_KIND(RkOldSurface);
    // A deep copy; a new surface sharing the data (ShareBrepData).
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;
    // 1000057 and the surface content.
    void Serialize(RkSerialization& stream) override;
};

// An empty legacy plane (no B-rep data); its identity is its base's. Its
// copies stay legacy planes, so that they are written as planes too.
class PALVEX_API RkOldPlane : public RkOldUntrimmedSurface {
public:
    RkOldPlane() noexcept = default;
    RkOldPlane(const RkOldPlane& other) = default;
    ~RkOldPlane() override;

    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;
    // Prepares nothing (its data is written in line); writes 1000055 and
    // the surface content, which reads back as a legacy plane or, through
    // the native factory, as a plane item.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
};
