#pragma once
// Rows of feature control frames and reference frames: the structured
// drawing row (a tolerance value with its prefix and modifiers, then up to
// three reference compartments) and the row of free text cells.
// Members on other floors (see docs/layout.md): RkDftRow in serialization/markup; RkDrwRow in serialization/markup;
//   RkRow in serialization/markup.

#include <cstdint>
#include <memory>

#include "base/RkMemoryManageableObject.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

// The three answer the root's identity (1000040): the kind questions tell
// them apart.
class PALVEX_API RkRow : public RkMemoryManageableObject {
public:
    RkRow() noexcept = default;
    explicit RkRow(const std::uint32_t& kind) noexcept : rowKind(kind) {}
    RkRow(const RkRow& other) = default;
    RkRow& operator=(const RkRow&) = delete;
    ~RkRow() override;

    // The own-format record: the header (SerializeRowData), then what a
    // subclass adds. 1.
    virtual std::uint32_t Serialize(RkSerialization& stream) const;
    // What follows the header, which ReadRow consumed: nothing here; 1, or 0
    // with the input's status set.
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // Rows share nothing through the markup tables.
    virtual void PrepareSerialize(RkSerializationWriteContext& context);
    // The header: Bool IsDrwRow, Bool IsDftRow, UnsignedInteger kind; 1.
    std::uint32_t SerializeRowData(RkSerialization& stream) const;
    virtual bool IsDrwRow() const;
    virtual bool IsDftRow() const;
    // A new copy of the row's own class (count 0); null when the allocation
    // fails.
    virtual RkRow* Clone() const;

    // Handed to the frame representation with the row.
    std::uint32_t rowKind = 0;
};

// One reference compartment of a drawing row.
struct PALVEX_API RkDrwRowReference {
    RkString text;
    // A modifier code (1 to 7 give a symbol).
    std::uint32_t modifier = 0;
};

class PALVEX_API RkDrwRow : public RkRow {
public:
    static constexpr std::uint32_t kReferenceCount = 3;

    RkDrwRow() noexcept = default;
    explicit RkDrwRow(const std::uint32_t& kind) noexcept : RkRow(kind) {}
    // The value text shared; each present reference entry a new entry with
    // the same text and modifier.
    RkDrwRow(const RkDrwRow& other);
    ~RkDrwRow() override;

    // The header, then SerializeRowData.
    std::uint32_t Serialize(RkSerialization& stream) const override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // Value text, prefix, modifier, the two flags, then the compartments in
    // order up to and including the first absent one (its false flag ends
    // the row). 1.
    std::uint32_t SerializeRowData(RkSerialization& stream) const;
    bool IsDrwRow() const override;
    RkDrwRow* Clone() const override;

    // Index 0 to 2: the compartment's entry replaced by a new one holding the
    // text (shared) and the modifier. Any other index changes nothing.
    void SetReference(std::uint32_t index, const RkString& text, std::uint32_t modifier);
    // The entry of compartment `index` (0 to 2), null when absent or outside.
    const RkDrwRowReference* GetReference(std::uint32_t index) const noexcept;

    RkString valueText;
    // 1 the diameter symbol, 2 "R", 3 "S" and the diameter symbol.
    std::uint32_t zonePrefix = 0;
    std::uint32_t valueModifier = 0;
    // Adds the symbol of code 26 after the value.
    std::uint8_t freeState = 0;
    // Adds the symbol of code 31 after the value.
    std::uint8_t secondSymbol = 0;
    // The compartments after the value, in order; null when absent.
    std::unique_ptr<RkDrwRowReference> references[kReferenceCount];
};

class PALVEX_API RkDftRow : public RkRow {
public:
    RkDftRow() noexcept = default;
    explicit RkDftRow(const std::uint32_t& kind) noexcept : RkRow(kind) {}
    // The cells copied, each string shared.
    RkDftRow(const RkDftRow& other) = default;
    ~RkDftRow() override;

    // The header, then SerializeRowData.
    std::uint32_t Serialize(RkSerialization& stream) const override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // UnsignedInteger cell count, then each cell as a string. 1.
    std::uint32_t SerializeRowData(RkSerialization& stream) const;
    bool IsDftRow() const override;
    RkDftRow* Clone() const override;
    // The first cell string (the cells' storage), null without cells.
    virtual RkString* GetTexts();

    RkgArray<RkString> cells;
};
