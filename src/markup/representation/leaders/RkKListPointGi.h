#pragma once
// One leader of a link representation as a point list: its points from the
// leader's far end towards the text, the terminators at both ends, the
// points of the markup leader's secondary positions as a sub-list, and the
// anchor codes, flags and stub record read from the markup leader. Lists are
// counted; copies of a list own their points and share everything else.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "markup/representation/RkKRiArrow.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkKGraphicState;
class RkMarkupLeader;
class RkMarkupTessData;
class RkMarkupTessParam;
class RkgPlane;

class PALVEX_API RkKListPointGi : public RkMemoryManageableObject {
public:
    // Flag bits.
    static constexpr std::uint32_t kFlagBit2 = 4;
    static constexpr std::uint32_t kHideFlag1 = 8;
    static constexpr std::uint32_t kAnchorOnly = 64;
    static constexpr std::uint32_t kHideFlag2 = 0x2000;
    // Arrow kinds are 0 to 19.
    static constexpr std::uint32_t kArrowKindCount = 20;

    RkKListPointGi() noexcept = default;
    explicit RkKListPointGi(const Point3& first);
    // Own points; arrows, sub-list and linked object shared.
    RkKListPointGi(const RkKListPointGi& other);
    RkKListPointGi& operator=(const RkKListPointGi&) = delete;
    ~RkKListPointGi() override;

    const RkgArray<Point3>& Points() const noexcept { return points; }
    RkgArray<Point3>& Points() noexcept { return points; }
    void AppendPoint(const Point3& point) { points.Append(point); }
    // Raises RkStrongAssertFailed for j outside the points.
    void SetPoint(std::int32_t j, const Point3& point);

    // The low byte of the kind is the arrow kind. A negative kind, or an
    // arrow already there, changes nothing: true. A kind of 20 or more:
    // false. Otherwise a new arrow of that kind: true.
    bool SetFirstArrow(std::int32_t kind);
    bool SetSecondArrow(std::int32_t kind);
    void GetFirstArrow(RkgCountedPtr<RkKRiArrow>& out) const { out = firstArrow; }
    void GetSecondArrow(RkgCountedPtr<RkKRiArrow>& out) const { out = secondArrow; }
    const RkgCountedPtr<RkKRiArrow>& FirstArrow() const noexcept { return firstArrow; }
    const RkgCountedPtr<RkKRiArrow>& SecondArrow() const noexcept { return secondArrow; }
    // On the first arrow, when there is one: the size and the angle, each
    // only when its magnitude is at least 1e-12. True.
    bool SetFirstArrowSizes(double size, double angle);
    // Both values whatever they are; false without a second arrow.
    bool SetSecondArrowSizes(double size, double angle);

    // A new empty sub-list when there is none.
    void CreateSubList();
    RkgCountedPtr<RkKListPointGi>& SubList() noexcept { return subList; }
    const RkgCountedPtr<RkKListPointGi>& SubList() const noexcept { return subList; }
    // The 3D points of the holder's positions (a markup leader's secondary
    // positions), last first, appended: 0; -1 with nothing appended when the
    // holder or the plane is null or the holder has no position.
    std::int32_t AppendPositionsReversed(const RkgCountedPtr<RkMarkupLeader>& holder, const RkgPlane* plane);
    // One polyline of the points, ended at the parent's first point when the
    // parent is given and the drawn flag is set.
    void DrawSubList(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters, RkKGraphicState& state,
                     const RkKListPointGi* parent) const;

    std::uint32_t GetFlags() const noexcept { return flags; }
    void SetFlag(std::uint32_t bit, bool on) noexcept { flags = on ? (flags | bit) : (flags & ~bit); }
    bool HasFlag(std::uint32_t bit) const noexcept { return (flags & bit) != 0; }
    // None of the hide flags and anchor-only.
    bool IsDrawn() const noexcept { return (flags & (kHideFlag1 | kHideFlag2 | kAnchorOnly)) == 0; }

    std::int32_t AnchorCode1 = 0;
    std::int32_t AnchorCode2 = -1;
    // 1: a landing leader.
    std::int32_t DataFlag = 0;
    // The markup leader's stub record (an RkMarkupLeaderStub), shared.
    RkgCountedPtr<RkMemoryManageableObject> LinkedObject;
    // For a sub-list: joined to the parent's first point when drawn.
    std::uint8_t DrawnFlag = 1;

private:
    RkgArray<Point3> points;
    std::uint32_t flags = 0;
    RkgCountedPtr<RkKRiArrow> firstArrow;
    RkgCountedPtr<RkKRiArrow> secondArrow;
    RkgCountedPtr<RkKListPointGi> subList;
};
