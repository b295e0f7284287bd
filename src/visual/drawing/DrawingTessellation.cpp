// The drawing walk of the polygonal forms, the blocks' poly-item operation
// and the re-linking of pictures to a stored 2D tessellation read back.

#include "visual/drawing/DrawingTessellation.h"

#include "base/RkTypeIds.h"
#include "base/util/RkMapPtrToPtr.h"
#include "base/util/RkWalkDepth.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/RkProductTessellation.h"
#include "tessellation/containers/RkAnyTessIndexArray.h"
#include "tessellation/stored/RkStoredW2DTessData.h"
#include "visual/drawing/RkDrawing.h"
#include "visual/drawing/RkDrawingBlock.h"
#include "visual/drawing/RkDrawingSheet.h"
#include "visual/drawing/RkDrawingView.h"
#include "visual/drawing/RkDrwClipFrame.h"
#include "visual/drawing/RkDrwPicture.h"

namespace {

// Status for a nested entry without a block or index array, or an object reference that finds no
// object.
constexpr std::uint32_t kMissing = 200;
constexpr std::uint32_t kFailed = 0xFFFFFFFFu;
// Read modes from this one on keep tessellation only: exact geometry goes.
constexpr std::uint32_t kTessellationOnlyReadMode = 2;
constexpr std::intptr_t kVisitedMapBlock = 10;

// Remembers the latest non-zero status, so that a walk can go on past a failure: statuses 0, 5, 0,
// 7 leave 7.
void Keep(std::uint32_t& last, std::uint32_t status) {
    if (status != 0) {
        last = status;
    }
}

std::uint32_t ItemPolyForm(RkRepresentationItem* item, std::uint8_t force, RkProductTessellation& tessellation) {
    return item != nullptr ? item->MakePolyItem(force, tessellation, nullptr) : 0;
}

// Appends the pictures depth first, those of nested blocks before the block's own.
// UpdatePictureReferences adds them to the tessellation in this order, and the entries refer to
// them by number, so the order must not change.
void CollectPictures(const RkDrawingBlock& block, RkMapPtrToPtr& visited, RkgArray<RkDrwPicture*>& pictures,
                     std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    // The writer writes a shared block once, so its pictures count once.
    std::uintptr_t seen = 0;
    if (visited.Lookup(reinterpret_cast<std::uintptr_t>(&block), seen)) {
        return;
    }
    // Marked before the descent, so a block that reaches itself again stops at the lookup above.
    visited[reinterpret_cast<std::uintptr_t>(&block)] = 1;
    for (std::uint32_t i = 0; i < block.GetBlockCount(); ++i) {
        if (const RkDrawingBlock* nested = block.GetBlock(i)) {
            CollectPictures(*nested, visited, pictures, depth + 1);
        }
    }
    for (std::uint32_t i = 0; i < block.GetEntityCount(); ++i) {
        RkDrwEntity* entity = block.GetEntity(i);
        // Only blocks are recorded as visited: a picture listed in two different blocks is
        // collected twice.
        if (entity != nullptr && entity->IsOfType(kRkDrwPictureType)) {
            pictures.Append(static_cast<RkDrwPicture*>(entity));
        }
    }
}

// Walks one index array beside the block it belongs to and returns the first non-zero status.
// Entries that are neither nested nor object references pass unchecked.
std::uint32_t CheckEntries(const RkDrawingBlock& block, const RkStoredW2DTessData& tessellation,
                           const RkAnyTessIndexArray& record, std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    // The writer puts the nested blocks' entries first, skipping null
    // blocks: the j-th nested entry belongs to the j-th non-null block.
    std::uint32_t nextBlock = 0;
    const RkgArray<std::uint32_t>& entries = record.Entries();
    for (std::uint32_t k = 0; k < entries.size; ++k) {
        const std::uint32_t entry = entries.data[k];
        const std::uint32_t value = entry & RkAnyTessIndexArray::kValueMask;
        if ((entry & RkAnyTessIndexArray::kNested) != 0) {
            const RkDrawingBlock* nested = nullptr;
            // With blocks null, A, null, B, the first nested entry stops at A with nextBlock 2,
            // the second at B with nextBlock 4, and a third finds none and gives kMissing.
            while (nested == nullptr && nextBlock < block.GetBlockCount()) {
                nested = block.GetBlock(nextBlock++);
            }
            // The range test must come before the index array is dereferenced below: with 3
            // arrays, value 2 passes and 3 does not.
            if (nested == nullptr || value >= tessellation.GetNumberOfIndexArrays()) {
                return kMissing;
            }
            const std::uint32_t status =
                CheckEntries(*nested, tessellation, *tessellation.GetIndexArray(value), depth + 1);
            if (status != 0) {
                return status;
            }
        } else if ((entry & RkAnyTessIndexArray::kReference) != 0 &&
                   (entry & RkAnyTessIndexArray::kKindMask) == RkAnyTessIndexArray::kObjectKind &&
                   tessellation.GetObject(static_cast<std::int32_t>(value)) == nullptr) {
            return kMissing;
        }
    }
    return 0;
}

// Covers the view's blocks, the representation items among its objects, its source view and its
// clip frame. Failures before the clip frame are only remembered, and the last one is returned.
std::uint32_t ViewPolyForms(RkDrawingView& view, std::uint8_t force, RkProductTessellation& tessellation,
                            std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    std::uint32_t last = 0;
    Keep(last, ItemPolyForm(view.GetOwnBlock(), force, tessellation));
    for (std::uint32_t i = 0; i < view.GetBlockCount(); ++i) {
        Keep(last, ItemPolyForm(view.GetBlock(i), force, tessellation));
    }
    for (std::uint32_t i = 0; i < view.GetObjectCount(); ++i) {
        RkgCountedObjectWithType* object = view.GetObject(i);
        if (object != nullptr && object->IsOfType(kRkRepresentationItemType)) {
            Keep(last, ItemPolyForm(static_cast<RkRepresentationItem*>(object), force, tessellation));
        }
    }
    RkgCountedObjectWithType* source = view.GetSourceObject();
    if (source != nullptr && source->IsOfType(kRkDrawingViewType)) {
        Keep(last, ViewPolyForms(*static_cast<RkDrawingView*>(source), force, tessellation, depth + 1));
    }
    if (RkDrwClipFrame* frame = view.GetClipFrame()) {
        const std::uint32_t status = MakeClipFramePolyItem(*frame, force, tessellation);
        // A clip frame's failure takes the place of any status remembered before it.
        if (status != 0) {
            return status;
        }
    }
    return last;
}

}  // namespace

namespace palvex::detail {

void CollectDrawingPictures(const RkDrawingBlock& block, RkgArray<RkDrwPicture*>& pictures) {
    RkMapPtrToPtr visited(kVisitedMapBlock);
    CollectPictures(block, visited, pictures, 0);
}

std::uint32_t CheckPictureEntries(const RkDrawingBlock& block, const RkStoredW2DTessData& tessellation,
                                  const RkAnyTessIndexArray& record) {
    return CheckEntries(block, tessellation, record, 0);
}

}  // namespace palvex::detail

// Links the pictures to a tessellation read back. Equal counts, 0 and 0 included, return 0 with no
// further check. An empty object list is filled and then checked against the entries; any other
// difference, such as 2 objects for 3 pictures, fails with nothing changed.
std::uint32_t RkDrawingBlock::UpdatePictureReferences(RkStoredW2DTessData& tessellation) {
    RkgArray<RkDrwPicture*> pictures;
    palvex::detail::CollectDrawingPictures(*this, pictures);
    if (pictures.size == tessellation.GetNumberOfObjects()) {
        return 0;
    }
    if (tessellation.GetNumberOfObjects() != 0) {
        return kFailed;
    }
    for (std::uint32_t i = 0; i < pictures.size; ++i) {
        std::uint32_t number = 0;
        (void)tessellation.AddObject(RkgCountedPtr<RkgCountedObject>(pictures.data[i]), number);
    }
    return palvex::detail::CheckPictureEntries(*this, tessellation, tessellation.mainIndexArray);
}

// Reuses the stored tessellation unless `force` is set; otherwise computes one with parameters
// taken from the record.
std::uint32_t RkDrawingBlock::MakePolyItem(std::uint8_t force, RkProductTessellation& tessellation,
                                           std::uint8_t* /*unused*/) {
    if (GetStoredTessellation() && force == 0) {
        tessellation.Results().Append(GetStoredTessellation());
        return 0;
    }
    RkGraphicParameters parameters(tessellation.Record());
    // A failure returns before the release below, so the exact geometry is still there.
    if (const std::uint32_t status = GetTessellation(parameters); status != 0) {
        return status;
    }
    // Read modes 0 and 1 keep the geometry, 2 and above release it. The reuse path returns earlier
    // and releases nothing in any mode.
    if (tessellation.Record().ReadMode >= kTessellationOnlyReadMode) {
        (void)ReleaseGeometry();
    }
    return 0;
}

// Follows the same course as RkDrawingBlock::MakePolyItem, with the frame's curve as the geometry
// to give up.
std::uint32_t MakeClipFramePolyItem(RkDrwClipFrame& frame, std::uint8_t force, RkProductTessellation& tessellation) {
    if (RkStoredW2DTessData* stored = frame.GetStoredTessellation(); stored != nullptr && force == 0) {
        tessellation.Results().Append(RkgCountedPtr<RkAnyTessData>(stored));
        return 0;
    }
    RkGraphicParameters parameters(tessellation.Record());
    if (const std::uint32_t status = TessellateClipFrame(frame, parameters); status != 0) {
        return status;
    }
    if (tessellation.Record().ReadMode >= kTessellationOnlyReadMode) {
        frame.ReleaseCurve();
    }
    return 0;
}

// Each call starts its depth at 0, so only a chain of source views adds to it, not the number of
// views on a sheet.
std::uint32_t MakeViewPolyItems(RkDrawingView& view, std::uint8_t force, RkProductTessellation& tessellation) {
    return ViewPolyForms(view, force, tessellation, 0);
}

// Goes on after a failure in a block or view and returns the last non-zero status; 0 means that no
// step reported one.
std::uint32_t MakeSheetPolyItems(RkDrawingSheet& sheet, std::uint8_t force, RkProductTessellation& tessellation) {
    std::uint32_t last = 0;
    Keep(last, ItemPolyForm(sheet.GetOwnBlock(), force, tessellation));
    for (std::uint32_t i = 0; i < sheet.GetBlockCount(); ++i) {
        Keep(last, ItemPolyForm(sheet.GetBlock(i), force, tessellation));
    }
    const RkgArray<RkgCountedPtr<RkDrawingView>>& views = sheet.Views();
    for (std::uint32_t i = 0; i < views.size; ++i) {
        if (RkDrawingView* view = views.data[i].GetPointer()) {
            Keep(last, MakeViewPolyItems(*view, force, tessellation));
        }
    }
    return last;
}

// Null sheets are skipped, and a drawing without sheets returns 0. When several sheets fail, the
// status of the last failing one is returned.
std::uint32_t MakeDrawingPolyItems(RkDrawing& drawing, std::uint8_t force, RkProductTessellation& tessellation) {
    std::uint32_t last = 0;
    const RkgArray<RkgCountedPtr<RkDrawingSheet>>& sheets = drawing.Sheets();
    for (std::uint32_t i = 0; i < sheets.size; ++i) {
        if (RkDrawingSheet* sheet = sheets.data[i].GetPointer()) {
            Keep(last, MakeSheetPolyItems(*sheet, force, tessellation));
        }
    }
    return last;
}
