#include "serialization/RkFileStructureContext.h"

namespace {

constexpr RkUuid kNoUuid{};

}  // namespace

const RkUuid* RkFileStructureContext::GetFileStructureUuid() const noexcept {
    const RkFileStructure* structure = fileStructure.GetPointer();
    return structure != nullptr ? structure->GetFileStructureUuid() : &kNoUuid;
}
