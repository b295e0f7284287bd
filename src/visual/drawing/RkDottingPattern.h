#pragma once
// A fill of dots at a pitch, in an optional colour.
// Members on other floors (see docs/layout.md): serialization/graphics.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "visual/styles/RkPattern.h"
#include "visual/RkRgbColors.h"

class PALVEX_API RkDottingPattern : public RkPattern {
public:
    static constexpr std::uint32_t kNoColor = 0xFFFFFFFF;

    RkDottingPattern() noexcept = default;
    explicit RkDottingPattern(double pitch) noexcept : pitch(pitch) {}
    RkDottingPattern(const RkDottingPattern& other) = default;
    RkDottingPattern& operator=(const RkDottingPattern&) = delete;
    ~RkDottingPattern() override;

    // 1001503, then the pattern's chain; PRC 723.
    RKG_KIND(RkPattern);
    std::uint32_t GetPRCType() const override;
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;

    // Option flag, colour index and pitch (as doubles).
    bool IsSame(const RkPattern& other) const override;
    std::uint32_t SplitPRCBase(const RkUuid* fileStructureId, RkPattern** copy,
                               RkPRCBaseWithFileStructure& record) const override;
    // The colour index when there is one.
    std::uint32_t GetColorIndices(RkgArray<std::uint32_t>& indices) const override;
    std::uint32_t UpdateColorIndices(const RkgArray<std::uint32_t>& oldIndices,
                                     const RkgArray<std::uint32_t>& newIndices) override;
    RkPattern* Clone() const override;

    // 20 unless the pitch is above 0; 200 when allocation fails. Count 0.
    static std::uint32_t Create(double pitch, RkDottingPattern*& out);

    // The session colour at the index; black for none or an index that is
    // not a colour's first float.
    RkRgbColor GetColor() const;

    double GetPitch() const noexcept { return pitch; }
    std::uint32_t GetColorIndex() const noexcept { return colorIndex; }
    void SetColorIndex(std::uint32_t index) noexcept { colorIndex = index; }
    bool GetOptionFlag() const noexcept { return optionFlag != 0; }
    void SetOptionFlag(bool value) noexcept { optionFlag = value ? 1 : 0; }

private:
    std::uint8_t optionFlag = 0;
    double pitch = 1.0;
    std::uint32_t colorIndex = kNoColor;
};
