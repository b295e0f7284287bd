#pragma once
// The single-value form in which a modeller attribute travels in the native
// format: a title and at most one value.
// Members on other floors (see docs/layout.md): serialization/items.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/attributes/RkModellerAttribute.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkgSerialization;

// Reports its base's type id: it has none of its own.
class PALVEX_API RkOldModellerAttribute : public RkMemoryManageableObject {
public:
    // Empty title, flag 0, a value of kind 0.
    RkOldModellerAttribute() noexcept = default;
    // The title part, and the value when the attribute holds exactly one: an
    // attribute of several values keeps only its title.
    explicit RkOldModellerAttribute(const RkModellerAttribute& attribute);
    ~RkOldModellerAttribute() override;

    bool IsTitleId() const noexcept { return titleIsId != 0; }
    void SetTitleId(std::uint32_t id) noexcept {
        titleIsId = 1;
        titleId = id;
    }
    std::uint32_t GetTitleId() const noexcept { return titleId; }
    void SetTitle(const RkString& text) {
        titleIsId = 0;
        title = text;
    }
    RkString GetTitle() const { return title; }
    std::uint32_t GetValueType() const noexcept { return single.kind; }
    void SetValueType(std::uint32_t kind) noexcept { single.kind = kind; }
    // The raw 8 bytes; a kind-4 text must come from new[].
    void SetValue(RkSingleModellerAttribute::Value value) noexcept { single.value = value; }
    RkSingleModellerAttribute::Value GetValue() const noexcept { return single.value; }
    RkSingleModellerAttribute& Single() noexcept { return single; }
    const RkSingleModellerAttribute& Single() const noexcept { return single; }

    // The native content: the title (from 5084 a Bool title-is-id and the
    // id or the text; below, the text, empty for an id), the type (below
    // 6300 an old code) and the value. Write answers the stream's state;
    // Read 1, or 0 with the input status set (a text length outside
    // 0 .. 2147483646 is traced).
    std::uint32_t WriteContent(RkgSerialization& stream) const;
    std::uint32_t ReadContent(RkDeserialization& stream);

private:
    std::uint32_t titleId = 0;
    RkString title;
    std::uint8_t titleIsId = 0;
    RkSingleModellerAttribute single;
};
