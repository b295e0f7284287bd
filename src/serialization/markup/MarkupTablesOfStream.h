#pragma once
// The markup tables of the context a stream writes or reads under: null
// without a context.

#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkDeserializationContext.h"
#include "serialization/core/RkSerialization.h"
#include "serialization/core/RkSerializationWriteContext.h"

namespace palvex::detail {

inline MarkupGlobalsTables* MarkupTablesOf(const RkSerialization& stream) {
    RkSerializationWriteContext* const context = stream.GetWriteContext();
    return context != nullptr ? &context->MarkupGlobals() : nullptr;
}

inline MarkupGlobalsTables* MarkupTablesOf(const RkDeserialization& stream) {
    RkDeserializationContext* const context = stream.GetReadContext();
    return context != nullptr ? &context->MarkupGlobals() : nullptr;
}

}  // namespace palvex::detail
