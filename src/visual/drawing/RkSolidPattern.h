#pragma once
// A fill in one colour or one material. The field holds an index with bit 31
// set for a material, clear for a colour; 0xFFFFFFFF is neither.
// Members on other floors (see docs/layout.md): serialization/graphics.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "visual/styles/RkPattern.h"

class RkDrwPicture;

class PALVEX_API RkSolidPattern : public RkPattern {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    static constexpr std::uint32_t kMaterialBit = 0x80000000;

    RkSolidPattern() noexcept = default;
    RkSolidPattern(const RkSolidPattern& other) = default;
    RkSolidPattern& operator=(const RkSolidPattern&) = delete;
    ~RkSolidPattern() override;

    // 1001502, then the pattern's chain; PRC 725.
    RKG_KIND(RkPattern);
    std::uint32_t GetPRCType() const override;
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;

    // The colour-or-material field.
    bool IsSame(const RkPattern& other) const override;
    std::uint32_t SplitPRCBase(const RkUuid* fileStructureId, RkPattern** copy,
                               RkPRCBaseWithFileStructure& record) const override;
    // A colour's index; nothing for a material or for none.
    std::uint32_t GetColorIndices(RkgArray<std::uint32_t>& indices) const override;
    // 20 for a material.
    std::uint32_t UpdateColorIndices(const RkgArray<std::uint32_t>& oldIndices,
                                     const RkgArray<std::uint32_t>& newIndices) override;
    RkPattern* Clone() const override;

    // The field as given, bit 31 included; 200 when allocation fails. Count 0.
    static std::uint32_t Create(std::uint32_t colorIndex, RkSolidPattern*& out);
    // A pattern on a texture application of the drawing picture's image over
    // a new generic material, both stored in the session's material table;
    // the texture is scaled by the picture's drawing size times `scale`. The
    // creator's refusal is returned with no pattern; a null picture raises
    // RkStrongAssertFailed. Count 0.
    static std::uint32_t CreateTextured(const RkgCountedPtr<RkDrwPicture>& picture, const double translation[2],
                                        double angle, double scale, RkSolidPattern*& out);

    void SetColorIndex(std::uint32_t value) noexcept { field = value; }
    // Bit 31 set over the index unless it is 0xFFFFFFFF.
    void SetMaterialIndex(std::uint32_t value) noexcept { field = value == kNone ? kNone : value | kMaterialBit; }
    bool IsMaterial() const noexcept { return field != kNone && (field & kMaterialBit) != 0; }
    std::uint32_t GetMaterialIndex() const noexcept { return IsMaterial() ? field & ~kMaterialBit : kNone; }
    // The colour; for a material the colour the session's material at the
    // index reports, none past the table.
    std::uint32_t GetColorIndex() const;
    std::uint32_t GetField() const noexcept { return field; }

private:
    std::uint32_t field = kNone;
};
