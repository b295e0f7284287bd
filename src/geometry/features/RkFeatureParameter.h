#pragma once
// The wrapper of a feature tree held by a feature-based entity. Its subclasses
// and operations come with the legacy feature model.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "geometry/features/RkFeature.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkSerialization;
class RkSerializationWriteContext;

class PALVEX_API RkFeatureParameter : public RkMemoryManageableObject {
public:
    // Every construction in the library passes 0.
    explicit RkFeatureParameter(std::uint64_t value) noexcept : value(value) {}
    RkFeatureParameter(const RkFeatureParameter& other) = default;
    RkFeatureParameter& operator=(const RkFeatureParameter&) = delete;
    ~RkFeatureParameter() override;

    // 1000252.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    std::uint64_t GetValue() const noexcept { return value; }

    // The feature the parameter belongs to; `present` tells whether it has
    // one. The owner is set by the feature that holds the parameter.
    virtual RkgCountedPtr<RkFeature> GetOwningFeature(bool& present) const;
    // The native form and its preparation, in the context's current feature
    // write state. The form comes with the legacy feature model: until then
    // the write fails visibly (status 1 and a trace) and the preparation
    // registers nothing.
    virtual void Serialize(RkSerialization& stream);
    virtual void PrepareSerialize(RkSerializationWriteContext& context);
    void SetOwningFeature(RkFeature* feature) noexcept { owningFeature = feature; }
    // The module's own object; only the module knows it.
    void* GetModuleObject() const noexcept { return moduleObject; }
    void SetModuleObject(void* object) noexcept { moduleObject = object; }

private:
    std::uint64_t value;
    // Not counted: the feature holds its parameters.
    RkFeature* owningFeature = nullptr;
    void* moduleObject = nullptr;
};
