#pragma once
// The base of the topological bodies: B-rep data and wire bodies. A body
// ties its topology to a topological context.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "topology/RkTopoContext.h"
#include "topology/RkTopoItem.h"

class RkRepresentationItem;

// The owner is the representation item holding the body, not counted; null
// until an item takes the body.
class PALVEX_API RkBody : public RkTopoItem {
public:
    RkBody() noexcept = default;
    // Leaves the context's body list, then releases the context.
    ~RkBody() override;

    // 1000020, then the topology chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    // The context member itself; the geometry-unsharing pass records it.
    RkgCountedPtr<RkTopoContext>& TopoContext() noexcept { return context; }
    const RkgCountedPtr<RkTopoContext>& TopoContext() const noexcept { return context; }
    // Moves the body to the context (null: none): the old context's list is
    // left first, then the new one's joined. The status of either list
    // operation; after a failed join the body has no context.
    std::int32_t SetTopoContext(const RkgCountedPtr<RkTopoContext>& newContext);

    RkRepresentationItem* GetOwner() const noexcept { return owner; }
    void SetOwner(RkRepresentationItem* item) noexcept { owner = item; }

    // Bit 7 of the flag byte: cleared by every change of the topology.
    void SetFlagBit7(bool set) noexcept;
    bool IsFlagBit7Set() const noexcept { return (flags & kFlagBit7) != 0; }

protected:
    // What every modifying accessor does first: the context (when there is
    // one) and the body lose bit 7. Swapping is off, so there is nothing to
    // bring back or mark.
    void PrepareChange() noexcept;

private:
    static constexpr std::uint8_t kFlagBit7 = 0x80;

    RkRepresentationItem* owner = nullptr;
    RkgCountedPtr<RkTopoContext> context;
    std::uint8_t flags = 0;
};
