#include "topology/RkBody.h"

#include "base/RkTypeIds.h"

RkBody::~RkBody() {
    if (RkTopoContext* const current = context.GetPointer()) {
        current->RemoveBody(this);
    }
}

std::uint32_t RkBody::GetType() const { return kRkBodyType; }

bool RkBody::IsOfType(std::uint32_t type) const { return type == kRkBodyType || RkTopoItem::IsOfType(type); }

std::int32_t RkBody::SetTopoContext(const RkgCountedPtr<RkTopoContext>& newContext) {
    if (context.GetPointer() == newContext.GetPointer()) {
        return 0;
    }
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

void RkBody::SetFlagBit7(bool set) noexcept {
    flags = static_cast<std::uint8_t>(set ? (flags | kFlagBit7) : (flags & ~kFlagBit7));
}

void RkBody::PrepareChange() noexcept {
    if (RkTopoContext* const current = context.GetPointer()) {
        current->SetBehaviourBit7(false);
    }
    SetFlagBit7(false);
}
