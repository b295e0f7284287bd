#pragma once
// The markup entity (product manufacturing information): its position, its
// links to the model entities it annotates, its leaders, flag words and frame
// values, the view that shows it and its drawing. The markup registers
// itself as a referencing father of every linked item's targets while it
// holds the item.
// Members on other floors (see docs/layout.md): serialization/markup.

#include <cstdint>

#include "base/RkStep.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTessData.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgOwnedPtr.h"
#include "tessellation/RkGraphicParameters.h"
#include "markup/RkMarkupTessParam.h"

class RkKRi;
class RkMarkupLeader;
class RkMarkupTextProperties;
class RkView;

// What a markup's tessellation is built with. The keep-source flag 0 lets
// the source graphics of a graphics markup go once it is drawn.
struct PALVEX_API RkMarkupTessRecord {
    RkGraphicParameters GraphicParameters;
    RkMarkupTessParam Parameters;
    std::uint8_t Reserved = 1;
    std::uint8_t KeepSource = 0;
};

class PALVEX_API RkMarkup : public RkStep {
public:
    static constexpr std::uint32_t kFailed = 0xFFFFFFFF;
    static constexpr std::uint32_t kNoFrameAttachCode = 0xFFFFFFFF;

    RkMarkup() noexcept;
    // The RkStep part and the values; the position cloned; a new linked item
    // per source item, with the copy registered as its father; the leaders
    // cloned with their chains. Every pointer of the position and the
    // leaders that names one of the source's items names the copy's item of
    // the same index. The view is not copied; the tessellation is shared.
    RkMarkup(const RkMarkup& other);
    RkMarkup& operator=(const RkMarkup&) = delete;
    // Leaves the referencing fathers of its linked items' targets, then
    // releases its members. Never throws: null entries are skipped.
    ~RkMarkup() override;

    // 1000601; also 1000041 and 1000040.
    RKG_KIND(RkStep);
    // 502.
    std::uint32_t GetPRCType() const override;

    // Own format. Serialize writes type id 1000601 and the base body; every
    // subclass body calls SerializeMarkupData first and stops when it
    // answers 0 (the step content failed). Deserialize reads the base body
    // after the factory read the type id: 1, or 0 with the input status set
    // and what was read left on the markup. The prepare registers what the
    // linked items and the leaders share; the position has nothing to.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeMarkupData(RkSerialization& stream);

    // Slot 10: the linked items' storage and count.
    RkgCountedPtr<RkMarkupLinkedItem>* GetLinkedItems(std::uint32_t& count) override;

    // Slots 22 to 31.
    // A new copy (count 0); null when allocation fails.
    virtual RkMarkup* Clone() const;
    virtual RkMarkup* ShallowCopy() const;
    // The kind queries of the families; false here.
    virtual bool IsTextMarkup() const;
    virtual bool IsDatumMarkup() const;
    virtual bool IsGdtMarkup() const;
    virtual bool IsDimensionMarkup() const;
    virtual bool IsRoughnessMarkup() const;
    // The text properties of the text families; null here.
    virtual RkMarkupTextProperties* TextProperties() const;
    // Translates every leader (RkMarkupLeader::Translate) in order with the
    // three doubles; null entries are skipped. Answers the number of leaders
    // called.
    virtual std::uint32_t ApplyToLeaders(const double* v);
    // The PRC markup type and sub-type; 0.
    virtual std::uint32_t GetMarkupType(std::uint32_t& type, std::uint32_t& subType) const;

    // PRC markup entity (502): type code, WritePRCMarkupData, then the user
    // data: the bits kept under key 10152 when the markup holds them, else
    // the semantic block of its class under the linked write context (empty
    // for a plain markup, so that readers stay aligned).
    void WritePRC(RkSerialization& stream) override;
    // Base content, type pair, the linked items and leaders that can be
    // referenced (counted as written), tessellation index + 1 or 0; 1.
    std::uint32_t WritePRCMarkupData(RkSerialization& stream);
    // Registers the markup, its linked items (unless suppressed), leaders
    // and tessellation; a markup class that writes a block also prepares its
    // native body in the linked write context.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // A plain markup reads ReadPRCMarkupData; the markup classes answer 0
    // without reading (ReadPrcMarkup reads them).
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // What WritePRCMarkupData wrote and the schema data of 502. 1, or 0 after
    // a trace (status 1 for a reference that is no linked item or leader).
    std::uint32_t ReadPRCMarkupData(RkDeserialization& stream);
    // The markup-base part of the semantic block: position behind a flag,
    // the one-byte flag, option word, u32 value, flag word, double; 1.
    std::uint32_t WriteSemanticMarkupData(RkSerialization& stream);
    // The same fields back; 1, or 0 after a trace.
    std::uint32_t ReadSemanticMarkupData(RkDeserialization& stream);

    // Moves the source's content here: position, linked items and leaders
    // (each moved item's father registration moves from the source to this
    // markup), values, the view, the tessellation, the base data and the
    // additional data. The frame height and width stay. 0.
    std::uint32_t TakeContentFrom(RkMarkup& source);

    // Adopts a new position (count 0) or clones a held one; null clears. A
    // reference position's linked item is added (that result is answered);
    // else 0.
    std::uint32_t SetPosition(RkMarkupPosition* position);
    RkMarkupPosition* GetPosition() const noexcept { return position.Get(); }

    // Null: 0xFFFFFFFF. An item already held changes nothing; else it is
    // appended and the markup registered on its targets. The first main
    // target that is no markup sets the linked-to-entity flag for good. 0.
    std::uint32_t AddLinkedItem(RkMarkupLinkedItem* item);
    // Null or absent: 0xFFFFFFFF. Else the registration is undone while the
    // item is still held, the item removed, and the undoing's result returned.
    std::uint32_t RemoveLinkedItem(RkMarkupLinkedItem* item);
    // Null or already held: 0xFFFFFFFF. Else appended; a leader whose single
    // position is a reference adds that position's linked item. 0.
    std::uint32_t AddLeader(RkMarkupLeader* leader);
    // Gives the linked-item list exactly `count` slots: items cut off leave
    // their targets' fathers, new slots are empty.
    void SetLinkedItemCount(std::uint32_t count);
    // Stores the item in the slot (out of range raises RkStrongAssertFailed);
    // an item it replaces leaves its targets' fathers. The caller registers
    // the markup on the new item's targets (RkMarkupLinkedItem::SetTargets).
    void SetLinkedItemAt(std::uint32_t index, RkMarkupLinkedItem* item);

    const RkgArray<RkgCountedPtr<RkMarkupLinkedItem>>& LinkedItems() const noexcept { return linkedItems; }
    const RkgArray<RkgCountedPtr<RkMarkupLeader>>& Leaders() const noexcept { return leaders; }
    bool IsLinkedToEntity() const noexcept { return linkedToEntity != 0; }
    // Whether one of its linked items has a markup as its main target.
    bool IsLinkedToMarkup() const;

    // The view that shows the markup; not counted, not copied.
    RkView* GetView() const noexcept { return view; }
    void SetView(RkView* newView) noexcept { view = newView; }

    // Flag word (field 10). Bit 2 is shared by SetFlagBit2 and
    // SetFlagBits2To4.
    void SetFlagBit0(bool on) noexcept { SetFlagBits(0x0001, on); }
    bool GetFlagBit0() const noexcept { return (flagWord & 0x0001) != 0; }
    void SetFlagBit1(bool on) noexcept { SetFlagBits(0x0002, on); }
    bool GetFlagBit1() const noexcept { return (flagWord & 0x0002) != 0; }
    void SetFlagBit2(bool on) noexcept { SetFlagBits(0x0004, on); }
    bool GetFlagBit2() const noexcept { return (flagWord & 0x0004) != 0; }
    // Value 0-7 in bits 2-4.
    void SetFlagBits2To4(std::uint32_t value) noexcept { SetField(2, 0x001C, value); }
    std::uint32_t GetFlagBits2To4() const noexcept { return (flagWord & 0x001Cu) >> 2; }
    // Value 0-3 in bits 5-6.
    void SetFlagBits5To6(std::uint32_t value) noexcept { SetField(5, 0x0060, value); }
    std::uint32_t GetFlagBits5To6() const noexcept { return (flagWord & 0x0060u) >> 5; }
    bool GetFlagBit8() const noexcept { return (flagWord & 0x0100) != 0; }
    // Bit 9 is only ever raised.
    void RaiseFlagBit9() noexcept { flagWord = static_cast<std::uint16_t>(flagWord | 0x0200); }
    bool GetFlagBit9() const noexcept { return (flagWord & 0x0200) != 0; }
    void SetFlagBit10(bool on) noexcept { SetFlagBits(0x0400, on); }
    bool GetFlagBit10() const noexcept { return (flagWord & 0x0400) != 0; }
    void SetFlagBit11(bool on) noexcept { SetFlagBits(0x0800, on); }
    bool GetFlagBit11() const noexcept { return (flagWord & 0x0800) != 0; }
    void SetFlagBit12(bool on) noexcept { SetFlagBits(0x1000, on); }
    bool GetFlagBit12() const noexcept { return (flagWord & 0x1000) != 0; }

    // Tessellation requests. ComputeTessellation builds the tessellation
    // once: with one held, 0 and nothing changes; else the engine draws into
    // a new buffer, which is kept only on success (else 0xFFFFFFFF), and a
    // graphics markup then drops its source graphics unless the record keeps
    // them.
    std::uint32_t ComputeTessellation(RkMarkupTessRecord* record);
    // The engine's markup entry on the markup's own tessellation.
    std::uint32_t Tessellate(RkMarkupTessParam* parameters, std::uint8_t option);
    std::uint32_t TessellateKeepingRepresentation(RkMarkupTessParam* parameters, RkgCountedPtr<RkKRi>& representation,
                                                  std::uint8_t option);
    std::uint32_t TessellateRepresentation(const RkgCountedPtr<RkKRi>& representation, RkMarkupTessParam* parameters,
                                           std::uint8_t option);
    // A clone of the other's tessellation (null when the other has none or
    // the clone cannot be made).
    std::uint32_t CopyTessellationFrom(const RkMarkup& other);
    void ClearTessellation();
    const RkgCountedPtr<RkMarkupTessData>& GetTessellation() const noexcept { return tessellation; }
    void SetTessellation(RkMarkupTessData* newTessellation);

    // RemoveOldMarkupLinkedItems on every leader in order, then on the markup.
    void RemoveAllOldMarkupLinkedItems();

    std::uint32_t reservedValue = 0;
    double angle = 0.0;
    std::uint16_t secondFlagWord = 0;
    std::uint32_t frameAttachCode = kNoFrameAttachCode;
    std::uint16_t flagWord = 0;
    double frameHeight = 0.0;
    double frameWidth = 0.0;

private:
    void SetFlagBits(std::uint16_t mask, bool on) noexcept {
        flagWord = static_cast<std::uint16_t>(on ? (flagWord | mask) : (flagWord & ~mask));
    }
    void SetField(unsigned shift, std::uint16_t mask, std::uint32_t value) noexcept {
        flagWord = static_cast<std::uint16_t>((flagWord & ~mask) | ((value << shift) & mask));
    }
    // Steps of the copy after the values.
    void CopyLinksAndLeaders(const RkMarkup& other);
    // Re-aims the copy's pointers to the source's items at the copy's items.
    void ReaimCopiedLinks(const RkMarkup& source);

    RkgOwnedPtr<RkMarkupPosition> position;
    RkgArray<RkgCountedPtr<RkMarkupLinkedItem>> linkedItems;
    RkgArray<RkgCountedPtr<RkMarkupLeader>> leaders;
    std::uint8_t linkedToEntity = 0;
    RkView* view = nullptr;
    RkgCountedPtr<RkMarkupTessData> tessellation;
};
