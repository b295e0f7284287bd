#pragma once
// The representation of an arrow markup: a leader alone, drawn from the
// markup's position with a terminator at each end.

#include <cstdint>

#include "markup/representation/RkKRiArrow.h"
#include "markup/representation/RkKRiLink.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class PALVEX_API RkKRiLeaderArrow : public RkKRiLink {
public:
    RkKRiLeaderArrow() noexcept = default;
    // The arrows shared with the source.
    RkKRiLeaderArrow(const RkKRiLeaderArrow& other) = default;
    RkKRiLeaderArrow& operator=(const RkKRiLeaderArrow& other);
    ~RkKRiLeaderArrow() override;

    RkKRi* Clone() const override;
    void SetPositionPoint(const Point3& point, std::uint8_t flag) override;
    // Nothing without a main placement; else the first leader's polyline in
    // the placement plane with the first arrow at its start and the second at
    // its end (or its start).
    void GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    // -1 for a null markup; the leaders, then the two end symbols: 0. A markup
    // that is no arrow markup raises RkStrongAssertFailed.
    std::int32_t BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters) override;

    // A kind whose low byte is 20 or more has no shape (255); size and angle
    // are always set.
    void SetFirstArrow(std::int32_t kind, double size, double angle, std::uint8_t flag);
    void SetSecondArrow(std::int32_t kind, double size, double angle, std::uint8_t flag);

    const Point3& GetPositionPoint3d() const noexcept { return positionPoint; }
    const RkgCountedPtr<RkKRiArrow>& FirstArrow() const noexcept { return firstArrow; }
    const RkgCountedPtr<RkKRiArrow>& SecondArrow() const noexcept { return secondArrow; }
    std::uint8_t GetFirstFlag() const noexcept { return firstFlag; }
    std::uint8_t IsSecondAtStart() const noexcept { return secondAtStart; }

private:
    Point3 positionPoint;
    RkgCountedPtr<RkKRiArrow> firstArrow;
    RkgCountedPtr<RkKRiArrow> secondArrow;
    std::uint8_t firstFlag = 1;
    std::uint8_t secondAtStart = 0;
};
