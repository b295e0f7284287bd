#include "geometry/RkBrepModel.h"

#include "base/RkTypeIds.h"
#include "topology/RkBrepData.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "plugins/writers/WriterEntryTable.h"

namespace {

constexpr std::uint32_t kBrepModelPRCType = 232;
constexpr std::uint32_t kNotBuilt = 0xFFFFFFFF;

constexpr std::uint32_t kManifoldSolidSource = 1000026;
constexpr std::uint32_t kShellModelSource = 1000028;
constexpr std::uint32_t kPlaneSource = 1000055;
constexpr std::uint32_t kUntrimmedSurfaceSource = 1000057;
constexpr std::uint32_t kTrimmedSurfaceSource = 1000058;

// The shape class a source type names, or -1 when it names none.
std::int32_t KindOfSource(std::uint32_t sourceType) {
    switch (sourceType) {
        case kManifoldSolidSource:
            return RkBrepModel::kSolidKind;
        case kShellModelSource:
            return RkBrepModel::kShellKind;
        case kPlaneSource:
        case kUntrimmedSurfaceSource:
            return RkBrepModel::kUntrimmedSurfaceKind;
        case kTrimmedSurfaceSource:
            return RkBrepModel::kTrimmedSurfaceKind;
        default:
            return RkBrepModel::kUnknownKind;
    }
}

// The first connex decides, through its first shell only.
bool IsClosedSolid(const RkBrepData& data) {
    const RkBrepData::ConnexList& connexes = data.Connexes();
    if (connexes.size == 0) {
        return false;
    }
    const RkConnex& first = palvex::detail::NonNull(connexes[0].Get());
    return first.Shells().size != 0 && first.Shells()[0].Get()->IsClosed();
}

}  // namespace

RkBrepModel::RkBrepModel() noexcept = default;

RkBrepModel::RkBrepModel(const RkBrepModel& other)
    : RkRepresentationItem(other), brepData(other.brepData), sourceType(other.sourceType) {}

RkBrepModel::~RkBrepModel() = default;

std::uint32_t RkBrepModel::GetType() const { return kRkBrepModelType; }

bool RkBrepModel::IsOfType(std::uint32_t type) const {
    return type == kRkBrepModelType || RkRepresentationItem::IsOfType(type);
}

std::uint32_t RkBrepModel::GetPRCType() const { return kBrepModelPRCType; }

std::uint32_t RkBrepModel::GetBrepModels(RkgArray<RkBrepModel*>& models) {
    models.Clear();
    models.Append(this);
    return 0;
}

bool RkBrepModel::IsEmpty() const { return !brepData || brepData->Connexes().size == 0; }

RkRepresentationItem* RkBrepModel::Clone() const { return new RkBrepModel(*this); }

RkRepresentationItem* RkBrepModel::ShallowCopy() const { return new RkBrepModel(*this); }

std::uint32_t RkBrepModel::SetBaseTessData(RkBaseTessData* tessellation) {
    return palvex::detail::OfferBaseTessData(baseTessellation, tessellation, kRk3DTessDataType,
                                             static_cast<bool>(GetStoredTessellation()));
}

std::uint32_t RkBrepModel::RemoveBaseTessData() {
    return palvex::detail::ReleaseBaseTessData(baseTessellation, static_cast<bool>(GetStoredTessellation()));
}

RkBaseTessData* RkBrepModel::BaseTessData() const { return baseTessellation.GetPointer(); }

std::uint32_t RkBrepModel::SetBrepData(const RkgCountedPtr<RkBrepData>& data) {
    brepData = data;
    if (brepData) {
        brepData->SetOwner(this);
    }
    return 0;
}

RkgCountedPtr<RkBrepData>* RkBrepModel::BrepData() { return &brepData; }

RkBrepData* RkBrepModel::GetBrepData() const { return brepData.GetPointer(); }

std::int32_t RkBrepModel::GetModelKind(RkgCountedPtr<RkBrepData>* data, std::uint32_t sourceType) {
    const std::int32_t named = KindOfSource(sourceType);
    if (named != kUnknownKind) {
        return named;
    }
    if (data == nullptr || !*data) {
        return kUnknownKind;
    }
    RkBrepData& brep = *data->Get();
    if (IsClosedSolid(brep)) {
        return kSolidKind;
    }
    RkBrepData::FaceList faces;
    brep.GetFaces(faces, nullptr);
    if (faces.size >= 2) {
        return kShellKind;
    }
    if (faces.size == 1) {
        return faces[0].Get()->Loops().size != 0 ? kTrimmedSurfaceKind : kUntrimmedSurfaceKind;
    }
    return kUnknownKind;
}

bool RkBrepModel::IsSolid() { return GetModelKind(&brepData, sourceType) == kSolidKind; }

bool RkBrepModel::IsShell() { return GetModelKind(&brepData, sourceType) == kShellKind; }

bool RkBrepModel::IsSurface() {
    const std::int32_t kind = GetModelKind(&brepData, sourceType);
    return kind == kUntrimmedSurfaceKind || kind == kTrimmedSurfaceKind;
}

bool RkBrepModel::IsTrimmedSurface() { return GetModelKind(&brepData, sourceType) == kTrimmedSurfaceKind; }

std::uint32_t RkBrepModel::CreateConverted(const RkBrepConversionOptions& /*options*/, RkBrepModel*& converted) const {
    converted = nullptr;
    return kNotBuilt;
}

std::uint32_t RkBrepModel::Write(void* argument) { return CallWriterEntry(kRkBrepModelWriter, this, argument); }
