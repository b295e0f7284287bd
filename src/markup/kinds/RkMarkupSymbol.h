#pragma once
// A bare symbol markup, and the arrow: a symbol with an end symbol at each
// end.
// Members on other floors (see docs/layout.md): RkMarkupArrow in serialization/markup; RkMarkupSymbol in
//   serialization/markup.

#include <cstdint>

#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class PALVEX_API RkMarkupSymbol : public RkMarkup {
public:
    RkMarkupSymbol() noexcept = default;
    RkMarkupSymbol(const RkMarkupSymbol& other) = default;
    ~RkMarkupSymbol() override;

    // 1000628, then the markup's ids.
    RKG_KIND(RkMarkup);
    RkMarkup* Clone() const override;
    RkMarkup* ShallowCopy() const override;

    // Own format: type id 1000628, then the markup base's body alone.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeSymbolData(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;
};

class PALVEX_API RkMarkupArrow : public RkMarkupSymbol {
public:
    RkMarkupArrow() noexcept = default;
    // Both end symbols shared, both flags copied.
    RkMarkupArrow(const RkMarkupArrow& other) = default;
    ~RkMarkupArrow() override;

    // 1000629, then the symbol's ids.
    RKG_KIND(RkMarkupSymbol);
    RkMarkup* Clone() const override;
    RkMarkup* ShallowCopy() const override;

    // Own format: type id 1000629, then the symbol's body and the first
    // end symbol (by its index in the leader-symbol table, inline after
    // -1); from 6002 the second one and both flags.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeArrowData(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The symbol's, then both end symbols' (registered whatever the version).
    void PrepareSerialize(RkSerializationWriteContext& context) override;

    const RkgCountedPtr<RkLeaderSymbol>& GetFirstSymbol() const noexcept { return firstSymbol; }
    const RkgCountedPtr<RkLeaderSymbol>& GetSecondSymbol() const noexcept { return secondSymbol; }
    void SetFirstSymbol(RkLeaderSymbol* symbol) { firstSymbol = symbol; }
    void SetSecondSymbol(RkLeaderSymbol* symbol) { secondSymbol = symbol; }
    std::uint8_t GetFirstFlag() const noexcept { return firstFlag; }
    std::uint8_t GetSecondFlag() const noexcept { return secondFlag; }
    void SetFirstFlag(std::uint8_t flag) noexcept { firstFlag = flag; }
    void SetSecondFlag(std::uint8_t flag) noexcept { secondFlag = flag; }

private:
    RkgCountedPtr<RkLeaderSymbol> firstSymbol;
    RkgCountedPtr<RkLeaderSymbol> secondSymbol;
    std::uint8_t firstFlag = 0;
    std::uint8_t secondFlag = 0;
};
