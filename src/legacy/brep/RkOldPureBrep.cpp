/*
 * Ties B-rep data to a list of light face objects that refer to it by index. Setting data through
 * SetBrepData also makes this item the data's owner, and that claim is given up when the data is
 * replaced or the item destroyed. The face list can be rebuilt from the data as plain faces, or
 * made from flags that give each face its nature. Tolerances pass through the data's scale on the
 * way in and out.
 */
#include "legacy/brep/RkOldPureBrep.h"

#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "topology/RkBrepData.h"

namespace {

constexpr std::uint32_t kPureBrepPRCType = 232;
constexpr std::uint32_t kNoData = 200;
constexpr std::uint32_t kAllFaces = 0xFFFFFFFFu;

}  // namespace

RkOldPureBrep::RkOldPureBrep() noexcept = default;

RkOldPureBrep::RkOldPureBrep(const RkgCountedPtr<RkBrepData>& data) {
    SetBrepData(data);
    if (brepData) {
        RebuildFaces(kAllFaces);
    }
}

// The copy gets its own topology, then faces of the same natures. If the topology cannot be
// copied, the item is left without data and faces, and no error is reported.
RkOldPureBrep::RkOldPureBrep(const RkOldPureBrep& other) : RkRepresentationItem(other) {
    if (!other.brepData) {
        return;
    }
    RkBrepData* copy = nullptr;
    if (other.brepData->CopyTopology(copy) == 0 && copy != nullptr) {
        SetBrepData(RkgCountedPtr<RkBrepData>(copy));
    }
    if (!brepData) {
        return;
    }
    if (other.pureFaces.size == 0) {
        RebuildFaces(kAllFaces);
        return;
    }
    TakeFaceNatures(other);
}

void RkOldPureBrep::TakeFaceNatures(const RkOldPureBrep& source) {
    if (source.pureFaces.size == 0) {
        return;
    }
    RkgArray<std::uint8_t> untrimmed;
    RkgArray<std::uint8_t> planar;
    for (std::uint32_t i = 0; i < source.pureFaces.size; ++i) {
        const RkPureFace* const face = source.pureFaces[static_cast<std::int32_t>(i)].GetPointer();
        std::uint8_t isPlanar = 0;
        // A null face gives 0 and 0 and so becomes a plain face, which keeps the later faces at
        // their indices.
        untrimmed.Append(face != nullptr && face->IsUntrimmed(&isPlanar) ? 1 : 0);
        planar.Append(isPlanar != 0 ? 1 : 0);
    }
    SetPureFaces(untrimmed, planar);
}

RkOldPureBrep::~RkOldPureBrep() { LetGoOfBrepData(); }

void RkOldPureBrep::LetGoOfBrepData() noexcept {
    // The data may be shared and belong to another item by now; clearing the owner without this
    // test would cut that item's link.
    if (brepData && brepData->GetOwner() == this) {
        brepData->SetOwner(nullptr);
    }
}

void RkOldPureBrep::SetBrepData(const RkgCountedPtr<RkBrepData>& data) {
    if (data == brepData) {
        return;
    }
    // Must come before the assignment, while brepData still refers to the old data.
    LetGoOfBrepData();
    brepData = data;
    if (brepData) {
        brepData->SetOwner(this);
    }
}

RKG_DEFINE_KIND(RkOldPureBrep, kRkOldPureBrepType)

std::uint32_t RkOldPureBrep::GetTessellation(RkGraphicParameters& parameters) {
    if (!brepData) {
        return RkRepresentationItem::GetTessellation(parameters);
    }
    // The model takes the data for the call only: it goes back to this item
    // whichever way the tessellation ends.
    struct OwnerBack {
        RkOldPureBrep& item;
        RkgCountedPtr<RkBrepModel> model;
        ~OwnerBack() {
            // The model goes first, so that whatever it does to the data's owner as it ends is
            // overwritten by the line that follows.
            model.Release();
            if (item.brepData) {
                item.brepData->SetOwner(&item);
            }
        }
    } scope{*this, RkgCountedPtr<RkBrepModel>(new RkBrepModel)};
    scope.model->SetBrepData(brepData);
    return scope.model->GetTessellation(parameters);
}

std::uint32_t RkOldPureBrep::GetPRCType() const { return kPureBrepPRCType; }

std::uint32_t RkOldPureBrep::SetBaseTessData(RkBaseTessData* tessellation) {
    return palvex::detail::OfferBaseTessData(baseTessellation, tessellation, kRk3DTessDataType, true);
}

std::uint32_t RkOldPureBrep::RemoveBaseTessData() {
    return palvex::detail::ReleaseBaseTessData(baseTessellation, true);
}

RkBaseTessData* RkOldPureBrep::BaseTessData() const { return baseTessellation.GetPointer(); }

double RkOldPureBrep::CurrentScale() const { return brepData ? brepData->GetScale() : 1.0; }

std::uint32_t RkOldPureBrep::SetScale(const double* scale) {
    if (!brepData || scale == nullptr) {
        return kNoData;
    }
    return static_cast<std::uint32_t>(brepData->SetScale(*scale));
}

// The data stores its tolerance unscaled: 0.001 at scale 10 is answered as 0.01, and SetTolerance
// divides by the same scale to store it back.
double RkOldPureBrep::GetTolerance() const { return brepData ? brepData->GetTolerance() * CurrentScale() : 0.0; }

std::uint32_t RkOldPureBrep::SetTolerance(double tolerance) {
    // A state the data model allows: refused, never a raise.
    if (!brepData) {
        return kNoData;
    }
    return static_cast<std::uint32_t>(brepData->SetTolerance(tolerance / CurrentScale()));
}

std::uint32_t RkOldPureBrep::ShareBrepData(const RkOldPureBrep& source) {
    (void)CopyItemSettings(*this, source);
    // Unlike SetBrepData, this does not claim the data: its owner stays whoever it was, and both
    // items hold the same data.
    if (brepData.GetPointer() != source.brepData.GetPointer()) {
        LetGoOfBrepData();
        brepData = source.brepData;
    }
    if (brepData) {
        RebuildFaces(kAllFaces);
    }
    return 0;
}

std::uint32_t RkOldPureBrep::DataFaceCount() const { return brepData ? brepData->FaceCount() : 0; }

RkgArray<RkgCountedPtr<RkPureFace>>* RkOldPureBrep::Faces() { return &pureFaces; }

RkgCountedPtr<RkPureFace> RkOldPureBrep::GetFace(std::int32_t index) {
    // An empty list is taken as not built yet. Without data it stays empty, and any index then
    // gives a null pointer.
    if (pureFaces.size == 0) {
        RebuildFaces(kAllFaces);
    }
    if (index >= 0 && static_cast<std::uint32_t>(index) < pureFaces.size) {
        return pureFaces[index];
    }
    return RkgCountedPtr<RkPureFace>();
}

RkgCountedPtr<RkPureFace> RkOldPureBrep::GetFace(std::int32_t index) const {
    // The rebuild on demand changes the cache only.
    return const_cast<RkOldPureBrep*>(this)->GetFace(index);
}

// Does not build the list as GetFace does: while it is empty, the count comes from the stored
// tessellation, or is 0 without one.
std::uint32_t RkOldPureBrep::FaceCount() const {
    if (pureFaces.size != 0) {
        return pureFaces.size;
    }
    return GetStoredTessellation() ? GetStoredTessellation()->GetFaceCount() : 0;
}

void RkOldPureBrep::RebuildFaces(std::uint32_t count) {
    if (!brepData) {
        return;
    }
    const std::uint32_t n = count == kAllFaces ? DataFaceCount() : count;
    pureFaces.Clear();
    pureFaces.Reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        // Each face points back to this item, so lists cannot be shared between items; a copy has
        // to make its own faces.
        pureFaces.Append(RkgCountedPtr<RkPureFace>(new RkPureFace(this, i)));
    }
}

void RkOldPureBrep::SetPureFaces(const RkgArray<std::uint8_t>& untrimmed, const RkgArray<std::uint8_t>& planar) {
    pureFaces.Clear();
    // Both flags are needed for a face, so the shorter array decides: 5 and 3 entries make 3
    // faces.
    const std::uint32_t n = untrimmed.size < planar.size ? untrimmed.size : planar.size;
    pureFaces.Reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const auto at = static_cast<std::int32_t>(i);
        pureFaces.Append(RkgCountedPtr<RkPureFace>(
            palvex::detail::MakePureFace(untrimmed[at] != 0, planar[at] != 0, this, i)));
    }
}

RkOldBrep::~RkOldBrep() = default;

RKG_DEFINE_KIND(RkOldBrep, kRkOldBrepType)

RKG_DEFINE_CLONE(RkOldBrep, RkRepresentationItem)

RkRepresentationItem* RkOldBrep::ShallowCopy() const {
    auto* const copy = new RkOldBrep;
    (void)copy->ShareBrepData(*this);
    // The caller owns the copy, which shares the B-rep data with this item instead of duplicating
    // it.
    return copy;
}
