#pragma once
// The root of the markup representations: the transient object a markup
// tessellation request builds for one markup, which reads it, lays it out
// and draws it. It holds the two labels, a flag word and a colour, answers a
// small kind code in place of the library's type ids, and defines the
// operations every representation answers.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkKGraphicState;
class RkMarkupTessData;
class RkMarkupTessParam;

namespace palvex::detail {

// The kind test of every representation class: its own code, the codes of
// its representation bases from the markup base down (the table of kind
// codes), and the library's root id 1000040.
PALVEX_API bool RepresentationKindAccepts(std::uint32_t ownKind, std::uint32_t type) noexcept;

}  // namespace palvex::detail

// The type and kind test of a representation: its kinds form a table of their
// own, in which a kind accepts its ancestors' ids. In the class's public
// section, and in its source file with the class's kind.
#define PALVEX_KRI_KIND()                   \
    std::uint32_t GetType() const override; \
    bool IsOfType(std::uint32_t type) const override

#define PALVEX_DEFINE_KRI_KIND(Class, kind)                     \
    std::uint32_t Class::GetType() const { return (kind); }     \
    bool Class::IsOfType(std::uint32_t type) const {            \
        return palvex::detail::RepresentationKindAccepts((kind), type); \
    }

class PALVEX_API RkKRi : public RkMemoryManageableObject {
public:
    // Kind codes (2 is not used).
    static constexpr std::uint32_t kKindRoot = 0;
    static constexpr std::uint32_t kKindMarkup = 1;
    static constexpr std::uint32_t kKindTolerance = 3;
    static constexpr std::uint32_t kKindDimension = 4;
    static constexpr std::uint32_t kKindRoughness = 5;
    static constexpr std::uint32_t kKindReference = 6;
    static constexpr std::uint32_t kKindNote = 7;
    static constexpr std::uint32_t kKindLocator = 8;
    static constexpr std::uint32_t kKindLineWelding = 9;
    static constexpr std::uint32_t kKindSpotWelding = 10;
    static constexpr std::uint32_t kKindFastener = 11;
    static constexpr std::uint32_t kKindMeasurementPoint = 12;
    static constexpr std::uint32_t kKindLink = 13;
    static constexpr std::uint32_t kKindTable = 14;
    static constexpr std::uint32_t kKindNoa = 15;
    static constexpr std::uint32_t kKindBalloon = 16;

    // Flag word bits.
    static constexpr std::uint32_t kFlagBit2 = 4;
    static constexpr std::uint32_t kFlagBit3 = 8;
    static constexpr std::uint32_t kFlagLink = 64;
    static constexpr std::uint32_t kFlagNote = 128;

    RkKRi() noexcept;
    // Root part copied, labels shared, colour, flags and index copied.
    RkKRi(const RkKRi& other);
    RkKRi& operator=(const RkKRi& other);
    ~RkKRi() override;

    // Slot 1: the kind code; slot 2: the kind test.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // Slot 4.
    std::uint32_t GetPRCType() const override;
    // Slot 5: a new object of the same class.
    virtual RkKRi* Clone() const;
    // Slot 6: the parameter's leader line colour.
    virtual const std::uint8_t* LineColor(const RkMarkupTessParam& parameters) const;
    // Slot 7: the colour of a representation without its own.
    virtual const std::uint8_t* Color(const RkMarkupTessParam& parameters) const;
    // Slot 8: the parameter's default colour, written under the colour
    // discipline; force writes it without consulting or updating the state.
    virtual void ApplyColor(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters, RkKGraphicState& state,
                            std::uint8_t force);
    virtual bool ReservedSlot9() const { return true; }
    // Slot 10: the string shares the second label.
    virtual void GetLabel2(RkString& out) const;
    // Slot 11.
    virtual bool HasContent() const { return false; }
    virtual bool ReservedSlot12() const { return false; }
    virtual void ReservedSlot13() {}
    // Slots 14, 15.
    virtual const RkString* Label() const { return &label; }
    virtual void SetLabel(const RkString& text) { label = text; }
    virtual bool ReservedSlot16() const { return false; }
    // Slot 17: the anchor point in output coordinates; none here.
    virtual bool GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState& state);
    // Slot 18: the reference point; slot 17's answer here.
    virtual bool ComputeReferencePoint(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState& state);
    // Slot 19.
    virtual bool GetAnchor2d(double& x, double& y) const;
    virtual bool ReservedSlot20() const { return false; }
    // Slot 21.
    virtual bool AcceptsIndex(std::uint32_t) const { return true; }
    virtual bool ReservedSlot22() const { return false; }
    virtual std::uint32_t ReservedSlot23() const { return 0; }
    virtual bool ReservedSlot24() const { return false; }
    // Slot 25: nothing in every class.
    virtual void SetOption(std::uint8_t) {}
    // Slot 26: bit value 4 of the flag word.
    virtual void SetFlagBit2(std::uint8_t on);
    virtual bool ReservedSlot27() const { return false; }
    virtual std::uint32_t ReservedSlot28() const { return 0; }
    // Slot 29: the label here.
    virtual void SetText(const RkString& text) { label = text; }

    // Bit value 8 of the flag word.
    void SetFlagBit3(std::uint8_t on) noexcept;
    std::uint32_t GetFlags() const noexcept { return flags; }
    void SetFlags(std::uint32_t value) noexcept { flags = value; }
    const RkString& GetSecondLabel() const noexcept { return secondLabel; }
    void SetSecondLabel(const RkString& text) { secondLabel = text; }
    std::uint16_t GetIndex() const noexcept { return index; }
    void SetIndex(std::uint16_t value) noexcept { index = value; }
    // The representation's own drawing colour (white at construction).
    const std::uint8_t* RootColor() const noexcept { return color; }
    void SetRootColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) noexcept {
        color[0] = red;
        color[1] = green;
        color[2] = blue;
    }

protected:
    // Writes the colour under the discipline, or forced.
    static void WriteColor(RkMarkupTessData& buffer, RkKGraphicState& state, const std::uint8_t rgb[3],
                           std::uint8_t force);

private:
    std::uint16_t index = 0xFFFF;
    RkString label;
    RkString secondLabel;
    std::uint32_t flags = 0;
    std::uint8_t color[3] = {255, 255, 255};
};
