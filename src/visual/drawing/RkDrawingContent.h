#pragma once
// The drawing content a sheet or a view owns: its own block, made on the
// first entity or markup added, and a list of further blocks. Inline: the
// exported sheet and view forward to it from their headers.

#include <cmath>
#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "visual/drawing/RkDrawingBlock.h"

class RkDrwEntity;
class RkMarkup;

namespace palvex::detail {

// The scale of a sheet or view: 20, unchanged, when its magnitude is below
// 1e-12; else stored, 0.
inline std::uint32_t StoreDrawingScale(double value, double& scale) noexcept {
    constexpr double kSmallestScale = 1e-12;
    constexpr std::uint32_t kBadArgument = 20;
    if (std::fabs(value) < kSmallestScale) {
        return kBadArgument;
    }
    scale = value;
    return 0;
}

class DrawingContent {
public:
    DrawingContent() noexcept = default;
    DrawingContent(const DrawingContent&) = delete;
    DrawingContent& operator=(const DrawingContent&) = delete;

    // The own block is made first (its failure answered); then the block's
    // own answer, 200 for null.
    std::uint32_t AddEntity(const RkgCountedPtr<RkDrwEntity>& entity);
    std::uint32_t AddMarkup(const RkgCountedPtr<RkMarkup>& markup);
    // Null without own block or at or past the count.
    RkDrwEntity* GetEntity(std::uint32_t index) const;
    RkMarkup* GetMarkup(std::uint32_t index) const;
    // 0 without own block; the queries never make one.
    std::uint32_t GetEntityCount() const noexcept;
    std::uint32_t GetMarkupCount() const noexcept;
    RkDrawingBlock* GetOwnBlock() const noexcept { return ownBlock.GetPointer(); }
    // For the native read: the own block as read, and the list it fills.
    void SetOwnBlock(const RkgCountedPtr<RkDrawingBlock>& block) { ownBlock = block; }
    const RkgArray<RkgCountedPtr<RkDrawingBlock>>& Blocks() const noexcept { return blocks; }
    RkgArray<RkgCountedPtr<RkDrawingBlock>>& Blocks() noexcept { return blocks; }

    // Appended without a null test, 0.
    std::uint32_t AddBlock(const RkgCountedPtr<RkDrawingBlock>& block);
    // Null at or past the count.
    RkDrawingBlock* GetBlock(std::uint32_t index) const;
    std::uint32_t GetBlockCount() const noexcept { return blocks.size; }

    // An own entity or markup, or any further block (even a null one).
    bool HasContent() const noexcept;

private:
    std::uint32_t MakeOwnBlock();

    RkgCountedPtr<RkDrawingBlock> ownBlock;
    RkgArray<RkgCountedPtr<RkDrawingBlock>> blocks;
};

inline std::uint32_t DrawingContent::MakeOwnBlock() {
    if (ownBlock) {
        return 0;
    }
    RkDrawingBlock* made = nullptr;
    if (const std::uint32_t status = RkDrawingBlock::Create(made); status != 0) {
        return status;
    }
    ownBlock = made;
    return 0;
}

inline std::uint32_t DrawingContent::AddEntity(const RkgCountedPtr<RkDrwEntity>& entity) {
    if (const std::uint32_t status = MakeOwnBlock(); status != 0) {
        return status;
    }
    return ownBlock->AddEntity(entity);
}

inline std::uint32_t DrawingContent::AddMarkup(const RkgCountedPtr<RkMarkup>& markup) {
    if (const std::uint32_t status = MakeOwnBlock(); status != 0) {
        return status;
    }
    return ownBlock->AddMarkup(markup);
}

inline RkDrwEntity* DrawingContent::GetEntity(std::uint32_t index) const {
    return ownBlock ? ownBlock->GetEntity(index) : nullptr;
}

inline RkMarkup* DrawingContent::GetMarkup(std::uint32_t index) const {
    return ownBlock ? ownBlock->GetMarkup(index) : nullptr;
}

inline std::uint32_t DrawingContent::GetEntityCount() const noexcept {
    return ownBlock ? ownBlock.GetPointer()->GetEntityCount() : 0;
}

inline std::uint32_t DrawingContent::GetMarkupCount() const noexcept {
    return ownBlock ? ownBlock.GetPointer()->GetMarkupCount() : 0;
}

inline std::uint32_t DrawingContent::AddBlock(const RkgCountedPtr<RkDrawingBlock>& block) {
    blocks.Append(block);
    return 0;
}

inline RkDrawingBlock* DrawingContent::GetBlock(std::uint32_t index) const {
    return index < blocks.size ? blocks.data[index].GetPointer() : nullptr;
}

inline bool DrawingContent::HasContent() const noexcept {
    return GetEntityCount() != 0 || GetMarkupCount() != 0 || blocks.size != 0;
}

}  // namespace palvex::detail
