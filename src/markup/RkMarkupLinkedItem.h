#pragma once
// A link from a markup, leader or view to a model entity: an extended entity
// reference whose second target is the product occurrence in whose context
// the entity is meant. The holder of a linked item registers itself as a
// referencing father of the item's targets, so that a dying target can clear
// the links to it; the item itself never registers or unregisters anyone on
// construction or destruction.
// Members on other floors (see docs/layout.md): serialization/product.

#include <cstdint>

#include "base/hooks/RkLinkedItemAccess.h"
#include "base/RkPRCAllBase.h"
#include "geometry/references/RkStepExtendedEntityReference.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class RkLeaderSymbol;
class RkMarkup;
class RkMarkupLeader;
class RkReferenceOnTopoItem;
class RkRepresentationItem;

class PALVEX_API RkMarkupLinkedItem : public RkStepExtendedEntityReference {
public:
    RkMarkupLinkedItem() noexcept;
    // One constructor per target kind, all alike: the main target referenced,
    // no second target, no coordinate system, flags and value 0, no symbol.
    explicit RkMarkupLinkedItem(const RkgCountedPtr<RkPRCAllBase>& mainTarget);
    explicit RkMarkupLinkedItem(const RkgCountedPtr<RkRepresentationItem>& mainTarget);
    explicit RkMarkupLinkedItem(const RkgCountedPtr<RkReferenceOnTopoItem>& mainTarget);
    explicit RkMarkupLinkedItem(const RkgCountedPtr<RkMarkup>& mainTarget);
    explicit RkMarkupLinkedItem(const RkgCountedPtr<RkMarkupLeader>& mainTarget);
    // Both targets shared, the coordinate system, flags and value copied; a
    // copy carries no symbol. No father is registered.
    RkMarkupLinkedItem(const RkMarkupLinkedItem& other);
    RkMarkupLinkedItem& operator=(const RkMarkupLinkedItem&) = delete;
    // Releases the symbol, then the base.
    ~RkMarkupLinkedItem() override;

    // 1000603; also 1000604, 1000903, 1000041 and 1000040.
    RKG_KIND(RkStepExtendedEntityReference);
    // 204.
    std::uint32_t GetPRCType() const override;
    // Type 204, the content, then the kept bit array or the block with the
    // byte after the flags and the leader symbol (by table index when the
    // markup table holds it).
    void WritePRC(RkSerialization& stream) override;
    // The reference's preparation, then the symbol's in the linked context.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // 1, or 0 with the input status set.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // The extended reference's content, then the four flags as Bools.
    std::uint32_t WriteContent(RkSerialization& stream);
    // Own format: the extended reference's, with type id 1000603; the flags
    // and the symbol are not part of it.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeContent(RkSerialization& stream);

    RkPRCAllBase* GetMainTarget() const noexcept { return GetReferencedEntity(); }

    // Bits 0 to 3 are the four flags of a PRC markup linked item.
    std::uint8_t GetFlags() const noexcept { return flags; }
    void SetFlagBit0(bool on) noexcept { SetFlagBit(0, on); }
    void SetFlagBit1(bool on) noexcept { SetFlagBit(1, on); }
    void SetFlagBit2(bool on) noexcept { SetFlagBit(2, on); }
    void SetFlagBit3(bool on) noexcept { SetFlagBit(3, on); }
    std::uint8_t GetValue() const noexcept { return value; }
    void SetValue(std::uint8_t newValue) noexcept { value = newValue; }
    RkLeaderSymbol* GetSymbol() const noexcept { return symbol.GetPointer(); }
    void SetSymbol(RkLeaderSymbol* newSymbol);

    // Registers the father on the targets (the second one only with
    // `alsoSecond`). 0xFFFFFFFF without a main target or when it keeps no
    // fathers; else the registration's result.
    std::uint32_t AddReferenceFather(RkPRCAllBase* father, bool alsoSecond);
    // The counterpart; 0 without a main target.
    std::uint32_t RemoveReferenceFather(RkPRCAllBase* father, bool alsoSecond);
    // Moves the father's registration from the current targets to the new
    // ones (both counted); with both null it only detaches. Answers the
    // registration's result.
    std::uint32_t SetTargets(RkPRCAllBase* secondTarget, RkPRCAllBase* mainTarget, RkPRCAllBase* father);
    std::uint32_t SetTargets(const RkgCountedPtr<RkPRCAllBase>& secondTarget,
                             const RkgCountedPtr<RkPRCAllBase>& mainTarget, RkPRCAllBase* father) {
        return SetTargets(secondTarget.GetPointer(), mainTarget.GetPointer(), father);
    }

private:
    void SetFlagBit(unsigned bit, bool on) noexcept;

    std::uint8_t flags = 0;
    std::uint8_t value = 0;
    RkgCountedPtr<RkLeaderSymbol> symbol;
};

namespace palvex::detail {

// The access to linked items that base entities use, installed at load.
LinkedItemAccess MarkupLinkedItemAccess() noexcept;

}  // namespace palvex::detail
