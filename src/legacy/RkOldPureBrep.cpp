/*
 * Ties a legacy B-rep item to its counted B-rep data by a two-way link: the item holds the data,
 * and the data points back to the item as its owner. SetBrepData makes that link, and
 * LetGoOfBrepData undoes it on replacement and destruction. The face list is filled separately:
 * SetPureFaces builds it from two flag arrays, fed by the copy constructor with the source's kinds
 * or by RebuildFaces. Setting new data leaves the list as it was.
 */
#include "legacy/RkOldPureBrep.h"

#include "base/RkTypeIds.h"
#include "topology/RkBrepData.h"

namespace {

constexpr std::uint32_t kPureBrepPRCType = 232;

}  // namespace

RkOldPureBrep::RkOldPureBrep() noexcept = default;

RkOldPureBrep::RkOldPureBrep(const RkgCountedPtr<RkBrepData>& data) { SetBrepData(data); }

RkOldPureBrep::RkOldPureBrep(const RkOldPureBrep& other) : RkRepresentationItem(other) {
    // A source without data gives a copy with no faces, even if the source lists some.
    if (!other.brepData) {
        return;
    }
    RkBrepData* copy = nullptr;
    // When the topology copy fails the item stays without data, yet the face kinds below are still
    // carried over.
    if (other.brepData->CopyTopology(copy) == 0 && copy != nullptr) {
        SetBrepData(RkgCountedPtr<RkBrepData>(copy));
    }
    RkgArray<std::uint8_t> untrimmed;
    RkgArray<std::uint8_t> planar;
    for (std::uint32_t i = 0; i < other.pureFaces.size; ++i) {
        bool isPlanar = false;
        untrimmed.Append(other.pureFaces[static_cast<std::int32_t>(i)]->GetKind(&isPlanar) ? 1 : 0);
        planar.Append(isPlanar ? 1 : 0);
    }
    SetPureFaces(untrimmed, planar);
}

RkOldPureBrep::~RkOldPureBrep() { LetGoOfBrepData(); }

void RkOldPureBrep::LetGoOfBrepData() noexcept {
    // The data may have been given to another item since; clearing the owner then would cut that
    // item's link.
    if (brepData && brepData->GetOwner() == this) {
        brepData->SetOwner(nullptr);
    }
}

void RkOldPureBrep::SetBrepData(const RkgCountedPtr<RkBrepData>& data) {
    if (data == brepData) {
        return;
    }
    // Must come before the assignment, while brepData still points to the old data.
    LetGoOfBrepData();
    brepData = data;
    if (brepData) {
        brepData->SetOwner(this);
    }
}

std::uint32_t RkOldPureBrep::GetType() const { return kRkOldPureBrepType; }

bool RkOldPureBrep::IsOfType(std::uint32_t type) const {
    return type == kRkOldPureBrepType || RkRepresentationItem::IsOfType(type);
}

std::uint32_t RkOldPureBrep::GetPRCType() const { return kPureBrepPRCType; }

std::uint32_t RkOldPureBrep::SetBaseTessData(RkBaseTessData* tessellation) {
    return palvex::detail::OfferBaseTessData(baseTessellation, tessellation, kRk3DTessDataType, true);
}

std::uint32_t RkOldPureBrep::RemoveBaseTessData() {
    return palvex::detail::ReleaseBaseTessData(baseTessellation, true);
}

RkBaseTessData* RkOldPureBrep::BaseTessData() const { return baseTessellation.GetPointer(); }

double RkOldPureBrep::Scale() const { return brepData ? brepData->GetScale() : 1.0; }

std::uint32_t RkOldPureBrep::DataFaceCount() const { return brepData ? brepData->FaceCount() : 0; }

std::int32_t RkOldPureBrep::RebuildFaces(std::int32_t count) {
    // Without data the present face list stays as it is, and the result is 0 as well.
    if (!brepData) {
        return 0;
    }
    const std::uint32_t n = count == -1 ? DataFaceCount() : static_cast<std::uint32_t>(count);
    const RkgArray<std::uint8_t> none(n);
    SetPureFaces(none, none);
    return 0;
}

void RkOldPureBrep::SetPureFaces(const RkgArray<std::uint8_t>& untrimmed, const RkgArray<std::uint8_t>& planar) {
    pureFaces.Clear();
    // The shorter array decides: 5 and 3 flags give 3 faces, numbered 0 to 2.
    const std::uint32_t n = untrimmed.size < planar.size ? untrimmed.size : planar.size;
    pureFaces.Reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const auto at = static_cast<std::int32_t>(i);
        pureFaces.Append(RkgCountedPtr<RkPureFace>(
            palvex::detail::MakePureFace(untrimmed[at] != 0, planar[at] != 0, this, i)));
    }
}

RkPureFace* RkOldPureBrep::PureFaceAt(std::uint32_t index) const noexcept {
    return index < pureFaces.size ? pureFaces[static_cast<std::int32_t>(index)].GetPointer() : nullptr;
}

RkOldBrep::~RkOldBrep() = default;

std::uint32_t RkOldBrep::GetType() const { return kRkOldBrepType; }

bool RkOldBrep::IsOfType(std::uint32_t type) const {
    return type == kRkOldBrepType || RkOldPureBrep::IsOfType(type);
}

RkRepresentationItem* RkOldBrep::Clone() const { return new RkOldBrep(*this); }

RkRepresentationItem* RkOldBrep::ShallowCopy() const { return new RkOldBrep(*this); }

std::uint32_t RkOldBrep::FaceCount() const {
    // Data with no faces answers 0; the tessellation is asked when there is no data at all.
    if (GetBrepData() != nullptr) {
        return GetBrepData()->FaceCount();
    }
    return GetStoredTessellation() ? GetStoredTessellation()->GetFaceCount() : 0;
}
