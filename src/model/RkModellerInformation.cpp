/*
 * Builds and copies a name with a list of type numbers, whose first entry answers as the modeller
 * type, so insertion order matters.
 */
#include "model/RkModellerInformation.h"

RkModellerInformation::RkModellerInformation() { modellerTypes.Reserve(1); }

RkModellerInformation::RkModellerInformation(std::uint32_t modellerType, const RkWChar* modellerName)
    : name(modellerName) {
    modellerTypes.Reserve(1);
    AddModellerType(modellerType);
}

RkModellerInformation::~RkModellerInformation() = default;

void RkModellerInformation::AddModellerType(std::uint32_t modellerType) {
    // Zero already means "no type" in ModellerType, so adding it is ignored.
    if (modellerType == 0) {
        return;
    }
    modellerTypes.AppendUnique(modellerType);
}

RkModellerInformation* CloneModellerInformation(const RkModellerInformation& source) {
    return new RkModellerInformation(source);
}

