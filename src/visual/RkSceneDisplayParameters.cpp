#include "visual/RkSceneDisplayParameters.h"

#include "base/RkTypeIds.h"

RkSceneDisplayParameters::~RkSceneDisplayParameters() = default;

std::uint32_t RkSceneDisplayParameters::GetType() const { return kRkSceneDisplayParametersType; }

bool RkSceneDisplayParameters::IsOfType(std::uint32_t type) const {
    return type == kRkSceneDisplayParametersType || RkPRCBase::IsOfType(type);
}
