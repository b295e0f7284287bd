#pragma once
// The base of the topological bodies: B-rep data and wire bodies. A body
// ties its topology to a topological context.
// Members on other floors (see docs/layout.md): serialization/topology.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "topology/RkTopoContext.h"
#include "topology/RkTopoItem.h"

class RkRepresentationItem;
class RkSerialization;

// The owner is the representation item holding the body, not counted; null
// until an item takes the body, and cleared again by that item when it lets
// the body go. The shared tolerance and scale of the context can be changed
// through a body only while it is the context's one body.
class PALVEX_API RkBody : public RkTopoItem {
public:
    RkBody() noexcept = default;
    // Leaves the context's body list, then releases the context.
    ~RkBody() override;

    // 1000020, then the topology chain.
    RKG_KIND(RkTopoItem);

    // The context member itself; the geometry-unsharing pass records it.
    RkgCountedPtr<RkTopoContext>& TopoContext() noexcept { return context; }
    const RkgCountedPtr<RkTopoContext>& TopoContext() const noexcept { return context; }
    // Moves the body to the context (null: none): the old context's list is
    // left first, then the new one's joined. The status of either list
    // operation; after a failed join the body has no context.
    std::int32_t SetTopoContext(const RkgCountedPtr<RkTopoContext>& newContext);
    // Gives a new body its context: the given one, which must have the
    // behaviour byte (else -1, nothing changes), or a new one with it.
    std::int32_t InitTopoContext(RkTopoContext* newContext, std::uint8_t behaviour);

    // The context's behaviour byte, its bits 0 to 3 and its no-swap flag;
    // without a context these raise RkStrongAssertFailed.
    std::uint8_t Behaviour() const;
    bool IsBehaviourBit0Set() const;
    bool IsBehaviourBit1Set() const;
    bool IsBehaviourBit2Set() const;
    bool IsBehaviourBit3Set() const;
    std::uint8_t GetNoSwapFlag() const;

    // The context's values; 0.0 and 1.0 without context.
    double GetTolerance() const;
    double GetScale() const;
    // Without context 0 and nothing changes. Alone in its context the body
    // sets the value (0); with other bodies only the current value is
    // accepted (0, else -1).
    std::int32_t SetTolerance(double value);
    std::int32_t SetScale(const double& value);

    // The compressed form: nothing at this level, 0.
    virtual std::uint32_t SerializeCompressed(RkSerialization& stream);
    // 140.
    virtual std::uint32_t GetPRCCompressedType() const;
    // True.
    virtual bool IsEmpty() const;

    // Native form: the write fails, writing nothing; the read fails.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    // PRC form: the base content and the behaviour Character.
    void WriteBodyContent(RkSerialization& stream);
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;

    RkRepresentationItem* GetOwner() const noexcept { return owner; }
    void SetOwner(RkRepresentationItem* item) noexcept { owner = item; }

    // The tolerance a file's geometry summary declares for the body's
    // compressed form, kept with the body tolerance it was read beside: a
    // save writes it back as read while that tolerance holds. Negative when
    // nothing was declared.
    void KeepSummaryTolerance(double declared) noexcept;
    // The declared tolerance while the body tolerance is the one it was read
    // beside, else negative.
    double GetSummaryTolerance() const;

    // The behaviour byte a file declared for the body: the PRC write gives it
    // back while its box bits (0x01, 0x02) are the body's, so that the bits
    // the library does not use survive a save.
    void KeepDeclaredBehaviour(std::uint8_t declared) noexcept;
    std::uint8_t WrittenBehaviour() const noexcept;
    bool HasDeclaredBehaviour() const noexcept { return hasDeclaredBehaviour != 0; }

    // Bit 7 of the flag byte: cleared by every change of the topology.
    void SetFlagBit7(bool set) noexcept;
    bool IsFlagBit7Set() const noexcept { return (flags & kFlagBit7) != 0; }

protected:
    // What every modifying accessor does first: the context (when there is
    // one) is swapped in and marked modified, and it and the body lose bit 7.
    void PrepareChange() noexcept;

    // Each body moves to the other's former context (the old list left, the
    // new one joined). Both contexts are held across the move, so that one
    // held only by its body outlives its departure. The first failing list
    // operation's status, else 0.
    std::int32_t SwapTopoContexts(RkBody& other);

    // The flag byte: bits 4 and 5 hold the B-rep data's box state.
    std::uint8_t Flags() const noexcept { return flags; }
    void SetFlags(std::uint8_t value) noexcept { flags = value; }

private:
    static constexpr std::uint8_t kFlagBit7 = 0x80;

    // Shared rule of SetTolerance and SetScale.
    std::int32_t SetShared(double value, double current, void (RkTopoContext::*set)(double) noexcept);

    RkRepresentationItem* owner = nullptr;
    RkgCountedPtr<RkTopoContext> context;
    double summaryTolerance = -1.0;
    double summaryBodyTolerance = 0.0;
    std::uint8_t flags = 0;
    std::uint8_t declaredBehaviour = 0;
    std::uint8_t hasDeclaredBehaviour = 0;
};

namespace palvex::detail {
// The creators of the bodies: out is cleared, a new body is given the
// context (or a new one of the behaviour, RkBody::InitTopoContext) and handed
// out with count 0; on failure the body is destroyed and the status returned.
template <typename Body>
std::int32_t CreateBodyInContext(RkTopoContext* context, std::uint8_t behaviour, Body*& out) {
    out = nullptr;
    RkgCountedPtr<Body> body(new Body);
    const std::int32_t status = body->InitTopoContext(context, behaviour);
    if (status != 0) {
        return status;
    }
    out = body.Detach();
    return 0;
}
}  // namespace palvex::detail
