/*
 * Holds a tree of entities, markups and nested blocks and walks it for boxes, placed markups,
 * point estimates and the release of geometry. The recursive walks start at depth 0, hand depth +
 * 1 to each nested block and call CheckWalkDepth before anything else. Placement combines a
 * block's own matrix with its parent's, and the result becomes the parent of the blocks below.
 * After ReleaseGeometry entity slots may be null, so the walks skip null entities and
 * GetEntityGraphics falls back on keptGraphics.
 */
#include "visual/drawing/RkDrawingBlock.h"

#include <limits>

#include "base/RkGraphics.h"
#include "base/util/RkMapPtrToPtr.h"
#include "base/RkTypeIds.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkMatrix.h"
#include "markup/RkMarkup.h"
#include "base/util/RkWalkDepth.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "visual/drawing/RkDrwEntity.h"

namespace {

constexpr std::uint32_t kMissing = 200;
constexpr std::intptr_t kEstimateMapBlock = 10;

// The entity kinds whose geometry a tessellated block no longer needs.
bool IsReleasedKind(std::uint32_t type) {
    return type == kRkDrwCurveType || type == kRkDrwVerticesType || type == kRkDrwFilledAreaType ||
           type == kRkDrwCurve3DType;
}

// Stops at the largest value instead of wrapping: b is compared with the room left above a, so the
// sum is formed only when it fits.
std::uint32_t AddSaturated(std::uint32_t a, std::uint32_t b) {
    return b > std::numeric_limits<std::uint32_t>::max() - a ? std::numeric_limits<std::uint32_t>::max() : a + b;
}

template <class T>
T* At(const RkgArray<RkgCountedPtr<T>>& list, std::uint32_t index) {
    return index < list.size ? list.data[index].GetPointer() : nullptr;
}

template <class T>
std::uint32_t AppendCounted(RkgArray<RkgCountedPtr<T>>& list, const RkgCountedPtr<T>& item) {
    if (item.IsNull()) {
        return kMissing;
    }
    list.Append(item);
    return 0;
}

}  // namespace

RkDrawingRepresentationItem::~RkDrawingRepresentationItem() = default;

RKG_DEFINE_KIND(RkDrawingRepresentationItem, kRkDrawingRepresentationItemType)

RkDrawingBlock::RkDrawingBlock(const RkDrawingBlock& other)
    : RkDrawingRepresentationItem(other), entities(other.entities) {}

RkDrawingBlock::~RkDrawingBlock() {
    // keptGraphics holds plain pointers that this block owns. The copy constructor does not carry
    // them over, so a copied block never deletes the same record again.
    for (std::uint32_t i = 0; i < keptGraphics.size; ++i) {
        delete keptGraphics.data[i];
    }
}

RKG_DEFINE_KIND(RkDrawingBlock, kRkDrawingBlockType)

std::uint32_t RkDrawingBlock::Create(RkDrawingBlock*& out) {
    out = new RkDrawingBlock();
    return out == nullptr ? kMissing : 0;
}

std::uint32_t RkDrawingBlock::AddEntity(const RkgCountedPtr<RkDrwEntity>& entity) {
    return AppendCounted(entities, entity);
}

std::uint32_t RkDrawingBlock::AddMarkup(const RkgCountedPtr<RkMarkup>& markup) { return AppendCounted(markups, markup); }

std::uint32_t RkDrawingBlock::AddBlock(const RkgCountedPtr<RkDrawingBlock>& block) {
    return AppendCounted(blocks, block);
}

RkDrwEntity* RkDrawingBlock::GetEntity(std::uint32_t index) const { return At(entities, index); }

RkMarkup* RkDrawingBlock::GetMarkup(std::uint32_t index) const { return At(markups, index); }

RkDrawingBlock* RkDrawingBlock::GetBlock(std::uint32_t index) const { return At(blocks, index); }

const RkSpecificBaseData* RkDrawingBlock::GetEntityGraphics(std::uint32_t index) const {
    if (index >= entities.size) {
        return nullptr;
    }
    if (const RkDrwEntity* entity = entities.data[index].GetPointer()) {
        return entity->GetSpecificBaseData();
    }
    // An emptied slot: Release kept a copy of the record under the same index. Before any release
    // the list is empty and the answer is null.
    return index < keptGraphics.size ? keptGraphics.data[index] : nullptr;
}

// False means that neither the block nor its parent places anything; placement is then left alone,
// and callers go on with a null matrix rather than an identity.
bool RkDrawingBlock::Placement(const RkMatrix* parent, RkMatrix& placement) const {
    if (const RkCoordinateSystem* system = GetCoordinateSystem()) {
        RkMatrix local;
        system->GetMatrix(local);
        placement = parent != nullptr ? *parent * local : local;
        return true;
    }
    if (parent != nullptr) {
        placement = *parent;
        return true;
    }
    return false;
}

// The six values are written whatever status comes back; after a failing one they are those of the
// empty box.
std::uint32_t RkDrawingBlock::ComputeBoundingBox(double box[6], std::uint8_t /*flag*/) {
    Box3 placed;
    const std::uint32_t status = ComputePlacedBoundingBox(nullptr, placed);
    const double values[6] = {placed.min.x, placed.min.y, placed.min.z, placed.max.x, placed.max.y, placed.max.z};
    for (int i = 0; i < 6; ++i) {
        box[i] = values[i];
    }
    return status;
}

std::uint32_t RkDrawingBlock::ComputePlacedBoundingBox(const RkMatrix* parent, Box3& box) const {
    return PlacedBox(parent, box, 0);
}

// The union grows in running and reaches box only at the end, so a failing entity or nested block
// leaves box empty and not half grown.
std::uint32_t RkDrawingBlock::PlacedBox(const RkMatrix* parent, Box3& box, std::uint32_t depth) const {
    palvex::detail::CheckWalkDepth(depth);
    Box3InitEmpty(box);
    RkMatrix placement;
    const RkMatrix* const matrix = Placement(parent, placement) ? &placement : nullptr;
    Box3 running;
    Box3 scratch;
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        if (const RkDrwEntity* entity = entities.data[i].GetPointer()) {
            if (const std::uint32_t status = entity->ComputeBoundingBox(scratch, matrix); status != 0) {
                return status;
            }
            Box3Union(running, scratch);
        }
    }
    for (std::uint32_t i = 0; i < blocks.size; ++i) {
        if (const RkDrawingBlock* block = blocks.data[i].GetPointer()) {
            if (const std::uint32_t status = block->PlacedBox(matrix, scratch, depth + 1); status != 0) {
                return status;
            }
            Box3Union(running, scratch);
        }
    }
    box = running;
    return 0;
}

std::uint32_t RkDrawingBlock::GetPlacedMarkups(const RkMatrix* parent, RkgArray<RkMarkup*>& markupsOut,
                                               RkgArray<RkMatrix*>& matricesOut) const {
    return PlacedMarkups(parent, markupsOut, matricesOut, 0);
}

// The two lists run in parallel: entry i of matricesOut places entry i of markupsOut and is null
// when nothing places it. The markups are borrowed pointers, while the matrices are new and become
// the caller's to delete. A failing status leaves both lists empty.
std::uint32_t RkDrawingBlock::PlacedMarkups(const RkMatrix* parent, RkgArray<RkMarkup*>& markupsOut,
                                            RkgArray<RkMatrix*>& matricesOut, std::uint32_t depth) const {
    palvex::detail::CheckWalkDepth(depth);
    markupsOut.Clear();
    matricesOut.Clear();
    RkMatrix placement;
    const bool placed = Placement(parent, placement);
    const RkMatrix* const matrix = placed ? &placement : nullptr;
    RkgArray<RkMarkup*> found;
    RkgArray<RkMatrix*> foundMatrices;
    // Frees the matrices made so far unless they reach the caller.
    struct MatrixGuard {
        RkgArray<RkMatrix*>& list;
        ~MatrixGuard() {
            for (std::uint32_t i = 0; i < list.size; ++i) {
                delete list.data[i];
            }
        }
    } guard{foundMatrices};
    for (std::uint32_t i = 0; i < markups.size; ++i) {
        if (RkMarkup* markup = markups.data[i].GetPointer()) {
            found.Append(markup);
            // Each markup gets its own copy, though all in this block share one placement, because
            // the matrices are deleted one by one.
            foundMatrices.Append(placed ? new RkMatrix(placement) : nullptr);
        }
    }
    RkgArray<RkMarkup*> nested;
    RkgArray<RkMatrix*> nestedMatrices;
    for (std::uint32_t i = 0; i < blocks.size; ++i) {
        if (const RkDrawingBlock* block = blocks.data[i].GetPointer()) {
            // The call starts by clearing both nested lists without deleting anything. That loses
            // no matrix, since those of the previous block have already gone into foundMatrices.
            const std::uint32_t status = block->PlacedMarkups(matrix, nested, nestedMatrices, depth + 1);
            if (status != 0) {
                return status;
            }
            found.AppendArray(nested);
            foundMatrices.AppendArray(nestedMatrices);
        }
    }
    if (found.size != 0) {
        markupsOut.AppendArray(found);
        matricesOut.AppendArray(foundMatrices);
        // Disarms the guard: the matrices belong to the caller now, and without this they would be
        // deleted while matricesOut still points at them.
        foundMatrices.Clear();
    }
    return 0;
}

std::uint32_t RkDrawingBlock::GetGraphicsRecords(RkgArray<const RkSpecificBaseData*>& records) const {
    records.Clear();
    // The block's own record comes first. Null entities are skipped below, so a position in
    // records does not match an entity index.
    records.Append(GetSpecificBaseData());
    // Nested blocks contribute nothing of their own here.
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        if (const RkDrwEntity* entity = entities.data[i].GetPointer()) {
            records.Append(entity->GetSpecificBaseData());
        }
    }
    return 0;
}

std::uint32_t RkDrawingBlock::EstimatePointCount(const RkGraphicParameters& parameters) const {
    RkMapPtrToPtr map(kEstimateMapBlock);
    return Estimate(parameters, map, 0);
}

std::uint32_t RkDrawingBlock::Estimate(const RkGraphicParameters& parameters, RkMapPtrToPtr& map,
                                       std::uint32_t depth) const {
    palvex::detail::CheckWalkDepth(depth);
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < blocks.size; ++i) {
        if (const RkDrawingBlock* block = blocks.data[i].GetPointer()) {
            sum = AddSaturated(sum, block->Estimate(parameters, map, depth + 1));
        }
    }
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        if (const RkDrwEntity* entity = entities.data[i].GetPointer()) {
            sum = AddSaturated(sum, entity->EstimatePointCount(parameters, &map));
        }
    }
    return sum;
}

std::uint32_t RkDrawingBlock::ReleaseGeometry() { return Release(0); }

std::uint32_t RkDrawingBlock::Release(std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    // A filled list marks a block as released already, and the blocks below it are then not
    // visited again. A block without entities never gets that mark and goes through its nested
    // blocks at each call.
    if (keptGraphics.size != 0) {
        return 0;
    }
    keptGraphics = RkgArray<RkSpecificBaseData*>(entities.size);
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        RkgCountedPtr<RkDrwEntity>& entity = entities.data[i];
        if (entity.IsNull()) {
            continue;
        }
        // The copy must be made before the entity is let go, as the record is reached through it.
        // Entities of kinds that stay get a kept copy too.
        if (const RkSpecificBaseData* record = entity->GetSpecificBaseData()) {
            keptGraphics.data[i] = new RkSpecificBaseData(*record);
        }
        if (IsReleasedKind(entity->GetType())) {
            entity.Release();
        }
    }
    std::uint32_t result = 0;
    for (std::uint32_t i = 0; i < blocks.size; ++i) {
        if (RkDrawingBlock* block = blocks.data[i].GetPointer()) {
            if (const std::uint32_t status = block->Release(depth + 1); status != 0) {
                // A failing nested block does not stop the others; the last status other than 0 is
                // the one returned.
                result = status;
            }
        }
    }
    return result;
}

bool RkDrawingBlock::IsEmpty() const { return IsEmptyAt(0); }

bool RkDrawingBlock::IsEmptyAt(std::uint32_t depth) const {
    palvex::detail::CheckWalkDepth(depth);
    // Entities count only until the geometry is released. From then on the nested blocks alone
    // decide, and markups are not looked at in either case.
    if (entities.size != 0 && keptGraphics.size == 0) {
        return false;
    }
    for (std::uint32_t i = 0; i < blocks.size; ++i) {
        if (!blocks.data[i].Get()->IsEmptyAt(depth + 1)) {
            return false;
        }
    }
    return true;
}

RKG_DEFINE_CLONE(RkDrawingBlock, RkRepresentationItem)

RkRepresentationItem* RkDrawingBlock::ShallowCopy() const { return new RkDrawingBlock(*this); }

std::uint32_t RkDrawingBlock::CheckValidity() const { return 0; }
