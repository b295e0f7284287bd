/*
 * Moves tessellation arrays between PRC tessellations and the stored form, and answers queries
 * about the arrays held and the flag word. Filling starts in CopyInto, which takes the points
 * through TransferArrays before the surface form adds normals, indices and texture coordinates.
 * ConvertTo goes the other way and lends, copies or moves each array, depending on the request and
 * on whether the storage is mapped. Both directions depend on one ownership rule: mapped or
 * borrowed storage is never taken over or freed by the receiver. MakeTessData wraps ConvertTo
 * around a new target.
 */
#include "tessellation/stored/RkStoredTessData.h"

#include "base/RkTypeIds.h"
#include "base/runtime/RkFileMapMgr.h"
#include "tessellation/RkGraphicsRequest.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/stored/StoredArrayMoves.h"
#include "tessellation/stored/StoredSwapEntry.h"

using palvex::detail::CopyArray;
using palvex::detail::LendArray;
using palvex::detail::MoveArray;
using palvex::detail::MoveOrCopyArray;

namespace {

constexpr std::uint16_t kDefaultSurfaceFlags = 32;

// Storage a PRC tessellation only borrows is copied, never taken over.
bool IsBorrowed(const RkBaseTessData& tessellation) {
    return (tessellation.GetBorrowed() & RkBaseTessData::kBorrowedStorage) != 0;
}

}  // namespace

RkStoredTessData::~RkStoredTessData() {
    // Mapped storage is not the array's to free, so it is detached before the member's own
    // destructor runs.
    if (IsMapped()) {
        (void)coordinates.Detach();
    }
}

std::int32_t RkStoredTessData::RecordFileOffset(std::FILE* file, std::uint32_t* total) {
    return palvex::detail::WriteSwapEntry(*this, file, total, coordinates);
}

std::int32_t RkStoredTessData::AttachOwner(RkgCountedPtr<RkFileMapMgr> manager, std::uint32_t* value) {
    return palvex::detail::MapSwapEntry(*this, manager, value, coordinates);
}

const float* RkStoredTessData::GetCoordinates() const { return coordinates.data; }

// Refuses with -1, before any change, when the object does not own its arrays. Unless the source
// only borrows its storage, its coordinates are moved out of it.
std::int32_t RkStoredTessData::CopyInto(Rk3DTessData& tessellation) {
    if (!OwnsArrays()) {
        return -1;
    }
    SetRecalculateNormalsFlag(tessellation.mustRecalculateNormals != 0);
    return TransferArrays(tessellation) == 0 ? 0 : -1;
}

std::uint32_t RkStoredTessData::TransferArrays(RkBaseTessData& source) {
    if (!OwnsArrays()) {
        return 0xFFFFFFFF;
    }
    MoveOrCopyArray(source.Coordinates(), coordinates, IsBorrowed(source));
    const std::uint8_t flags = source.GetFlags();
    SetCompressedFlag(flags & RkBaseTessData::kCompressed);
    // 0x400 is only ever raised here: a source without has-faces but with 3 faces sets it, while
    // one with a single face leaves the bit as it was. The 0x800 bit below is written either way.
    if ((flags & RkBaseTessData::kHasFaces) == 0 && source.GetFaceCount() > 1) {
        SetFlag0x400(1);
    }
    SetFlag0x800((flags & RkBaseTessData::kHasLoops) == 0 ? 1 : 0);
    return 0;
}

void RkStoredTessData::SetFlagBit(std::uint16_t bit, bool value) noexcept {
    // The operands are promoted to int, hence the cast back. Clearing bit 0x10 in 0x410 gives
    // 0x400, with the other bits kept.
    flagWord = static_cast<std::uint16_t>(value ? (flagWord | bit) : (flagWord & ~bit));
}

RKG_DEFINE_KIND(RkStoredTessData, kRkStoredTessDataType)

std::uint16_t RkStoredTessData::GetFlags() const { return flagWord; }

bool RkStoredTessData::IsCalculated() const { return (flagWord & (kCalculated | kCalculatedEx)) != 0; }

// Gives the same answer as IsCalculated, while out reports the extended bit alone: with just
// kCalculated set, the result is true and out is 0.
bool RkStoredTessData::IsCalculatedEx(std::uint8_t& out) const {
    out = (flagWord & kCalculatedEx) != 0 ? 1 : 0;
    return (flagWord & kCalculated) != 0 || out != 0;
}

bool RkStoredTessData::GetFlag0x400() const { return (flagWord & kFlag0x400) != 0; }

bool RkStoredTessData::MustRecalculateNormals() const { return (flagWord & kRecalculateNormals) != 0; }

std::uint32_t RkStoredTessData::GetNumberOfCoordinates() const { return coordinates.size; }

std::uint32_t RkStoredTessData::DataSize() const { return 4 * coordinates.size; }

void RkStoredTessData::SetRecalculateNormalsFlag(bool value) noexcept { SetFlagBit(kRecalculateNormals, value); }

// Replaces the whole word, calculation bits included; SetFlagBit is the way to change one bit and
// keep the rest.
std::uint16_t RkStoredTessData::SetFlags(std::uint16_t value) noexcept {
    flagWord = value;
    return flagWord;
}

RkStoredSTessData::RkStoredSTessData() noexcept { flagWord = kDefaultSurfaceFlags; }

RkStoredSTessData::~RkStoredSTessData() {
    // Runs before the base destructor, which detaches the coordinates. Texture coordinates are not
    // part of the swap entry, so they are left to their own destructor.
    if (IsMapped()) {
        (void)normals.Detach();
        (void)wireIndices.Detach();
        (void)triangulatedIndices.Detach();
    }
}

std::int32_t RkStoredSTessData::RecordFileOffset(std::FILE* file, std::uint32_t* total) {
    // Names the same four arrays in the same order as AttachOwner; change the two lists together.
    return palvex::detail::WriteSwapEntry(*this, file, total, coordinates, normals, wireIndices, triangulatedIndices);
}

std::int32_t RkStoredSTessData::AttachOwner(RkgCountedPtr<RkFileMapMgr> manager, std::uint32_t* value) {
    return palvex::detail::MapSwapEntry(*this, manager, value, coordinates, normals, wireIndices, triangulatedIndices);
}

// Never null, even without triangles; test the array's size instead.
const RkgArray<std::uint32_t>* RkStoredSTessData::GetTriangulatedIndices() const { return &triangulatedIndices; }

const float* RkStoredSTessData::GetNormals() const { return normals.data; }

const std::uint32_t* RkStoredSTessData::GetFaceWireIndices() const { return wireIndices.data; }

const float* RkStoredSTessData::GetTextureCoordinates() const { return textureCoordinates.data; }

std::uint32_t RkStoredSTessData::GetNumberOfTextureCoordinates() const { return textureCoordinates.size; }

// out is assigned only after a successful conversion, so a failure leaves it as it was and the new
// object is released with made.
std::int32_t RkStoredSTessData::MakeTessData(const RkGraphicsRequest& request, RkgCountedPtr<RkBaseTessData>& out) {
    const RkgCountedPtr<Rk3DTessData> made(new Rk3DTessData);
    if (ConvertTo(request, *made) != 0) {
        return -1;
    }
    out = made.GetPointer();
    return 0;
}

// Sharing lends the points, normals and texture coordinates, so this object must outlive their use
// in out. Without sharing, mapped arrays are copied and owned ones are moved, which leaves this
// object without them.
std::uint32_t RkStoredSTessData::ConvertTo(const RkGraphicsRequest& request, Rk3DTessData& out) {
    const bool share = request.KeepStoredTessellation != 0;
    const bool mapped = IsMapped();
    // The target's earlier points, normals and texture coordinates go: its
    // own are freed, borrowed ones only let go of. A borrowing PRC
    // tessellation lets go of all three unfreed, so all three are lent.
    const bool targetOwns = !IsBorrowed(out);
    // targetOwns has to be read before this rewrites the bit. For a target that borrowed until now
    // and a request that does not share, the bit is cleared, yet the old pointers must still be
    // dropped unfreed.
    out.SetBorrowed(static_cast<std::uint8_t>(share ? out.GetBorrowed() | RkBaseTessData::kBorrowedStorage
                                                    : out.GetBorrowed() & ~RkBaseTessData::kBorrowedStorage));
    if (share) {
        LendArray(coordinates, out.Coordinates(), targetOwns);
        LendArray(normals, out.normals, targetOwns);
        LendArray(textureCoordinates, out.textureCoordinates, targetOwns);
        // The borrowed bit does not cover the index arrays, so even a sharing target gets copies
        // of its own.
        CopyArray(wireIndices, out.wireIndices);
        if (request.Flag == 0) {
            CopyArray(triangulatedIndices, out.triangulatedIndices);
        }
    } else {
        MoveOrCopyArray(coordinates, out.Coordinates(), mapped, targetOwns);
        MoveOrCopyArray(normals, out.normals, mapped, targetOwns);
        // Moved even when mapped, because texture coordinates are never in the mapped entry.
        MoveArray(textureCoordinates, out.textureCoordinates, targetOwns);
        MoveOrCopyArray(wireIndices, out.wireIndices, mapped);
        // A non-zero Flag leaves the target's triangulated indices untouched.
        if (request.Flag == 0) {
            MoveOrCopyArray(triangulatedIndices, out.triangulatedIndices, mapped);
        }
    }
    out.SetCompressedFlag(IsCompressed() ? 1 : 0);
    out.boundingSphere = boundingSphere;
    out.mustRecalculateNormals = MustRecalculateNormals() ? 1 : 0;
    out.creaseAngle = GetCreaseAngle();
    out.normalsRecalculationFlags = GetNormalsRecalculationFlags();
    return 0;
}

std::int32_t RkStoredSTessData::CopyInto(Rk3DTessData& tessellation) {
    if (!OwnsArrays() || RkStoredTessData::CopyInto(tessellation) != 0) {
        return -1;
    }
    const bool borrowed = IsBorrowed(tessellation);
    MoveOrCopyArray(tessellation.normals, normals, borrowed);
    // Index arrays are moved even from a borrowing source, since it owns them regardless.
    MoveArray(tessellation.wireIndices, wireIndices);
    // Must follow the move, as both bits read the new size. They stay opposite: 12 wire indices
    // set 0x20 and clear 0x10, none does the reverse.
    SetFlagBit(kFlag0x10, wireIndices.size == 0);
    SetFlagBit(kFlag0x20, wireIndices.size != 0);
    MoveOrCopyArray(tessellation.textureCoordinates, textureCoordinates, borrowed);
    MoveArray(tessellation.triangulatedIndices, triangulatedIndices);
    SetCompressedFlag(tessellation.GetFlags() & RkBaseTessData::kCompressed);
    boundingSphere = tessellation.boundingSphere;
    SetMustRecalculateNormals(tessellation.mustRecalculateNormals);
    SetCreaseAngle(tessellation.creaseAngle);
    SetNormalsRecalculationFlags(tessellation.normalsRecalculationFlags);
    return 0;
}

RKG_DEFINE_KIND(RkStoredSTessData, kRkStoredSTessDataType)

bool RkStoredSTessData::MustRecalculateNormals() const { return mustRecalculateNormals != 0; }

std::uint8_t RkStoredSTessData::GetNormalsRecalculationFlags() const { return normalsRecalculationFlags; }

double RkStoredSTessData::GetCreaseAngle() const { return creaseAngle; }

bool RkStoredSTessData::IsFlag0x10() const { return (flagWord & kFlag0x10) != 0; }

std::uint32_t RkStoredSTessData::GetNumberOfNormals() const { return normals.size; }

std::uint32_t RkStoredSTessData::GetNumberOfWireIndices() const { return wireIndices.size; }

std::uint32_t RkStoredSTessData::DataSize() const {
    // All five arrays hold 4-byte elements, and sizes count elements, not points: 2 points and
    // nothing else give 6 floats, 24 bytes.
    return 4 * (coordinates.size + normals.size + wireIndices.size + textureCoordinates.size +
                triangulatedIndices.size);
}

void RkStoredSTessData::SetMustRecalculateNormals(std::uint8_t value) noexcept {
    // The byte and the flag bit are kept in step here; SetRecalculateNormalsFlag alone changes
    // just the bit, which the surface form's MustRecalculateNormals does not read.
    mustRecalculateNormals = value;
    SetRecalculateNormalsFlag(value != 0);
}

RkStoredSCalcTessData::~RkStoredSCalcTessData() = default;

RKG_DEFINE_KIND(RkStoredSCalcTessData, kRkStoredSCalcTessDataType)

RkAnySolidFaceTessData* RkStoredSCalcTessData::GetFace(std::uint32_t index) {
    // With no faces, every index raises, 0 included. The returned pointer leads into the array's
    // storage, so it does not outlast a reallocation.
    if (index >= faces.size) {
        RaiseStrongAssert();
    }
    return &faces[static_cast<std::int32_t>(index)];
}

const RkAnySolidFaceTessData* RkStoredSCalcTessData::GetFaceRecords(std::uint32_t& count) const {
    // An empty list gives count 0; check it before reading through the pointer.
    count = faces.size;
    return faces.data;
}

RkSCalcTessData::~RkSCalcTessData() = default;

bool RkSCalcTessData::IsComputed() const { return true; }

RKG_DEFINE_KIND(RkSCalcTessData, kRkSCalcTessDataType)

RkCalcArrayOfSolidFaceTessData::~RkCalcArrayOfSolidFaceTessData() = default;

RKG_DEFINE_KIND(RkCalcArrayOfSolidFaceTessData, kRkCalcArrayOfSolidFaceTessDataType)
