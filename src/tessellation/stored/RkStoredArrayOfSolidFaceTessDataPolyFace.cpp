/*
 * Holds poly B-rep data as pieces on a shared pool and answers boxes, spheres, counts, moves and
 * copies from them until face records are needed. MakePolyFaces leads over to the records: it
 * triangulates the poly faces, then ConvertSource fills the records through SetFromPieces and
 * frees the pieces. ConvertTo and MakeTessData go through it first, and once converted is set the
 * overrides forward to the base class. Pieces, styles and behaviour bytes run in parallel until
 * MergePieces replaces the pieces by one and sets merged; SetFromPolyBrepData and ConvertSource
 * split that piece again before using the arrays.
 */
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessDataPolyFace.h"

#include "base/runtime/RkFileMapMgr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/stored/PolyBrepSplit.h"

namespace {

constexpr std::uint32_t kPolyFaceType = 1000224;
constexpr std::uint32_t kFailed = 0xFFFFFFFF;

// Whether the pool was met among the pieces before position i.
bool PoolSeenBefore(const RkgArray<RkgCountedPtr<RkPolyBrepData>>& pieces, std::uint32_t i) {
    // Pools are compared by address, so two pools with equal points still count as different. The
    // piece pointers are followed unchecked and must not be null.
    const RkPoolOfPoints* pool = pieces.data[i]->pool.GetPointer();
    for (std::uint32_t k = 0; k < i; ++k) {
        if (pieces.data[k]->pool.GetPointer() == pool) {
            return true;
        }
    }
    return false;
}

// The entities of one kind, when its bit is set.
std::uint32_t CountOfKind(const RkPolyBrepData& data, std::uint8_t bit) {
    // The flag decides, not the array: entities in an array whose bit is clear count as none.
    if ((data.GetUsedEntitiesFlag() & bit) == 0) {
        return 0;
    }
    switch (bit) {
        case kPolyBrepPolyFaces: return data.PolyFaces.size;
        case kPolyBrepTriangles: return data.Triangles.size;
        case kPolyBrepFans: return data.Fans.size;
        case kPolyBrepStrips: return data.Strips.size;
        case kPolyBrepPolyFacesOneNormal: return data.PolyFacesOneNormal.size;
        case kPolyBrepTrianglesOneNormal: return data.TrianglesOneNormal.size;
        case kPolyBrepFansOneNormal: return data.FansOneNormal.size;
        default: return data.StripsOneNormal.size;
    }
}

template <class Entity>
void AppendAll(const RkgArray<Entity>& from, RkgArray<Entity>& to) {
    for (std::uint32_t i = 0; i < from.size; ++i) {
        to.Append(from.data[i]);
    }
}

}  // namespace

RkStoredArrayOfSolidFaceTessDataPolyFace::~RkStoredArrayOfSolidFaceTessDataPolyFace() = default;

RKG_DEFINE_KIND(RkStoredArrayOfSolidFaceTessDataPolyFace, kPolyFaceType)

std::int32_t RkStoredArrayOfSolidFaceTessDataPolyFace::RecordFileOffset(std::FILE* file, std::uint32_t* total) {
    if (IsConverted()) {
        return RkStoredArrayOfSolidFaceTessData::RecordFileOffset(file, total);
    }
    return 0;
}

std::int32_t RkStoredArrayOfSolidFaceTessDataPolyFace::AttachOwner(RkgCountedPtr<RkFileMapMgr> manager,
                                                                   std::uint32_t* value) {
    if (IsConverted()) {
        return RkStoredArrayOfSolidFaceTessData::AttachOwner(manager, value);
    }
    // The manager came in by value, so its reference is dropped on return without further work.
    return 0;
}

bool RkStoredArrayOfSolidFaceTessDataPolyFace::PiecesBox(Box3& box, const RkMatrix* matrix) const {
    // Starting from the empty box makes the final validity test fail when no piece contributes, as
    // with no pieces or none with a pool.
    Box3InitEmpty(box);
    for (std::uint32_t i = 0; i < pieces.size; ++i) {
        if (!pieces.data[i]->pool || PoolSeenBefore(pieces, i)) {
            continue;
        }
        Box3 one;
        // A piece whose box cannot be computed is left out; the others still count.
        if (pieces.data[i]->ComputeBoundingBox(one, matrix) == 0) {
            (void)Box3Union(box, one);
        }
    }
    return Box3IsValid(box);
}

std::uint32_t RkStoredArrayOfSolidFaceTessDataPolyFace::EvaluateBox(Box3* box, const RkMatrix* matrix) {
    if (IsConverted()) {
        return RkStoredArrayOfSolidFaceTessData::EvaluateBox(box, matrix);
    }
    if (box == nullptr) {
        return kFailed;
    }
    // Placed like the converted form's box, so that converting never moves it.
    return PiecesBox(*box, matrix) ? 0 : kFailed;
}

std::uint32_t RkStoredArrayOfSolidFaceTessDataPolyFace::ComputeBoundingSphere(Box3* box, bool force) {
    if (IsConverted()) {
        return RkStoredArrayOfSolidFaceTessData::ComputeBoundingSphere(box, force);
    }
    Box3 total;
    (void)PiecesBox(total, nullptr);
    // Handed out before the sphere is tried, so the caller's box is overwritten even when the
    // result is a failure.
    if (box != nullptr) {
        *box = total;
    }
    if (boundingSphere.SetFromBox(total) != 0) {
        return kFailed;
    }
    return boundingSphere.radius >= 0.0f ? 0 : kFailed;
}

std::uint32_t RkStoredArrayOfSolidFaceTessDataPolyFace::GetNumberOfTriangles() const {
    if (IsConverted()) {
        return RkStoredArrayOfSolidFaceTessData::GetNumberOfTriangles();
    }
    // Summed in 64 bits and clamped: two pieces of 0x80000000 triangles give 0x100000000, which is
    // returned as 0xFFFFFFFF instead of wrapping to 0.
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < pieces.size; ++i) {
        total += pieces.data[i]->GetNumberOfTriangles();
    }
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(total);
}

std::uint32_t RkStoredArrayOfSolidFaceTessDataPolyFace::GetNumberOfTriangulatedEntries() const {
    if (IsConverted()) {
        return RkStoredArrayOfSolidFaceTessData::GetNumberOfTriangulatedEntries();
    }
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < pieces.size; ++i) {
        total += pieces.data[i]->GetNumberOfEntities();
    }
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(total);
}

std::uint32_t RkStoredArrayOfSolidFaceTessDataPolyFace::MakePolyFaces() {
    if (IsConverted()) {
        return 0;
    }
    // Refused here because ConvertSource accepts an empty list and would mark the object converted
    // for good.
    if (pieces.size == 0) {
        return kFailed;
    }
    // Points the triangulations add join the one pool the records take.
    const RkgCountedPtr<RkPoolOfPoints> pool = pieces.data[0]->pool;
    // Without a pool there is nowhere to put new points; ConvertSource then fails, since
    // SetFromPieces refuses a first piece without a pool.
    if (pool) {
        for (std::uint32_t i = 0; i < pieces.size; ++i) {
            (void)pieces.data[i]->TriangulatePolyFaces(pool);
        }
    }
    // The converted flag is set only after a successful fill, so after a failure the pieces are
    // still there and a later call can try again.
    if (ConvertSource() != 0 || !IsConverted()) {
        return kFailed;
    }
    return 0;
}

std::uint32_t RkStoredArrayOfSolidFaceTessDataPolyFace::ConvertTo(const RkGraphicsRequest& request,
                                                                  Rk3DTessData& out) {
    if (MakePolyFaces() != 0) {
        return kFailed;
    }
    return RkStoredArrayOfSolidFaceTessData::ConvertTo(request, out);
}

std::int32_t RkStoredArrayOfSolidFaceTessDataPolyFace::MakeTessData(const RkGraphicsRequest& request,
                                                                    RkgCountedPtr<RkBaseTessData>& out) {
    if (MakePolyFaces() != 0) {
        // The signed form of kFailed, with the same bits.
        return -1;
    }
    return RkStoredArrayOfSolidFaceTessData::MakeTessData(request, out);
}

std::uint32_t RkStoredArrayOfSolidFaceTessDataPolyFace::Transform(const RkMatrix& matrix) {
    if (IsConverted()) {
        return RkStoredArrayOfSolidFaceTessData::Transform(matrix);
    }
    // Moving through the first piece moves the shared points once. Going over all the pieces would
    // apply the matrix once per piece, three times for three pieces.
    if (pieces.size != 0 && pieces.data[0]->pool) {
        (void)pieces.data[0]->Transform(matrix);
    }
    return 0;
}

std::uint32_t RkStoredArrayOfSolidFaceTessDataPolyFace::Scale(double sx, double sy, double sz) {
    if (IsConverted()) {
        return RkStoredArrayOfSolidFaceTessData::Scale(sx, sy, sz);
    }
    // One call on the first piece for the same reason as in Transform: a factor of 2 applied by
    // three pieces would scale the shared points by 8.
    if (pieces.size != 0 && pieces.data[0]->pool) {
        const double factors[3] = {sx, sy, sz};
        (void)pieces.data[0]->Scale(factors);
    }
    return 0;
}

std::uint32_t RkStoredArrayOfSolidFaceTessDataPolyFace::TransformByPlacement(const RkgAxis2Placement& placement,
                                                                             double scale) {
    if (IsConverted()) {
        return RkStoredArrayOfSolidFaceTessData::TransformByPlacement(placement, scale);
    }
    // First pass: a pool shared by several pieces is placed by the first piece that has it and
    // skipped for the rest.
    for (std::uint32_t i = 0; i < pieces.size; ++i) {
        if (pieces.data[i]->pool && !PoolSeenBefore(pieces, i)) {
            (void)pieces.data[i]->ApplyPlacementMatrix(placement, scale);
        }
    }
    // Second pass over all pieces with a pool, including those skipped above: their one-normal
    // normals have to follow the placed points, so this waits until the pools are done.
    for (std::uint32_t i = 0; i < pieces.size; ++i) {
        if (pieces.data[i]->pool) {
            (void)pieces.data[i]->RecomputeOneNormalNormals();
        }
    }
    return 0;
}

std::uint32_t RkStoredArrayOfSolidFaceTessDataPolyFace::Duplicate(RkgCountedPtr<RkAnyTessData>& out) const {
    if (IsConverted()) {
        // The converted object is a plain face-organised tessellation.
        RkgCountedPtr<RkAnyTessData> copy(new RkStoredArrayOfSolidFaceTessData);
        const std::uint32_t status = RkStoredArrayOfSolidFaceTessData::Duplicate(copy);
        // The caller's pointer is replaced only on success.
        if (status == 0) {
            out = copy;
        }
        return status;
    }
    RkgCountedPtr<RkStoredArrayOfSolidFaceTessDataPolyFace> copy(new RkStoredArrayOfSolidFaceTessDataPolyFace);
    copy->pieces.Reserve(pieces.size);
    if (pieces.size != 0 && pieces.data[0]->pool) {
        // Cloned once and given to every copied piece. A clone per piece would break the shared
        // pool that Transform, Scale and SetFromPolyBrepData count on.
        const RkgCountedPtr<RkPoolOfPoints> pool(pieces.data[0]->pool->Clone());
        for (std::uint32_t i = 0; i < pieces.size; ++i) {
            RkPolyBrepData* piece = nullptr;
            (void)pieces.data[i]->CopyWithPool(piece, pool);
            const RkgCountedPtr<RkPolyBrepData> held(piece);
            // The counted pointer already owns the raw result. On failure the half-built copy goes
            // away with its local pointer and out stays as it was.
            if (!held) {
                return kFailed;
            }
            copy->pieces.Append(held);
        }
    }
    // The styles and behaviour bytes travel, so the copy converts as this
    // object would.
    copy->styleIndices = styleIndices;
    copy->behaviourBytes = behaviourBytes;
    // Has to travel with the pieces: without it the one merged piece would be converted as a
    // single piece with the first style instead of being split again.
    copy->merged = merged;
    (void)copy->SetFlags(GetFlags());
    copy->boundingSphere = boundingSphere;
    out = copy.GetPointer();
    return 0;
}

std::uint32_t RkStoredArrayOfSolidFaceTessDataPolyFace::SetFromPolyBrepData(
    const RkgCountedPtr<RkPolyBrepData>& source) {
    if (!source) {
        RaiseStrongAssert();
    }
    // The refusals come before the split and before the arrays are touched, so a refused source
    // changes nothing.
    if (IsConverted() || !OwnsArrays() || HoldsData() || !palvex::detail::StyleRangesHold(*source)) {
        return kFailed;
    }
    // The conversion reads every piece through the first piece's pool.
    if (pieces.size != 0 && pieces.data[0]->pool.GetPointer() != source->pool.GetPointer()) {
        return kFailed;
    }
    palvex::detail::PolyBrepSplit split;
    palvex::detail::SplitIntoPieces(*source, 0xFF, split);
    if (merged != 0) {
        // The merged piece's entities go back into pieces of their own, with
        // the styles of its ranges, before new pieces join them.
        palvex::detail::PolyBrepSplit old;
        palvex::detail::SplitIntoPieces(*pieces.data[0], 0xFF, old);
        // MergePieces writes no ranges when the styles are all equal, so a split of such a piece
        // cannot recover them. Styles 5, 5, 5 are read here as the common 5 and put back on the
        // split pieces below; with several styles the ranges supply them.
        const std::uint16_t common = styleIndices.size != 0 && !HasSeveralStyles() ? styleIndices.data[0] : 0xFFFF;
        if (pieces.data[0]->StyleRanges.size == 0) {
            for (std::uint32_t i = 0; i < old.styles.size; ++i) {
                old.styles.data[i] = common;
            }
        }
        pieces = old.pieces;
        styleIndices = old.styles;
        behaviourBytes = old.behaviours;
        merged = 0;
    }
    // The three arrays grow by the same count, so index i keeps naming one piece with its style
    // and behaviour: 2 pieces plus a source of 3 entities give 5 entries in each.
    const std::uint32_t n = pieces.size + split.pieces.size;
    pieces.Reserve(n);
    styleIndices.Reserve(n);
    behaviourBytes.Reserve(n);
    pieces.AppendArray(split.pieces);
    styleIndices.AppendArray(split.styles);
    behaviourBytes.AppendArray(split.behaviours);
    return 0;
}

std::uint32_t RkStoredArrayOfSolidFaceTessDataPolyFace::ConvertSource() {
    // The work is done on local arrays, so the split and the defaults filled in below do not reach
    // the members if the fill is refused.
    RkgArray<RkgCountedPtr<RkPolyBrepData>> sources = pieces;
    RkgArray<std::uint16_t> styles = styleIndices;
    RkgArray<std::uint8_t> behaviours = behaviourBytes;
    if (merged != 0 && pieces.size == 1) {
        // One record per entity again, each with its style from the merged
        // piece's ranges (or the one style all pieces had).
        palvex::detail::PolyBrepSplit split;
        palvex::detail::SplitMergedPiece(*pieces.data[0], styleIndices, behaviourBytes, split);
        sources = split.pieces;
        styles = split.styles;
        behaviours = split.behaviours;
    }
    const std::uint32_t n = sources.size;
    // Filled in because SetFromPieces would use behaviour 0 for a null array, not 1. An array that
    // is merely shorter than the pieces gets no defaults and is refused there.
    if (behaviours.size == 0) {
        for (std::uint32_t i = 0; i < n; ++i) {
            behaviours.Append(1);
        }
    }
    if (styles.size == 0) {
        for (std::uint32_t i = 0; i < n; ++i) {
            styles.Append(0xFFFF);
        }
    }
    // No blocks, so the carried words are zero; true writes the triangulations of the poly faces,
    // which must exist by now. MakePolyFaces makes them before it calls this.
    const std::uint32_t result = SetFromPieces(&styles, &behaviours, nullptr, sources, true);
    if (result != 0) {
        return kFailed;
    }
    // From here the overrides forward to the base class, so this may be set only once the records
    // are in place.
    converted = 1;
    merged = 0;
    // Fresh arrays drop the references to the pieces. MergePieces then finds none and refuses,
    // which keeps a converted object from being merged.
    pieces = RkgArray<RkgCountedPtr<RkPolyBrepData>>();
    styleIndices = RkgArray<std::uint16_t>();
    behaviourBytes = RkgArray<std::uint8_t>();
    return 0;
}

bool RkStoredArrayOfSolidFaceTessDataPolyFace::HasSeveralStyles() const {
    // Starts at the second entry, so zero or one style gives false. After a merge it still answers
    // for the old pieces, whose styles are kept.
    for (std::uint32_t i = 1; i < styleIndices.size; ++i) {
        if (styleIndices.data[i] != styleIndices.data[0]) {
            return true;
        }
    }
    return false;
}

void RkStoredArrayOfSolidFaceTessDataPolyFace::CountEntitiesByKind(std::uint32_t (&counts)[8]) const {
    for (std::uint32_t& c : counts) {
        c = 0;
    }
    for (std::uint32_t i = 0; i < pieces.size; ++i) {
        // Slot k belongs to bit 1 << k: poly faces are slot 0 and their one-normal form slot 4,
        // which CountPolyFaces and MergePieces rely on.
        for (int k = 0; k < 8; ++k) {
            counts[k] += CountOfKind(*pieces.data[i], static_cast<std::uint8_t>(1u << k));
        }
    }
}

void RkStoredArrayOfSolidFaceTessDataPolyFace::CountPolyFaces(std::uint32_t* polyFaces,
                                                              std::uint32_t* polyFacesOneNormal) const {
    std::uint32_t counts[8];
    CountEntitiesByKind(counts);
    if (polyFaces != nullptr) {
        *polyFaces = counts[0];
    }
    if (polyFacesOneNormal != nullptr) {
        *polyFacesOneNormal = counts[4];
    }
}

std::uint32_t RkStoredArrayOfSolidFaceTessDataPolyFace::MergePieces() {
    if (pieces.size == 0) {
        return kFailed;
    }
    if (merged != 0) {
        return 0;
    }
    // The entities are copied with their offsets unchanged, which is right only because the pieces
    // stand on the pool of the first one.
    const RkgCountedPtr<RkPolyBrepData> all(new RkPolyBrepData(pieces.data[0]->pool, pieces.data[0]->Tolerance));
    std::uint32_t counts[8];
    CountEntitiesByKind(counts);
    all->PolyFaces.Reserve(counts[0]);
    all->Triangles.Reserve(counts[1]);
    all->Fans.Reserve(counts[2]);
    all->Strips.Reserve(counts[3]);
    all->PolyFacesOneNormal.Reserve(counts[4]);
    all->TrianglesOneNormal.Reserve(counts[5]);
    all->FansOneNormal.Reserve(counts[6]);
    all->StripsOneNormal.Reserve(counts[7]);
    // Equal styles need no ranges; the common style stays in styleIndices for the later split.
    const bool withRanges = HasSeveralStyles();
    if (withRanges) {
        all->StyleRanges.Reserve(8 * pieces.size);
    }
    // Number of the next entity in the merged piece, running on across kinds. Signed, so that an
    // empty range at the start can end at -1.
    std::int64_t first = 0;
    // Kinds outside, pieces inside, because entities are numbered kind by kind. A triangle of
    // style 3 and a fan of style 7 give, for triangles, 0 to 0 (3) and the empty 1 to 0 (7), then
    // for fans the empty 1 to 0 (3) and 1 to 1 (7).
    for (int k = 0; k < 8; ++k) {
        if (counts[k] == 0) {
            continue;
        }
        const auto bit = static_cast<std::uint8_t>(1u << k);
        for (std::uint32_t i = 0; i < pieces.size; ++i) {
            const RkPolyBrepData& piece = *pieces.data[i];
            const std::uint32_t count = CountOfKind(piece, bit);
            if (count != 0) {
                switch (bit) {
                    case kPolyBrepPolyFaces: AppendAll(piece.PolyFaces, all->PolyFaces); break;
                    case kPolyBrepTriangles: AppendAll(piece.Triangles, all->Triangles); break;
                    case kPolyBrepFans: AppendAll(piece.Fans, all->Fans); break;
                    case kPolyBrepStrips: AppendAll(piece.Strips, all->Strips); break;
                    case kPolyBrepPolyFacesOneNormal:
                        AppendAll(piece.PolyFacesOneNormal, all->PolyFacesOneNormal);
                        break;
                    case kPolyBrepTrianglesOneNormal:
                        AppendAll(piece.TrianglesOneNormal, all->TrianglesOneNormal);
                        break;
                    case kPolyBrepFansOneNormal: AppendAll(piece.FansOneNormal, all->FansOneNormal); break;
                    default: AppendAll(piece.StripsOneNormal, all->StripsOneNormal); break;
                }
            }
            if (withRanges) {
                PolyBrepStyleRange range;
                range.first = static_cast<std::int32_t>(first);
                range.last = static_cast<std::int32_t>(first + count - 1);
                // A piece beyond the end of the styles gets 0xFFFF, the value for no style.
                range.styleIndex = i < styleIndices.size ? styleIndices.data[i] : 0xFFFF;
                all->StyleRanges.Append(range);
            }
            first += count;
        }
    }
    // Must follow the appends: CountOfKind trusts this flag, and the merged piece would otherwise
    // count as empty.
    all->ComputeUsedEntitiesFlag();
    // Only the pieces are replaced. The styles and behaviour bytes keep describing the old pieces,
    // and SplitMergedPiece needs them to undo the merge.
    pieces = RkgArray<RkgCountedPtr<RkPolyBrepData>>();
    pieces.Append(all);
    merged = 1;
    return 0;
}
