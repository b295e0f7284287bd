#include "serialization/RkSerialization.h"

RkSerialization::~RkSerialization() = default;

std::uint32_t RkSerialization::GetVersion() const {
    return writeContext != nullptr ? writeContext->GetVersion() : 0;
}

std::uint32_t RkSerialization::GetThirdVersion() const {
    return writeContext != nullptr ? writeContext->GetThirdVersion() : 0;
}

std::uint32_t RkSerialization::WriteString(const RkString& text) {
    return RkgSerialization::WriteString(text.GetText());
}
