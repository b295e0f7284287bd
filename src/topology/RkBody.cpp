/*
 * Ties a body to a topological context that several bodies may share, keeping the body's counted
 * pointer and the context's body list in step. Behaviour, tolerance and scale live in the context
 * and are read through it; the two setters go through SetShared, which guards the other bodies.
 * Values declared by a file are kept beside the live ones and given back only while they still
 * agree. PrepareChange has to run before the topology is modified.
 */
#include "topology/RkBody.h"

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

// The context lists bodies by plain pointer, so the entry must go before the body does; the
// member's own destructor then drops the counted reference.
RkBody::~RkBody() {
    if (RkTopoContext* const current = context.GetPointer()) {
        current->RemoveBody(this);
    }
}

RKG_DEFINE_KIND(RkBody, kRkBodyType)

std::int32_t RkBody::SetTopoContext(const RkgCountedPtr<RkTopoContext>& newContext) {
    if (context.GetPointer() == newContext.GetPointer()) {
        return 0;
    }
    // A refused removal returns with the old context still in place, so pointer and list go on
    // agreeing.
    if (RkTopoContext* const current = context.GetPointer()) {
        const std::int32_t status = current->RemoveBody(this);
        if (status != 0) {
            return status;
        }
        context.Release();
    }
    if (newContext.IsNull()) {
        return 0;
    }
    const std::int32_t status = newContext->AddBody(this);
    if (status != 0) {
        return status;
    }
    context = newContext;
    return 0;
}

std::int32_t RkBody::SwapTopoContexts(RkBody& other) {
    // Counted copies, since the first move overwrites this body's context while the second still
    // needs the former one.
    const RkgCountedPtr<RkTopoContext> mine = context;
    const RkgCountedPtr<RkTopoContext> theirs = other.context;
    if (mine.GetPointer() == theirs.GetPointer()) {
        return 0;
    }
    const std::int32_t status = SetTopoContext(theirs);
    // Tried even when the first move failed; the first move's status still takes precedence in the
    // result.
    const std::int32_t otherStatus = other.SetTopoContext(mine);
    return status != 0 ? status : otherStatus;
}

std::int32_t RkBody::InitTopoContext(RkTopoContext* newContext, std::uint8_t behaviour) {
    if (newContext != nullptr && newContext->Behaviour() != behaviour) {
        return -1;
    }
    // The counted pointer owns a newly made context, so a failed join destroys it on return.
    const RkgCountedPtr<RkTopoContext> chosen(newContext != nullptr ? newContext : new RkTopoContext(behaviour));
    return SetTopoContext(chosen);
}

std::uint8_t RkBody::Behaviour() const { return palvex::detail::NonNull(context.GetPointer()).Behaviour(); }

bool RkBody::IsBehaviourBit0Set() const { return palvex::detail::NonNull(context.GetPointer()).IsBehaviourBit0Set(); }

bool RkBody::IsBehaviourBit1Set() const { return palvex::detail::NonNull(context.GetPointer()).IsBehaviourBit1Set(); }

bool RkBody::IsBehaviourBit2Set() const { return palvex::detail::NonNull(context.GetPointer()).IsBehaviourBit2Set(); }

bool RkBody::IsBehaviourBit3Set() const { return palvex::detail::NonNull(context.GetPointer()).IsBehaviourBit3Set(); }

std::uint8_t RkBody::GetNoSwapFlag() const { return palvex::detail::NonNull(context.GetPointer()).GetNoSwapFlag(); }

double RkBody::GetTolerance() const { return context.IsNull() ? 0.0 : context->GetTolerance(); }

double RkBody::GetScale() const { return context.IsNull() ? 1.0 : context->GetScale(); }

std::int32_t RkBody::SetShared(double value, double current, void (RkTopoContext::*set)(double) noexcept) {
    RkTopoContext* const shared = context.GetPointer();
    if (shared == nullptr) {
        return 0;
    }
    const RkgArray<RkBody*>& bodies = shared->Bodies();
    // With two bodies at tolerance 0.001, asking for 0.001 answers 0 and asking for 0.002 answers
    // -1; neither writes anything.
    if (bodies.size != 1) {
        return current == value ? 0 : -1;
    }
    if (bodies.data[0] != this) {
        return -1;
    }
    (shared->*set)(value);
    return 0;
}

std::int32_t RkBody::SetTolerance(double value) {
    return SetShared(value, GetTolerance(), &RkTopoContext::SetTolerance);
}

std::int32_t RkBody::SetScale(const double& value) { return SetShared(value, GetScale(), &RkTopoContext::SetScale); }

void RkBody::KeepSummaryTolerance(double declared) noexcept {
    summaryTolerance = declared;
    summaryBodyTolerance = GetTolerance();
}

// The comparison is exact. If 0.01 was declared beside a body tolerance of 0.001, a change to
// 0.002 hides it and a return to 0.001 brings it back.
double RkBody::GetSummaryTolerance() const {
    return summaryTolerance >= 0.0 && GetTolerance() == summaryBodyTolerance ? summaryTolerance : -1.0;
}

namespace {
// Flag bits 4 and 5 hold the box state the behaviour byte's bits 0x01 and
// 0x02 carry.
constexpr std::uint8_t kBoxFlag1 = 0x10;
constexpr std::uint8_t kBoxFlag2 = 0x20;
constexpr std::uint8_t kBoxBehaviour = 0x03;
}  // namespace

void RkBody::KeepDeclaredBehaviour(std::uint8_t declared) noexcept {
    declaredBehaviour = declared;
    hasDeclaredBehaviour = 1;
}

// With only flag 0x10 set the box bits are 0x01: a declared 0x45 agrees and is written whole,
// while a declared 0x46 is dropped and 0x01 written.
std::uint8_t RkBody::WrittenBehaviour() const noexcept {
    const auto box = static_cast<std::uint8_t>((flags & kBoxFlag1 ? 0x01 : 0) | (flags & kBoxFlag2 ? 0x02 : 0));
    return hasDeclaredBehaviour != 0 && (declaredBehaviour & kBoxBehaviour) == box ? declaredBehaviour : box;
}

std::uint32_t RkBody::SerializeCompressed(RkSerialization& /*stream*/) { return 0; }

std::uint32_t RkBody::GetPRCCompressedType() const { return 140; }

bool RkBody::IsEmpty() const { return true; }

void RkBody::SetFlagBit7(bool set) noexcept {
    flags = static_cast<std::uint8_t>(set ? (flags | kFlagBit7) : (flags & ~kFlagBit7));
}

// Swapping in comes first, so that the modified mark is set on content already asked back into
// memory. Without a context only the body's own bit 7 is cleared.
void RkBody::PrepareChange() noexcept {
    if (RkTopoContext* const current = context.GetPointer()) {
        (void)SwapInEntity(*current);
        SetEntityModified(*current, true);
        current->SetBehaviourBit7(false);
    }
    SetFlagBit7(false);
}
