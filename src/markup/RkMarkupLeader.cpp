#include "markup/RkMarkupLeader.h"

#include "base/RkTypeIds.h"

RkLeaderSymbol::~RkLeaderSymbol() = default;

RkMarkupLeaderStub::~RkMarkupLeaderStub() = default;

RkMarkupLeader::~RkMarkupLeader() {
    tessellation.Release();
    stub.Release();
    nextLeader.Release();
    endSymbol.Release();
}

std::uint32_t RkMarkupLeader::GetType() const { return kRkMarkupLeaderType; }

bool RkMarkupLeader::IsOfType(std::uint32_t type) const {
    return type == kRkMarkupLeaderType || RkStep::IsOfType(type);
}

std::uint32_t RkMarkupLeader::GetPRCType() const { return 503; }
