#pragma once
// The base of every representation of a real markup: its placements, fonts,
// text scale and angle, colour choices, frame flag and type, and the markup
// it was read from. Also the shared drawing aids of the representations:
// the leader-end symbol and the text-scale rules.

#include <cstdint>

#include "base/RkString.h"
#include "fontmgr/RkFontKey.h"
#include "geometry/RkMatrix.h"
#include "markup/representation/RkKRi.h"
#include "markup/representation/RkKRiPlacement.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkMarkup;
class RkMarkupPosition;

// Two sizes a symbol's draw writes for whoever shares the record (both the
// symbol's outer size); shared by copies of the representation.
class PALVEX_API RkKRiSizeRecord : public RkMemoryManageableObject {
public:
    double First = 0.0;
    double Second = 0.0;
};

class PALVEX_API RkKRiMarkup : public RkKRi {
public:
    // The leader-end symbol drawn for a negative code other than -5.
    static constexpr std::int32_t kDefaultEndSymbol = -4;

    RkKRiMarkup() noexcept;
    // Own copies of the placements and the own colour; shared references,
    // text and markup shared; default font keys; own angle 0.
    RkKRiMarkup(const RkKRiMarkup& other);
    // The frame flag and type, option byte, placed flag and the shared
    // members; everything else keeps its value.
    RkKRiMarkup& operator=(const RkKRiMarkup& other);
    ~RkKRiMarkup() override;

    PALVEX_KRI_KIND();
    RkKRi* Clone() const override;
    // The own colour when set, else the parameter's default colour.
    const std::uint8_t* Color(const RkMarkupTessParam& parameters) const override;
    // Override colour, colour index, text colour, else the default colour.
    void ApplyColor(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters, RkKGraphicState& state,
                    std::uint8_t force) override;
    // A main placement is set.
    bool HasContent() const override { return !mainPlacement.IsNull(); }
    void SetLabel(const RkString& text) override { RkKRi::SetLabel(text); }
    bool ReservedSlot24() const override { return false; }

    // Slot 30.
    virtual void SetFrameFlag(std::uint8_t on) { frameFlag = on != 0 ? 1 : 0; }
    // Slot 31: false without a main placement.
    virtual bool GetPlacementAxes(RkgAxis2Placement& out) const;
    // Slots 32, 33: the main placement's shared reference; setting one
    // without a main placement raises RkStrongAssertFailed.
    virtual RkMemoryManageableObject* GetPlacementReference() const;
    virtual void SetPlacementReference(const RkgCountedPtr<RkMemoryManageableObject>& reference);
    // Slot 34.
    virtual void SetSourceMarkup(RkgCountedPtr<RkMarkup> markup);
    // Slot 35: a copy of the other's main placement, its angle 0.
    virtual void CopyPlacementFrom(const RkKRiMarkup& other);
    // Slot 36: the parameter's second colour, when set.
    virtual void ApplySecondColor(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters,
                                  RkKGraphicState& state, std::uint8_t force);
    virtual bool ReservedSlot37() const { return false; }
    // Slots 38 to 41.
    virtual const RkFontKey* FontKey() const { return &fontKey; }
    virtual void SetFontKey(const RkFontKey& key) { fontKey = key; }
    virtual const RkFontKey* SymbolFontKey() const { return &symbolFontKey; }
    virtual void SetSymbolFontKey(const RkFontKey& key) { symbolFontKey = key; }
    // Slot 42: text scale from the parameter's text height; the colour index
    // and the RTF reader's pending colour cleared.
    virtual void CreateTexts(const RkMarkupTessParam& parameters);

    // The override colour alone, when set (the dimensions' and symbols' rule).
    void ApplyParameterColor(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters, RkKGraphicState& state,
                             std::uint8_t force);

    // A new main placement on the axis system (the old one released).
    void SetPlacement(const RkgAxis2Placement& axes, const RkgCountedPtr<RkMemoryManageableObject>& reference);
    // Replaces the main or the second placement.
    void SetMainPlacement(const RkgCountedPtr<RkKRiPlacement>& placement) { mainPlacement = placement; }
    void SetSecondPlacement(const RkgCountedPtr<RkKRiPlacement>& placement) { secondPlacement = placement; }
    const RkgCountedPtr<RkKRiPlacement>& GetMainPlacement() const noexcept { return mainPlacement; }
    const RkgCountedPtr<RkKRiPlacement>& GetSecondPlacement() const noexcept { return secondPlacement; }
    // The main placement's angle; without one the own angle, which GetAngle
    // does not answer.
    void SetAngle(float degrees) noexcept;
    float GetAngle() const noexcept;
    float GetOwnAngle() const noexcept { return ownAngle; }
    void SetPlaced(std::uint8_t value) noexcept { placed = value; }
    std::uint8_t IsPlaced() const noexcept { return placed; }
    // The root part's colour, always set.
    const std::uint8_t* GetColor() const noexcept { return RootColor(); }
    // The own colour, or null.
    const std::uint8_t* GetOwnColor() const noexcept { return ownColor; }
    // 0x00BBGGRR into the own colour block.
    void SetOwnColor(std::uint32_t value);
    // The RTF reader's pending colour, unless a colour index is set.
    void TakeRtfTextColor() noexcept;
    // When the text scale is 0: 10.0 / scale x the scale factor (when its
    // flag is set).
    void ComputeDefaultTextScale(const RkMarkupTessParam& parameters) noexcept;
    // The text height, or 2.0 / scale x the same factor.
    float ComputeSymbolTextScale(const RkMarkupTessParam& parameters) const noexcept;

    std::uint8_t GetFrameFlag() const noexcept { return frameFlag; }
    std::int32_t GetColorIndex() const noexcept { return colorIndex; }
    void SetColorIndex(std::int32_t value) noexcept { colorIndex = value; }
    std::uint32_t GetFrameType() const noexcept { return frameType; }
    void SetFrameType(std::uint32_t value) noexcept { frameType = value; }
    float GetTextScale() const noexcept { return textScale; }
    void SetTextScale(float value) noexcept { textScale = value; }
    std::uint8_t GetTextsDue() const noexcept { return textsDue; }
    void SetTextsDue(std::uint8_t value) noexcept { textsDue = value; }
    const RkgCountedPtr<RkMarkup>& GetSourceMarkup() const noexcept { return sourceMarkup; }

    // Values the engine keeps for its subclasses: the second text, the option
    // byte (the symbol form), the shared references (A: the size record, which
    // a holder attaches to learn the symbol size a draw used), the 3D and 2D
    // values (the base anchors) and the spacing unit.
    RkString SecondText;
    std::uint8_t Option = 0;
    RkgCountedPtr<RkKRiSizeRecord> SharedReferenceA;
    RkgCountedPtr<RkMemoryManageableObject> SharedReferenceB;
    Point3 Value3d;
    Point2 Value2d;
    float SpacingUnit = 0.0f;

private:
    std::uint8_t frameFlag = 0;
    std::int32_t colorIndex = -1;
    std::uint32_t frameType = 0;
    std::uint8_t* ownColor = nullptr;
    float textScale = 0.0f;
    std::uint8_t textsDue = 1;
    RkgCountedPtr<RkKRiPlacement> mainPlacement;
    std::uint8_t placed = 0;
    RkgCountedPtr<RkMarkup> sourceMarkup;
    RkFontKey fontKey;
    RkFontKey symbolFontKey;
    float ownAngle = 0.0f;
    RkgCountedPtr<RkKRiPlacement> secondPlacement;
};

// The placement of a representation from its markup's position (or the
// first leader's), else from the markup's view: 0 when placed, -1 (nothing
// changed) without a plane. The out matrix, when given, receives the
// placement's matrix alone.
PALVEX_API std::int32_t ComputeMarkupPlacement(RkKRiMarkup& representation, const RkMarkup& markup,
                                               const RkMarkupPosition* position, const RkMarkupTessParam& parameters,
                                               RkMatrix* out);

// The symbol that marks a leader end or a point at `point`: code 1 and up a
// symbol entry of that kind, 0 an empty fixed-size block (when the normal
// has a length), -4 and -5 a cone of fixed screen size along the direction
// (tip at the point for -4, base for -5); other negative codes are -4. The
// colour, when given, under the colour discipline.
PALVEX_API void DrawLeaderEndSymbol(RkMarkupTessData& buffer, RkKGraphicState& state, const double point[3],
                                    const double normal[3], const double direction[3], std::int32_t code,
                                    const std::uint8_t* color);
