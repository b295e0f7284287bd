#pragma once
// The markup tables of the context a stream writes or reads under: null
// without a context.

#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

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
