/*
 * Gives each face of a legacy surface its nature and keeps that nature through copies. The face
 * list held by the pure B-rep base is filled from the B-rep data by RebuildFaces, from flag pairs
 * by SetFaceKinds, or from another surface by TakeFaceNatures in the shallow copies. IsUntrimmed
 * then reads the list without going back to the data. Data has to be set before a rebuild, which
 * otherwise leaves the list as it was.
 */
#include "legacy/brep/RkOldSurface.h"

#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"

namespace {

constexpr std::uint8_t kBSplineSurfaceBehaviour = 0;
constexpr std::uint8_t kOtherSurfaceBehaviour = 8;

// A null face gives a null surface, so the usability test must turn null away before the later
// tests dereference both.
RkPureFace* ClassifiedFace(const RkFace* face, RkOldPureBrep* owner, std::uint32_t index) {
    const RkgSurface* const surface = face != nullptr ? face->Surface().GetPointer() : nullptr;
    if (!RkBrepModel::IsUsableSurface(surface)) {
        return new RkPureVoidFace(owner, index);
    }
    if (surface->GetType() != RkgTypePlane) {
        return new RkPureFace(owner, index);
    }
    // Plane type alone is not enough for untrimmed: a plane with one loop, or a loop-less one that
    // fails IsPlanar, falls through to trimmed planar.
    if (face->Loops().size == 0 && surface->IsPlanar()) {
        return new RkPureUntrimmedPlanarFace(owner, index);
    }
    return new RkPureTrimmedPlanarFace(owner, index);
}

}  // namespace

// While the base constructor runs, virtual calls do not reach this class's override, so the
// classified list has to be built here.
RkOldSurface::RkOldSurface(const RkgCountedPtr<RkBrepData>& data) : RkOldPureBrep(data) {
    RebuildFaces(0xFFFFFFFFu);
}

RkOldSurface::~RkOldSurface() = default;

RKG_DEFINE_KIND(RkOldSurface, kRkOldSurfaceType)

RKG_DEFINE_CLONE(RkOldSurface, RkRepresentationItem)

RkRepresentationItem* RkOldSurface::ShallowCopy() const {
    auto* const copy = new RkOldSurface;
    (void)copy->ShareBrepData(*this);
    // Must follow ShareBrepData, whose rebuild would otherwise replace the natures taken from the
    // source.
    copy->TakeFaceNatures(*this);
    return copy;
}

void RkOldSurface::RebuildFaces(std::uint32_t /*count*/) {
    RkBrepData* const data = GetBrepData();
    if (data == nullptr) {
        return;
    }
    RkgArray<RkgCountedPtr<RkPureFace>>& faces = *Faces();
    faces.Clear();
    RkgArray<RkFace*> dataFaces;
    (void)static_cast<const RkBrepData*>(data)->GetFaces(dataFaces, nullptr);
    faces.Reserve(dataFaces.size);
    for (std::uint32_t i = 0; i < dataFaces.size; ++i) {
        // The list position and the face index are both i, so entry 2 speaks for face 2 of the
        // data.
        faces.Append(RkgCountedPtr<RkPureFace>(ClassifiedFace(dataFaces.data[i], this, i)));
    }
}

std::uint32_t RkOldSurface::SetFaceKinds(const RkgArray<std::uint8_t>& untrimmed,
                                         const RkgArray<std::uint8_t>& planar) {
    // Extra planar flags are accepted, missing ones are not: 2 untrimmed flags with 1 planar flag
    // answer 1 and keep the old list.
    if (planar.size < untrimmed.size) {
        return 1;
    }
    SetPureFaces(untrimmed, planar);
    return 0;
}

bool RkOldSurface::IsUntrimmed(std::uint8_t* planar) const {
    const RkPureFace* const first = FaceList().size != 0 ? FaceList().data[0].GetPointer() : nullptr;
    if (first == nullptr) {
        if (planar != nullptr) {
            *planar = 0;
        }
        return true;
    }
    return first->IsUntrimmed(planar);
}

RkOldTrimmedSurface::~RkOldTrimmedSurface() = default;

RKG_DEFINE_KIND(RkOldTrimmedSurface, kRkOldTrimmedSurfaceType)

RKG_DEFINE_CLONE(RkOldTrimmedSurface, RkRepresentationItem)

RkRepresentationItem* RkOldTrimmedSurface::ShallowCopy() const {
    auto* const copy = new RkOldTrimmedSurface;
    (void)copy->ShareBrepData(*this);
    copy->TakeFaceNatures(*this);
    return copy;
}

RkOldUntrimmedSurface::~RkOldUntrimmedSurface() = default;

RKG_DEFINE_KIND(RkOldUntrimmedSurface, kRkOldUntrimmedSurfaceType)

RKG_DEFINE_CLONE(RkOldUntrimmedSurface, RkRepresentationItem)

RkRepresentationItem* RkOldUntrimmedSurface::ShallowCopy() const {
    auto* const copy = new RkOldUntrimmedSurface;
    (void)copy->ShareBrepData(*this);
    copy->TakeFaceNatures(*this);
    return copy;
}

RkOldUntrimmedSurface::RkOldUntrimmedSurface(const RkgCountedPtr<RkgSurface>& surface) {
    RkgSurface* const on = surface.GetPointer();
    const std::uint8_t behaviour =
        on != nullptr && on->GetType() == RkgTypeBSplineSurface ? kBSplineSurfaceBehaviour : kOtherSurfaceBehaviour;
    RkBrepData* made = nullptr;
    // The null test comes first, so the topology is never asked to build on a null surface.
    if (on == nullptr || RkBrepData::CreateFromSurface(on, nullptr, behaviour, made) != 0 || made == nullptr) {
        RaiseStrongAssert();
    }
    SetBrepData(RkgCountedPtr<RkBrepData>(made));
    // SetBrepData leaves the face list alone, so without this call the new surface would have data
    // but no faces.
    RebuildFaces(0xFFFFFFFFu);
}

RkOldPlane::~RkOldPlane() = default;

RKG_DEFINE_CLONE(RkOldPlane, RkRepresentationItem)

RkRepresentationItem* RkOldPlane::ShallowCopy() const {
    auto* const copy = new RkOldPlane;
    (void)copy->ShareBrepData(*this);
    copy->TakeFaceNatures(*this);
    return copy;
}
