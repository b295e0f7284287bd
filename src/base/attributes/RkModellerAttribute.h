#pragma once
// Modeller attributes: the user-defined properties CAD systems hang on
// entities, a title and typed values.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkModellerAttribute;

// The title part shared by attributes and their values. A title may be a
// numeric id (document-property ids 2 to 19 and others), kept as lower-case
// hexadecimal text with the id flag set.
class PALVEX_API RkAttributeEntry : public RkMemoryManageableObject {
public:
    // Null-text title, flag 0.
    RkAttributeEntry() noexcept = default;
    // Shares the other's title.
    RkAttributeEntry(const RkAttributeEntry& other) noexcept;
    // Title and flag only.
    RkAttributeEntry& operator=(const RkAttributeEntry& other) noexcept;
    ~RkAttributeEntry() override;

    // Shares the string; flag 0.
    void SetTitle(const RkString& title);
    // Flag 1; the title becomes the id in lower-case hexadecimal.
    void SetTitleId(std::uint32_t id);
    bool IsTitleId() const noexcept { return titleIsId != 0; }
    // The id read back from the title; 0 without the flag, for a null title
    // or a title that is no hexadecimal number.
    std::uint32_t GetTitleId() const;
    // The title text; the null text while the title is an id.
    RkString GetTitleText() const;
    // The display title: for an id its catalogue text, else the title.
    RkString GetTitle() const;

    // Ids compare as numbers, texts by RkString equality; an id never equals
    // a text.
    bool operator==(const RkAttributeEntry& other) const;
    // The first attribute whose title part equals this one; -1 when none.
    std::int32_t IndexInArray(const RkgArray<RkModellerAttribute>& attributes) const;

private:
    RkString title;
    std::uint8_t titleIsId = 0;
};

// One typed value of an attribute. Kind 4 owns its 8-bit text (new[]).
class PALVEX_API RkSingleModellerAttribute : public RkAttributeEntry {
public:
    static constexpr std::uint32_t kNone = 0;
    static constexpr std::uint32_t kInteger = 1;
    static constexpr std::uint32_t kReal = 2;
    static constexpr std::uint32_t kTime = 3;
    static constexpr std::uint32_t kText = 4;

    // The 8 value bytes: the u32 of kinds 1 and 3, the double of kind 2, the
    // owned text of kind 4.
    union Value {
        std::uint64_t raw;
        std::uint32_t word;
        double real;
        char* text;
    };

    // Empty title part, kind 0, value 0.
    RkSingleModellerAttribute() noexcept = default;
    // Kind 4 with a copy of the text (null stays null).
    explicit RkSingleModellerAttribute(const char* text);
    RkSingleModellerAttribute(const RkSingleModellerAttribute& other);
    RkSingleModellerAttribute& operator=(const RkSingleModellerAttribute& other);
    ~RkSingleModellerAttribute() override;

    std::uint32_t AttributeType() const noexcept { return kind; }

    // Each makes the attribute a fresh one of its kind: the title part
    // becomes empty too.
    void SetIntegerValue(std::uint32_t value);
    void SetRealValue(double value);
    void SetTimeValue(std::uint32_t value, std::uint8_t unused = 0);
    // Keeps the title part; nothing when the attribute already holds that
    // very text.
    void SetTextValue(const char* text);

    // Reals compare unequal when either is NaN; texts byte by byte.
    bool operator==(const RkSingleModellerAttribute& other) const;
    bool operator!=(const RkSingleModellerAttribute& other) const { return !(*this == other); }

    // Public so that the PRC reader can set the kind and the raw bytes
    // directly; a kind-4 text must then come from new[].
    std::uint32_t kind = kNone;
    Value value{0};

private:
    void FreeText() noexcept;
    void CopyValueFrom(const RkSingleModellerAttribute& other);
};

// A titled list of values.
class PALVEX_API RkModellerAttribute : public RkAttributeEntry {
public:
    RkModellerAttribute() noexcept = default;
    // Empty title, one integer value.
    explicit RkModellerAttribute(std::uint32_t value);
    RkModellerAttribute(const RkModellerAttribute& other) = default;
    RkModellerAttribute& operator=(const RkModellerAttribute& other);
    ~RkModellerAttribute() override;

    void AddIntegerValue(std::uint32_t value);
    void AddRealValue(double value);
    void AddTimeValue(std::uint32_t value, std::uint8_t unused = 0);
    void AddTextValue(const char* text);

    // Each empties the list (its storage is kept), then adds the one value.
    void SetIntegerValue(std::uint32_t value);
    void SetRealValue(double value);
    void SetTimeValue(std::uint32_t value, std::uint8_t unused = 0);
    void SetTextValue(const char* text);

    // Title parts equal and the same values in the same order.
    bool operator==(const RkModellerAttribute& other) const;
    bool operator!=(const RkModellerAttribute& other) const { return !(*this == other); }

    RkgArray<RkSingleModellerAttribute> values;
};
