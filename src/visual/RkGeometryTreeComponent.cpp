/*
 * Gives the node class its out-of-line constructor and destructor, and three virtual answers that
 * are a constant 0.
 */
#include "visual/RkGeometryTreeComponent.h"

RkGeometryTreeComponent::RkGeometryTreeComponent() noexcept = default;

RkGeometryTreeComponent::~RkGeometryTreeComponent() = default;

std::uint32_t RkGeometryTreeComponent::GetPRCType() const { return 0; }

std::uint32_t RkGeometryTreeComponent::ReservedSlot1() const { return 0; }

std::uint32_t RkGeometryTreeComponent::ReservedSlot2() const { return 0; }
