#pragma once
// The frame that clips a drawing view: a rectangle, a circle or a closed 2D
// curve, with its 2D bounds. Owned by the view that holds it; not counted.
// Members on other floors (see docs/layout.md): serialization/drawings.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgMemory.h"
#include "rkgeom/core/RkgPoint.h"
#include "tessellation/stored/RkStoredW2DTessData.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;
class RkgCurve;

class PALVEX_API RkDrwClipFrame final : public RkgMemoryObject {
public:
    static constexpr std::uint32_t kRectangle = 0;
    static constexpr std::uint32_t kCircle = 1;
    static constexpr std::uint32_t kCurve = 2;
    static constexpr std::uint32_t kNoKind = 0xFFFFFFFF;

    RkDrwClipFrame() noexcept;
    RkDrwClipFrame(const RkDrwClipFrame&) = delete;
    RkDrwClipFrame& operator=(const RkDrwClipFrame&) = delete;
    ~RkDrwClipFrame();

    // Native form, no type id: box, the curve in the drawing curve's forms,
    // the two flags, kind, line style as a graphics index. The preparation
    // registers the line style.
    virtual void Serialize(RkSerialization& stream) const;
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    virtual void PrepareSerialize(RkSerializationWriteContext& context) const;
    void Write(RkSerialization& stream) const { Serialize(stream); }
    std::uint32_t Read(RkDeserialization& stream) { return Deserialize(stream); }

    // 20 for a box with a max below its min (a flat box is taken); else kind
    // rectangle, 0.
    std::uint32_t SetRectangle(const Box2& box);
    // The circle's own status, frame unchanged, when it cannot be made; else
    // kind circle with the circle's square as box, 0.
    std::uint32_t SetCircle(const Point2& centre, double radius);
    // 200 for null; 20 for a curve that is not 2D or not closed; else kind
    // curve with the curve's box, 0.
    std::uint32_t SetCurve(const RkgCountedPtr<RkgCurve>& curve);

    std::uint32_t GetKind() const noexcept { return kind; }
    const Box2& GetBox() const noexcept { return box; }
    const RkgCountedPtr<RkgCurve>& GetCurve() const noexcept { return curve; }
    std::uint16_t GetGraphicsIndex() const noexcept { return graphicsIndex; }

    // The frame curve's stored 2D tessellation, made by TessellateClipFrame.
    RkStoredW2DTessData* GetStoredTessellation() const noexcept { return storedTessellation.GetPointer(); }
    void SetStoredTessellation(const RkgCountedPtr<RkStoredW2DTessData>& tessellation) {
        storedTessellation = tessellation;
    }
    // Drops the exact frame curve once the tessellation replaces it; kind
    // and box stay.
    void ReleaseCurve();

private:
    Box2 box;
    RkgCountedPtr<RkgCurve> curve;
    std::uint8_t firstFlag = 0;
    std::uint8_t secondFlag = 0;
    std::uint32_t kind = kNoKind;
    std::uint16_t graphicsIndex = 0xFFFF;
    RkgCountedPtr<RkStoredW2DTessData> storedTessellation;
};
