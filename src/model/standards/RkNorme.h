#pragma once
// A product's standards, as positions in the session's standards map.
// Members on other floors (see docs/layout.md): serialization/graphics.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkString.h"
#include "base/standards/RkStandard.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

// The standards stay alive through the session's map; a norm holds no
// reference of its own. Both operations raise RkStrongAssertFailed outside a
// session.
class PALVEX_API RkNorme : public RkMemoryManageableObject {
public:
    static constexpr std::uint32_t kNoStandard = 0xFFFFFFFF;

    // Empty name, no slots.
    RkNorme() noexcept = default;
    // Shares the name.
    explicit RkNorme(const RkString& normName) noexcept : name(normName) {}
    ~RkNorme() override;

    // 1001530, and only it.
    RKG_ROOT_KIND();
    // Native form: type id 1001530, the name, then the slots as positions
    // in the written standards table (-1 for an empty slot or a standard the
    // table lacks). The read maps them back through the read context's
    // table; 1, or 0 with the input status set.
    virtual void PrepareSerialize(RkSerializationWriteContext& context);
    virtual void Serialize(RkSerialization& stream);
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // The name, the count and the slots' table positions: 1.
    std::uint32_t WriteContent(RkSerialization& stream) const;

    // Pools `standard` in the session's map and keeps its position in `slot`;
    // slots added on the way hold kNoStandard. Answers 0.
    std::uint32_t SetStandard(std::uint32_t slot, const RkgCountedPtr<RkStandard>& standard);
    // The first slot's standard whose name matches, null for an empty name
    // (no slot read) or when none does. Empty slots are passed over; any other
    // position outside the map raises RkStrongAssertFailed.
    RkStandard* FindStandard(const RkString& wanted) const;

    const RkString& GetName() const noexcept { return name; }
    void SetName(const RkString& newName) noexcept { name = newName; }
    // One map position per slot.
    const RkgArray<std::uint32_t>& Slots() const noexcept { return standards; }

private:
    RkString name;
    RkgArray<std::uint32_t> standards;
};
