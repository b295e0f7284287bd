/*
 * Sets and looks up the feature state a write or read context currently points to. Install returns
 * the state it replaced, and FeatureWriteStateScope puts that one back when it ends, so nested
 * scopes unwind in reverse order. The destructor leaves the contexts alone, so a state must be
 * uninstalled before it dies.
 */
#include "serialization/native/legacy/RkFeatureWriteState.h"

#include "serialization/core/RkDeserializationContext.h"
#include "serialization/core/RkSerializationWriteContext.h"

RkFeatureWriteState::RkFeatureWriteState(RkSet* set) noexcept : set(set) {}

RkFeatureWriteState::~RkFeatureWriteState() = default;

RkFeatureWriteState* RkFeatureWriteState::Install(RkSerializationWriteContext& context, RkFeatureWriteState* state) {
    RkFeatureWriteState* const previous = context.CurrentFeatureState;
    context.CurrentFeatureState = state;
    return previous;
}

RkFeatureWriteState* RkFeatureWriteState::Install(RkDeserializationContext& context, RkFeatureWriteState* state) {
    RkFeatureWriteState* const previous = context.CurrentFeatureState;
    context.CurrentFeatureState = state;
    return previous;
}

RkFeatureWriteState* RkFeatureWriteState::Current(const RkSerializationWriteContext& context) {
    return context.CurrentFeatureState;
}

RkFeatureWriteState* RkFeatureWriteState::Current(const RkDeserializationContext& context) {
    return context.CurrentFeatureState;
}
