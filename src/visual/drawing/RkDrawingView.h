#pragma once
// A view placed on a drawing sheet: its own drawing content and further
// blocks, placement, scale and angle, an optional entity filter and clip
// frame, and its texts.
// Members on other floors (see docs/layout.md): serialization/drawings.

#include <cstdint>
#include <memory>

#include "base/RkStep.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"
#include "visual/drawing/RkDrawingContent.h"
#include "visual/drawing/RkDrwClipFrame.h"

class RkFilter;

class PALVEX_API RkDrawingView : public RkStep {
public:
    static constexpr std::uint32_t kNoKind = 0xFFFFFFFF;

    RkDrawingView() noexcept;
    // The RkStep part, the source link object (the same pointer), the source
    // object (shared), placement, scale, angle and kind. No content, objects,
    // texts, source link handle, filter or clip frame.
    RkDrawingView(const RkDrawingView& other);
    RkDrawingView& operator=(const RkDrawingView&) = delete;
    // Deletes the clip frame and releases what the view holds.
    ~RkDrawingView() override;

    // 1000553; also 1000041 and 1000040. PRC type 0.
    RKG_KIND(RkStep);

    // Native form: the base block; unless short mode the blocks, the objects
    // (operators) and the own block; the source object; filter; clip frame;
    // placement points, scale, angle and kind. The source link and the
    // texts do not travel. Scale, angle and clip frame read through their
    // setters: a value they refuse fails the read.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void SerializeContent(RkSerialization& stream);

    // A new view of that kind: 0, or 200 with a null result when allocation
    // fails.
    static std::uint32_t Create(std::uint32_t kind, RkDrawingView*& view);
    // A new view by the copy constructor (count 0) with its own copy of the
    // filter; never the clip frame. A failed allocation raises
    // RkStrongAssertFailed.
    RkDrawingView* Clone() const;

    // As for a sheet, on the view's own block and block list.
    std::uint32_t AddEntity(const RkgCountedPtr<RkDrwEntity>& entity) { return content.AddEntity(entity); }
    RkDrwEntity* GetEntity(std::uint32_t index) const { return content.GetEntity(index); }
    std::uint32_t GetEntityCount() const noexcept { return content.GetEntityCount(); }
    std::uint32_t AddMarkup(const RkgCountedPtr<RkMarkup>& markup) { return content.AddMarkup(markup); }
    RkMarkup* GetMarkup(std::uint32_t index) const { return content.GetMarkup(index); }
    std::uint32_t GetMarkupCount() const noexcept { return content.GetMarkupCount(); }
    RkDrawingBlock* GetOwnBlock() const noexcept { return content.GetOwnBlock(); }
    std::uint32_t AddBlock(const RkgCountedPtr<RkDrawingBlock>& block) { return content.AddBlock(block); }
    RkDrawingBlock* GetBlock(std::uint32_t index) const { return content.GetBlock(index); }
    std::uint32_t GetBlockCount() const noexcept { return content.GetBlockCount(); }

    // 200 for null; else appended, 0.
    std::uint32_t AddObject(const RkgCountedPtr<RkgCountedObjectWithType>& object);
    // Null at or past the count.
    RkgCountedObjectWithType* GetObject(std::uint32_t index) const;
    std::uint32_t GetObjectCount() const noexcept { return objects.size; }

    // The view refers either to a linked object (a handle and an object,
    // neither counted) or to a source object it holds, never both.
    // 200 for a null handle or object; 0xFFFFFFFF once either reference is
    // set; else both stored, 0.
    std::uint32_t SetSourceLink(void* const& handle, RkgCountedObjectWithType* object);
    // 200 for null; 0xFFFFFFFF once a source link object or a source object
    // is set; else held, 0.
    std::uint32_t SetSourceObject(const RkgCountedPtr<RkgCountedObjectWithType>& object);
    void* GetSourceLinkHandle() const noexcept { return sourceLinkHandle; }
    RkgCountedObjectWithType* GetSourceLinkObject() const noexcept { return sourceLinkObject; }
    RkgCountedObjectWithType* GetSourceObject() const noexcept { return sourceObject.GetPointer(); }

    // 200 for null; else the old filter released and the new one held, 0.
    std::uint32_t SetFilter(const RkgCountedPtr<RkFilter>& newFilter);
    RkFilter* GetFilter() const noexcept { return filter.GetPointer(); }

    const Point2& GetFirstPlacementPoint() const noexcept { return firstPlacementPoint; }
    void SetFirstPlacementPoint(const Point2& point) noexcept { firstPlacementPoint = point; }
    const Point2& GetSecondPlacementPoint() const noexcept { return secondPlacementPoint; }
    void SetSecondPlacementPoint(const Point2& point) noexcept { secondPlacementPoint = point; }
    double GetScale() const noexcept { return scale; }
    // 20 when its magnitude is below 1e-12; else stored, 0.
    std::uint32_t SetScale(double newScale);
    double GetAngle() const noexcept { return angle; }
    // 20 unless 0 <= angle <= 2 pi (radians); else stored, 0.
    std::uint32_t SetAngle(double newAngle);

    // 200 for null; 20 for a frame without kind, which stays the caller's;
    // else the view owns the frame and deletes the one it held, 0. The frame
    // already held changes nothing.
    std::uint32_t SetClipFrame(RkDrwClipFrame* frame);
    RkDrwClipFrame* GetClipFrame() const noexcept { return clipFrame.get(); }
    // 0 without frame or with a frame of a set kind; 0xFFFFFFFF otherwise.
    std::uint32_t CheckClipFrame() const;

    std::uint32_t GetKind() const noexcept { return kind; }
    std::uint32_t SetKind(std::uint32_t newKind) noexcept;

    // Appended (shared) unless an equal text is listed; 0 either way.
    std::uint32_t AddString(const RkString& text);
    const RkgArray<RkString>& GetStrings() const noexcept { return strings; }
    // The first entry with the same text (null texts equal each other and
    // nothing else), -1 when none.
    static std::int32_t FindString(const RkgArray<RkString>& list, const RkString& text);

private:
    palvex::detail::DrawingContent content;
    RkgArray<RkgCountedPtr<RkgCountedObjectWithType>> objects;
    void* sourceLinkHandle = nullptr;
    RkgCountedObjectWithType* sourceLinkObject = nullptr;
    RkgCountedPtr<RkgCountedObjectWithType> sourceObject;
    RkgCountedPtr<RkFilter> filter;
    Point2 firstPlacementPoint;
    Point2 secondPlacementPoint;
    double scale = 1.0;
    double angle = 0.0;
    std::unique_ptr<RkDrwClipFrame> clipFrame;
    std::uint32_t kind = kNoKind;
    RkgArray<RkString> strings;
};
