#pragma once
// The owned name text of a PRC entity.

#include "rkgeom/core/RkgDefs.h"

// Holds a zero-terminated UTF-16 text allocated with new RkWChar[length + 1],
// or null for "no name". An empty text is a name, distinct from null.
class PALVEX_API RkPRCName {
public:
    RkPRCName() noexcept = default;
    RkPRCName(const RkPRCName& other);
    RkPRCName& operator=(const RkPRCName& other);
    ~RkPRCName();

    // The holder ends with its own copy of text, or null for a null text. The
    // copy is made before the old text is freed, so text may be the holder's
    // own (the pointer GetText or GetName answered).
    void Assign(const RkWChar* text);

    // Takes over text (allocated with new RkWChar[]) as it is. Readers use it
    // on a holder that has no text yet, so an existing text is not freed.
    void SetPointer(RkWChar* text) noexcept { name = text; }

    const RkWChar* GetText() const noexcept { return name; }
    bool IsNull() const noexcept { return name == nullptr; }

    // Equal when the pointers are equal (two nulls included) or both texts are
    // non-null and equal code unit by code unit.
    bool operator==(const RkPRCName& other) const noexcept;
    bool operator!=(const RkPRCName& other) const noexcept { return !(*this == other); }

private:
    RkWChar* name = nullptr;
};
