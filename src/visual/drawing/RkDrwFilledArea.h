#pragma once
// An area of a drawing bounded by closed curves and filled with a pattern of
// the session's pattern table.
// Members on other floors (see docs/layout.md): serialization/drawings.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "visual/drawing/RkDrwEntity.h"

class RkgCurve;

class PALVEX_API RkDrwFilledArea : public RkDrwEntity {
public:
    static constexpr std::uint32_t kNoPattern = 0xFFFFFFFF;

    RkDrwFilledArea() noexcept = default;
    RkDrwFilledArea(const RkDrwFilledArea&) = delete;
    RkDrwFilledArea& operator=(const RkDrwFilledArea&) = delete;
    ~RkDrwFilledArea() override;

    // 1000168, then the entity's chain.
    RKG_KIND(RkDrwEntity);

    // The union of the boundary curves' boxes (null curves skipped); a
    // geometry failure is returned at once.
    std::uint32_t ComputeBoundingBox(Box3& box, const RkMatrix* matrix) const override;

    // Native form: the topology item's data, the boundary curves in the
    // drawing curve's forms (empty entries are not read back), mode, the
    // pattern's file-structure index (-1 when it does not hold it), angle,
    // scale and flag. Angle and scale read through their setters: a value
    // they refuse fails the read.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void SerializeContent(RkSerialization& stream);

    // 20 without a pattern, -1 without curves, 200 when allocation fails;
    // else an area sharing the curves, count 0.
    static std::uint32_t Create(const RkgArray<RkgCountedPtr<RkgCurve>>& curves, std::uint32_t areaMode,
                                std::uint32_t patternIndex, RkDrwFilledArea*& out);

    const RkgArray<RkgCountedPtr<RkgCurve>>& GetCurves() const noexcept { return curves; }
    std::uint32_t GetAreaMode() const noexcept { return areaMode; }
    std::uint32_t GetPatternIndex() const noexcept { return patternIndex; }

    // Radians within [-2 pi, 2 pi], else 20 and unchanged.
    std::uint32_t SetAngle(double angle);
    double GetAngle() const noexcept { return angle; }
    // 20, unchanged, for a magnitude below 1e-12.
    std::uint32_t SetScale(double scale);
    double GetScale() const noexcept { return scale; }
    void SetFlag(std::uint8_t value) noexcept { flag = value; }
    std::uint8_t GetFlag() const noexcept { return flag; }

private:
    RkgArray<RkgCountedPtr<RkgCurve>> curves;
    std::uint32_t areaMode = 2;
    std::uint32_t patternIndex = kNoPattern;
    double angle = 0.0;
    double scale = 1.0;
    std::uint8_t flag = 0;
};
