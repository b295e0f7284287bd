#pragma once
// One sheet of a 2D drawing: an optional sheet format, size, scale, its own
// drawing content and further blocks, and the views placed on it.
// Members on other floors (see docs/layout.md): serialization/drawings.

#include <cstdint>

#include "base/RkStep.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"
#include "visual/drawing/RkDrawingContent.h"
#include "visual/drawing/RkDrawingSheetFormat.h"
#include "visual/drawing/RkDrawingView.h"

class PALVEX_API RkDrawingSheet : public RkStep {
public:
    static constexpr std::uint16_t kNoGraphicsIndex = 0xFFFF;

    RkDrawingSheet() noexcept = default;
    // The RkStep part, the format and views (shared) and the values; no own
    // block and no further blocks.
    RkDrawingSheet(const RkDrawingSheet& other);
    RkDrawingSheet& operator=(const RkDrawingSheet&) = delete;
    // Releases the format, views, blocks and own block, in that order.
    ~RkDrawingSheet() override;

    // 1000551; also 1000041 and 1000040. PRC type 0.
    RKG_KIND(RkStep);

    // Native form: the base block; unless short mode the views, blocks and
    // own block; the format; size and reference point; from 5341 scale,
    // flag and the line styles (below 6004 the first as stored, from 6004
    // both as graphics indices; a sheet of 6004 to 6008 reads the second as
    // none). A scale its setter refuses fails the read.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void SerializeContent(RkSerialization& stream);

    // A new sheet holding the format (or none): 0, or 200 with a null result
    // when allocation fails.
    static std::uint32_t Create(RkDrawingSheetFormat* format, RkDrawingSheet*& sheet);

    // Entities and markups go to the sheet's own block, made on first use
    // (its failure answered); 200 for null. Queries without own block answer
    // null or 0 and make none.
    std::uint32_t AddEntity(const RkgCountedPtr<RkDrwEntity>& entity) { return content.AddEntity(entity); }
    RkDrwEntity* GetEntity(std::uint32_t index) const { return content.GetEntity(index); }
    std::uint32_t GetEntityCount() const noexcept { return content.GetEntityCount(); }
    std::uint32_t AddMarkup(const RkgCountedPtr<RkMarkup>& markup) { return content.AddMarkup(markup); }
    RkMarkup* GetMarkup(std::uint32_t index) const { return content.GetMarkup(index); }
    std::uint32_t GetMarkupCount() const noexcept { return content.GetMarkupCount(); }
    RkDrawingBlock* GetOwnBlock() const noexcept { return content.GetOwnBlock(); }
    // Appended as given, null included; 0.
    std::uint32_t AddBlock(const RkgCountedPtr<RkDrawingBlock>& block) { return content.AddBlock(block); }
    // Null at or past the count.
    RkDrawingBlock* GetBlock(std::uint32_t index) const { return content.GetBlock(index); }
    std::uint32_t GetBlockCount() const noexcept { return content.GetBlockCount(); }

    // 200 for null; else appended, 0.
    std::uint32_t AddView(const RkgCountedPtr<RkDrawingView>& view);
    const RkgArray<RkgCountedPtr<RkDrawingView>>& Views() const noexcept { return views; }
    RkDrawingSheetFormat* GetFormat() const noexcept { return format.GetPointer(); }

    // Elements the sheet gives a drawing tessellation: one per view, and one
    // for its own content when it has an own entity or markup or any block.
    std::uint32_t TessellatedEntityCount() const noexcept;

    const Point2& GetSize() const noexcept { return size; }
    // 0xFFFFFFFF, size unchanged, unless both components exceed 1e-12.
    std::uint32_t SetSize(const Point2& newSize);
    double GetScale() const noexcept { return scale; }
    // 20, scale unchanged, when its magnitude is below 1e-12.
    std::uint32_t SetScale(double newScale);
    // 0 when the sheet has a size (squared diagonal at least 1e-12) or a
    // format, else 200.
    std::uint32_t CheckDefinition() const;

    const Point2& GetReferencePoint() const noexcept { return referencePoint; }
    void SetReferencePoint(const Point2& point) noexcept { referencePoint = point; }
    std::uint8_t GetFlag() const noexcept { return flag; }
    void SetFlag(std::uint8_t value) noexcept { flag = value; }
    std::uint16_t GetFirstGraphicsIndex() const noexcept { return firstGraphicsIndex; }
    void SetFirstGraphicsIndex(std::uint16_t index) noexcept { firstGraphicsIndex = index; }
    std::uint16_t GetSecondGraphicsIndex() const noexcept { return secondGraphicsIndex; }
    void SetSecondGraphicsIndex(std::uint16_t index) noexcept { secondGraphicsIndex = index; }

private:
    // Members go in reverse order: format, views, blocks, own block.
    palvex::detail::DrawingContent content;
    RkgArray<RkgCountedPtr<RkDrawingView>> views;
    RkgCountedPtr<RkDrawingSheetFormat> format;
    Point2 size;
    Point2 referencePoint;
    double scale = 1.0;
    std::uint8_t flag = 1;
    std::uint16_t firstGraphicsIndex = kNoGraphicsIndex;
    std::uint16_t secondGraphicsIndex = kNoGraphicsIndex;
};
