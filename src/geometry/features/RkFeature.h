#pragma once
// A node of a feature tree, shared by the trees and the product definitions
// that list it. Its content comes with the legacy feature model.

#include <cstdint>

#include "geometry/features/RkCsgSelect.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkFeatureFunctionsHandler;

class PALVEX_API RkFeature : public RkBooleanOperand {
public:
    // Bound to the current feature-function handler.
    RkFeature() noexcept;
    RkFeature(const RkFeature& other) = default;
    ~RkFeature() override;
    // Forwards to the Feature writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000251.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // The native form comes with the legacy feature model: until then the
    // write fails visibly (status 1 and a trace).
    void Serialize(RkSerialization& stream) override;

    // The functions of the module that made the feature; null when the
    // feature has no module data. Not owned.
    RkFeatureFunctionsHandler* GetHandler() const noexcept { return handler; }
    void SetHandler(RkFeatureFunctionsHandler* value) noexcept { handler = value; }
    // The module's own object; only the module knows it.
    void* GetModuleObject() const noexcept { return moduleObject; }
    void SetModuleObject(void* object) noexcept { moduleObject = object; }

    // The children lists: per parameter group its sub-features, and the
    // entities the feature refers to.
    RkgArray<RkgArray<RkgCountedPtr<RkFeature>>> ParameterGroups;
    RkgArray<RkgCountedPtr<RkPRCAllBase>> References;

private:
    RkFeatureFunctionsHandler* handler = nullptr;
    void* moduleObject = nullptr;
};

// An atom of enumerated values, whose value names the module lists.
class PALVEX_API RkFeatureAtomEnum : public RkFeature {
public:
    RkFeatureAtomEnum() noexcept = default;
    ~RkFeatureAtomEnum() override;

    // 1000279, then the feature's.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
};
