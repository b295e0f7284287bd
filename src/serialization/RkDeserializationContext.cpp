#include "serialization/RkDeserializationContext.h"

RkDeserializationContext::RkDeserializationContext() = default;

RkDeserializationContext::RkDeserializationContext(std::uint32_t version) {
    fileInfo.Version = version;
    fileInfo.MinimalVersionForRead = version;
    fileInfo.SecondVersion = version;
}

RkDeserializationContext::~RkDeserializationContext() = default;
