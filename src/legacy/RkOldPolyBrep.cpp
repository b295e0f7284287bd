/*
 * Answers counts, boxes and conversions for a faceted item from up to three sources: poly data,
 * the stored tessellation kept in the item part, and a base tessellation. Each query has its own
 * order of preference among them, so replacing one source can change one answer and leave another
 * as it was. Conversion to a B-rep reads the stored tessellation alone.
 */
#include "legacy/RkOldPolyBrep.h"

#include "base/RkTypeIds.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkPolyBrepModel.h"
#include "legacy/brep/RkOldPureBrep.h"
#include "topology/RkBrepData.h"

namespace {

constexpr std::uint32_t kNotSupported = 0xFFFFFFFF;
constexpr std::uint32_t kPolyBrepPRCType = 237;
// The stored surface tessellation kinds: any, raw and calculated.
constexpr std::uint32_t kStoredSurfaceKind = 1000215;
constexpr std::uint32_t kRawSurfaceKind = 1000217;
constexpr std::uint32_t kCalculatedSurfaceKind = 1000218;

// Minimum corner first, then maximum: a box from (0,0,0) to (2,3,4) gives 0, 0, 0, 2, 3, 4.
void CopyBox(const Box3& box, double out[6]) {
    const double corners[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    for (int i = 0; i < 6; ++i) {
        out[i] = corners[i];
    }
}

}  // namespace

RkOldPolyBrep::RkOldPolyBrep(RkAnyTessData* storedTessellation, RkPolyBrepData* data) : polyData(data) {
    SetStoredTessellation(storedTessellation);
}

// The base is default-constructed on purpose, so none of the source's item settings come along. If
// Duplicate answers nonzero, the copy simply has no stored tessellation; no error reaches the
// caller.
RkOldPolyBrep::RkOldPolyBrep(const RkOldPolyBrep& other) : RkRepresentationItem() {
    if (other.polyData) {
        other.polyData->CopyTopology(polyData);
    }
    const RkgCountedPtr<RkAnyTessData>& stored = other.GetStoredTessellation();
    if (stored && (stored->IsOfType(kCalculatedSurfaceKind) || stored->IsOfType(kRawSurfaceKind))) {
        RkgCountedPtr<RkAnyTessData> copy;
        if (stored->Duplicate(copy) == 0) {
            SetStoredTessellation(copy.GetPointer());
        }
    }
}

RkOldPolyBrep::~RkOldPolyBrep() = default;

RKG_DEFINE_KIND(RkOldPolyBrep, kRkOldPolyBrepType)

std::uint32_t RkOldPolyBrep::GetPRCType() const { return kPolyBrepPRCType; }

// The first source present decides, even when its count is 0; the later ones are then not asked.
std::uint32_t RkOldPolyBrep::EntityCount() const {
    if (GetStoredTessellation()) {
        return GetStoredTessellation()->GetNumberOfTriangulatedEntries();
    }
    if (baseTessellation) {
        return baseTessellation->GetNumberOfTriangulatedEntries();
    }
    return polyData ? polyData->GetNumberOfEntities() : 0;
}

// Poly data, when present, decide alone: if their box fails, the stored tessellation is not tried.
// The caller's box is written only on success.
std::uint32_t RkOldPolyBrep::ComputeBoundingBox(double box[6], std::uint8_t /*flag*/) {
    Box3 computed;
    if (polyData) {
        if (polyData->ComputeBoundingBox(computed) != 0) {
            return kNotSupported;
        }
    } else if (!GetStoredTessellation() || GetStoredTessellation()->EvaluateBox(&computed, nullptr) != 0) {
        return kNotSupported;
    }
    CopyBox(computed, box);
    return 0;
}

bool RkOldPolyBrep::IsEmpty() const { return true; }

RKG_DEFINE_CLONE(RkOldPolyBrep, RkRepresentationItem)

RkRepresentationItem* RkOldPolyBrep::ShallowCopy() const { return new RkOldPolyBrep(*this); }

std::uint32_t RkOldPolyBrep::ComputeGraphics(RkGraphicsRequest& request) {
    return palvex::detail::MakeDisplayTessellation(*this, request);
}

std::uint32_t RkOldPolyBrep::SetBaseTessData(RkBaseTessData* tessellation) {
    return palvex::detail::OfferBaseTessData(baseTessellation, tessellation, kRk3DTessDataType, true);
}

std::uint32_t RkOldPolyBrep::RemoveBaseTessData() {
    return palvex::detail::ReleaseBaseTessData(baseTessellation, true);
}

RkBaseTessData* RkOldPolyBrep::BaseTessData() const { return baseTessellation.GetPointer(); }

std::uint32_t RkOldPolyBrep::Scale(double /*factor*/) { return kNotSupported; }

std::uint32_t RkOldPolyBrep::GetPolyBrepModels(RkgArray<RkOldPolyBrep*>& items) {
    items.Clear();
    items.Reserve(1);
    items.Append(this);
    return 0;
}

std::uint32_t RkOldPolyBrep::ConvertToBrep(RkOldBrep*& out) {
    // Cleared first and set only at the end, so every failing return leaves null here.
    out = nullptr;
    const RkgCountedPtr<RkAnyTessData>& stored = GetStoredTessellation();
    if (!stored || !stored->IsOfType(kStoredSurfaceKind)) {
        return kNotSupported;
    }
    RkgCountedPtr<RkBrepData> data;
    const std::uint32_t converted = stored->ConvertToBrepData(data);
    if (converted != 0) {
        return converted;
    }
    if (!data) {
        return kNotSupported;
    }
    // The counted pointer destroys the new B-rep if the placement below fails.
    RkgCountedPtr<RkOldBrep> brep(new RkOldBrep(data));
    if (const RkCoordinateSystem* system = GetCoordinateSystem()) {
        const RkgCountedPtr<RkTransformation3d> placement(system->GetTransformation());
        // A coordinate system without a transformation counts as status 0 and leaves the geometry
        // unmoved.
        const std::uint32_t placed = placement ? brep->Transform(*placement) : 0;
        if (placed != 0) {
            return placed;
        }
    }
    // The record carries the name.
    if (const RkSpecificBaseData* record = GetSpecificBaseData()) {
        brep->SetSpecificBaseData(new RkSpecificBaseData(*record));
    }
    // Detach gives up the pointer without destroying the B-rep, which the caller must then take
    // over.
    out = brep.Detach();
    return 0;
}
