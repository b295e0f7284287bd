// The accessors through which the areas below the session reach its tables;
// each area declares its own, so none of them includes the session.

#include "geometry/RkCoordinateSystemEntries.h"
#include "model/RkModelFile.h"
#include "model/standards/RkStandardsMap.h"
#include "plugins/readers/PrcReaderFunctions.h"
#include "serialization/graphics/RkGlobalsSection.h"
#include "session/RkStepSession.h"
#include "topology/RkTopoContext.h"
#include "triangulation/face/RkTessAlloc.h"
#include "base/runtime/SwapSettings.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/styles/RkLinePattern.h"
#include "visual/materials/RkMaterials.h"
#include "visual/materials/RkPictures.h"
#include "visual/RkRgbColors.h"
#include "visual/materials/RkTextureDefinitions.h"

namespace palvex::detail {

RkTessAlloc* SessionTessAlloc() noexcept { return CurrentSession() != nullptr ? RkStepSession::TessAlloc() : nullptr; }

RkStandardsMap& SessionStandards() { return RequireSession().Standards(); }

void AddToSessionModelFiles(RkModelFile* modelFile) {
    if (RkStepSession* const session = CurrentSession()) {
        session->AddModelFile(modelFile);
    }
}

void RemoveFromSessionModelFiles(RkModelFile* modelFile) noexcept {
    if (RkStepSession* const session = CurrentSession()) {
        session->RemoveModelFile(modelFile);
    }
}

const RkCategory1LineStyles* SessionLineStyles() noexcept {
    RkStepSession* const session = CurrentSession();
    return session != nullptr ? &session->LineStyles() : nullptr;
}

RkCategory1LineStyles* SessionLineStylesForUpdate() noexcept {
    RkStepSession* const session = CurrentSession();
    return session != nullptr ? &session->LineStyles() : nullptr;
}

RkLinePatternTable& SessionLinePatterns() { return RequireSession().LinePatterns(); }

RkRgbColors& SessionColors() { return RequireSession().Colors(); }

RkMaterials& SessionMaterials() { return RequireSession().Materials(); }

RkPictures& SessionPictures() { return RequireSession().Pictures(); }

RkPatterns& SessionPatterns() { return RequireSession().Patterns(); }

RkTextureDefinitions& SessionTextureDefinitions() { return RequireSession().TextureDefinitions(); }

RkCoordinateSystem* SessionCoordinateSystemEntry(RkCoordinateSystem* system, double tolerance) {
    RkStepSession& session = RequireSession();
    const std::uint32_t index = session.FindOrAddCoordinateSystem(system, tolerance);
    return session.CoordinateSystems()[static_cast<std::int32_t>(index)].Get();
}

std::uint32_t SessionCoordinateSystemIndex(RkCoordinateSystem* system, double tolerance) {
    return RequireSession().FindOrAddCoordinateSystem(system, tolerance);
}

RkCoordinateSystem* SessionCoordinateSystemAt(std::uint32_t index) {
    RkStepSession* session = CurrentSession();
    if (session == nullptr || index >= session->CoordinateSystems().size) {
        return nullptr;
    }
    return session->CoordinateSystems()[static_cast<std::int32_t>(index)].Get();
}

}  // namespace palvex::detail

namespace palvex::detail {

double SessionGranularity() { return RequireSession().CurrentGranularity(); }

double SessionSmallestFaceThickness() { return RequireSession().CurrentSmallestFaceThickness(); }

}  // namespace palvex::detail

namespace palvex::detail {

RkModelFile* SessionCurrentModelFile() noexcept {
    RkStepSession* const session = CurrentSession();
    return session != nullptr ? session->CurrentModelFile() : nullptr;
}

void SetSessionCurrentModelFile(RkModelFile* modelFile) {
    if (RkStepSession* const session = CurrentSession()) {
        session->SetCurrentModelFile(modelFile);
    }
}

}  // namespace palvex::detail

namespace palvex::detail {

SwapSettings* SessionSwapSettings() noexcept {
    RkStepSession* const session = CurrentSession();
    return session != nullptr ? &session->Swap() : nullptr;
}

}  // namespace palvex::detail
