/*
 * Adds surface kinds on top of the pure B-rep item, which keeps the data and the face list.
 * SetFaceKinds replaces that list from caller flags, and FirstFaceTest reads the kind of its first
 * face back. Type tests climb from the trimmed or untrimmed class through the surface to the pure
 * B-rep.
 */
#include "legacy/RkOldSurface.h"

#include "base/RkTypeIds.h"

RkOldSurface::~RkOldSurface() = default;

std::uint32_t RkOldSurface::GetType() const { return kRkOldSurfaceType; }

bool RkOldSurface::IsOfType(std::uint32_t type) const {
    return type == kRkOldSurfaceType || RkOldPureBrep::IsOfType(type);
}

RkRepresentationItem* RkOldSurface::Clone() const { return new RkOldSurface(*this); }

RkRepresentationItem* RkOldSurface::ShallowCopy() const { return new RkOldSurface(*this); }

std::int32_t RkOldSurface::RebuildFaces(std::int32_t count) { return RkOldPureBrep::RebuildFaces(count); }

std::uint32_t RkOldSurface::SetFaceKinds(const RkgArray<std::uint8_t>& untrimmed,
                                         const RkgArray<std::uint8_t>& planar) {
    // Checked here because SetPureFaces would quietly cut to the shorter array: with 3 and 2 flags
    // the result is 1 and the old list stays.
    if (untrimmed.size != planar.size) {
        return 1;
    }
    SetPureFaces(untrimmed, planar);
    return 0;
}

bool RkOldSurface::FirstFaceTest(std::uint8_t* flag) const {
    const RkPureFace* const first = PureFaceAt(0);
    // An empty list counts as untrimmed and not planar: true is returned and the flag, if given,
    // is set to 0.
    if (first == nullptr) {
        if (flag != nullptr) {
            *flag = 0;
        }
        return true;
    }
    bool planar = false;
    const bool untrimmed = first->GetKind(&planar);
    if (flag != nullptr) {
        *flag = planar ? 1 : 0;
    }
    // Faces after the first are not looked at, so a mixed list is judged by face 0.
    return untrimmed;
}

RkOldTrimmedSurface::~RkOldTrimmedSurface() = default;

std::uint32_t RkOldTrimmedSurface::GetType() const { return kRkOldTrimmedSurfaceType; }

bool RkOldTrimmedSurface::IsOfType(std::uint32_t type) const {
    return type == kRkOldTrimmedSurfaceType || RkOldSurface::IsOfType(type);
}

RkRepresentationItem* RkOldTrimmedSurface::Clone() const { return new RkOldTrimmedSurface(*this); }

RkRepresentationItem* RkOldTrimmedSurface::ShallowCopy() const { return new RkOldTrimmedSurface(*this); }

RkOldUntrimmedSurface::~RkOldUntrimmedSurface() = default;

std::uint32_t RkOldUntrimmedSurface::GetType() const { return kRkOldUntrimmedSurfaceType; }

bool RkOldUntrimmedSurface::IsOfType(std::uint32_t type) const {
    return type == kRkOldUntrimmedSurfaceType || RkOldSurface::IsOfType(type);
}

RkRepresentationItem* RkOldUntrimmedSurface::Clone() const { return new RkOldUntrimmedSurface(*this); }

RkRepresentationItem* RkOldUntrimmedSurface::ShallowCopy() const { return new RkOldUntrimmedSurface(*this); }

RkOldPlane::~RkOldPlane() = default;

// Each class needs its own override, since an inherited one would build an object of the parent
// class.
RkRepresentationItem* RkOldPlane::Clone() const { return new RkOldPlane(*this); }

RkRepresentationItem* RkOldPlane::ShallowCopy() const { return new RkOldPlane(*this); }
