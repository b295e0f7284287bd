#pragma once
// One sheet of a 2D drawing: size, scale, reference point and graphics
// indices. Its drawing blocks, views and sheet format come with the drawing
// content; until then a sheet counts no elements.

#include <cstdint>

#include "base/RkStep.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class PALVEX_API RkDrawingSheet : public RkStep {
public:
    static constexpr std::uint16_t kNoGraphicsIndex = 0xFFFF;

    RkDrawingSheet() noexcept = default;
    // The RkStep part and every field.
    RkDrawingSheet(const RkDrawingSheet& other) = default;
    RkDrawingSheet& operator=(const RkDrawingSheet&) = delete;
    ~RkDrawingSheet() override;

    // 1000551; also 1000041 and 1000040. PRC type 0.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    // A new empty sheet: 0, or 200 with a null result when allocation fails.
    static std::uint32_t Create(RkDrawingSheet*& sheet);

    // Elements the sheet gives a drawing tessellation: its views, plus one
    // for its own content. 0 while sheets hold no content.
    std::uint32_t TessellatedEntityCount() const noexcept { return 0; }

    const Point2& GetSize() const noexcept { return size; }
    // 0xFFFFFFFF, size unchanged, unless both components exceed 1e-12.
    std::uint32_t SetSize(const Point2& newSize);
    double GetScale() const noexcept { return scale; }
    // 20, scale unchanged, when its magnitude is below 1e-12.
    std::uint32_t SetScale(double newScale);
    // 0 when the sheet has a size (squared diagonal at least 1e-12), else 200.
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
    Point2 size;
    Point2 referencePoint;
    double scale = 1.0;
    std::uint8_t flag = 1;
    std::uint16_t firstGraphicsIndex = kNoGraphicsIndex;
    std::uint16_t secondGraphicsIndex = kNoGraphicsIndex;
};
