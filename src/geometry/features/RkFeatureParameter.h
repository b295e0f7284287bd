#pragma once
// How a feature-based entity or a feature holds child features: one feature,
// an ordered list of them, or a placed copy of another parameter. Each
// parameter carries one opaque value of the module that made its features.
// Members on other floors (see docs/layout.md): RkFeatureParameter in serialization/legacy; RkFeatureParameterArray
//   in serialization/legacy; RkFeatureParameterCopy in serialization/legacy; RkFeatureParameterSingle in
//   serialization/legacy.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/RkTransformation3d.h"
#include "geometry/features/RkFeature.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

class PALVEX_API RkFeatureParameter : public RkMemoryManageableObject {
public:
    explicit RkFeatureParameter(std::uint64_t moduleData = 0) noexcept : ModuleData(moduleData) {}
    RkFeatureParameter(const RkFeatureParameter& other) = default;
    RkFeatureParameter& operator=(const RkFeatureParameter&) = delete;
    ~RkFeatureParameter() override;

    // 1000252.
    RKG_KIND(RkMemoryManageableObject);
    // 0.
    std::uint32_t GetPRCType() const override;

    // Slots 5 to 7: new parameters (count 0). ShallowCopy holds the children's
    // ShallowCopy, DeepCopy their Clone, Clone the same children.
    virtual RkFeatureParameter* ShallowCopy() const = 0;
    virtual RkFeatureParameter* DeepCopy() const = 0;
    virtual RkFeatureParameter* Clone() const = 0;
    // Slot 8: the run of child features and its length; null with count 0
    // when there are none.
    virtual const RkgCountedPtr<RkFeature>* GetFeatures(std::uint32_t& count) const = 0;
    // Slot 9: the children's verdict on the removal of the item (1: the
    // parameter has no reason left to exist); 0 here.
    virtual std::uint32_t RemoveRepresentationItem(const RkgCountedPtr<RkRepresentationItem>& item,
                                                   std::uint8_t keepAsReference);
    // Slots 10 and 11: the native form and its read after the type id. 1, or
    // 0 with the stream's status set. The form has its headers (type id of
    // single and array parameters, presence flag, count) from 3051 inside a
    // feature table; without a table a copy parameter writes the features of
    // its source (its placement is lost there).
    virtual std::uint32_t Serialize(RkSerialization& stream);
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // The form with or without the headers; readers always read them, so an
    // entity writes its own parameters with them at every version.
    virtual std::uint32_t SerializeForm(RkSerialization& stream, bool headers);
    // Slot 12: the children's native preparation.
    virtual std::uint32_t PrepareSerialize(RkSerializationWriteContext& context);
    // Slots 13 and 14: the owner (entity or parent feature) enters or leaves
    // the children's owners; the answer for the last child (0xFFFFFFFF when
    // it was already there, or is not there to leave).
    virtual std::uint32_t AddFeatureBasedEntity(void* owner) = 0;
    virtual std::uint32_t RemoveFeatureBasedEntity(void* owner) = 0;
    // Slot 15: same class, same module data and the same children (a copy:
    // the same source).
    virtual bool IsEqual(const RkFeatureParameter& other) const = 0;

    // The base content: the module's block, then (from 5077) the entry in the
    // table's parameter list. Nothing without a table or below 3051.
    std::uint32_t SerializeData(RkSerialization& stream);
    std::uint32_t DeserializeData(RkDeserialization& stream);

    // The first child, for the module that made the children; null without.
    RkFeature* GetFirstFeature() const;

    // The module's own value; only the module knows it.
    std::uint64_t ModuleData = 0;
};

class PALVEX_API RkFeatureParameterSingle : public RkFeatureParameter {
public:
    explicit RkFeatureParameterSingle(std::uint64_t moduleData = 0) noexcept : RkFeatureParameter(moduleData) {}
    // The feature shared.
    RkFeatureParameterSingle(const RkFeatureParameterSingle& other) = default;
    ~RkFeatureParameterSingle() override;

    // 1000253, then the parameter's.
    RKG_KIND(RkFeatureParameter);
    RkFeatureParameter* ShallowCopy() const override;
    RkFeatureParameter* DeepCopy() const override;
    RkFeatureParameter* Clone() const override;
    const RkgCountedPtr<RkFeature>* GetFeatures(std::uint32_t& count) const override;
    // The feature's answer; 0 without feature.
    std::uint32_t RemoveRepresentationItem(const RkgCountedPtr<RkRepresentationItem>& item,
                                           std::uint8_t keepAsReference) override;
    std::uint32_t SerializeForm(RkSerialization& stream, bool headers) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t PrepareSerialize(RkSerializationWriteContext& context) override;
    // Without feature: 0xFFFFFFFF and 0.
    std::uint32_t AddFeatureBasedEntity(void* owner) override;
    std::uint32_t RemoveFeatureBasedEntity(void* owner) override;
    bool IsEqual(const RkFeatureParameter& other) const override;

    RkgCountedPtr<RkFeature> Feature;
};

class PALVEX_API RkFeatureParameterArray : public RkFeatureParameter {
public:
    explicit RkFeatureParameterArray(std::uint64_t moduleData = 0) noexcept : RkFeatureParameter(moduleData) {}
    // The features shared.
    RkFeatureParameterArray(const RkFeatureParameterArray& other) = default;
    ~RkFeatureParameterArray() override;

    // 1000254, then the parameter's.
    RKG_KIND(RkFeatureParameter);
    RkFeatureParameter* ShallowCopy() const override;
    RkFeatureParameter* DeepCopy() const override;
    RkFeatureParameter* Clone() const override;
    const RkgCountedPtr<RkFeature>* GetFeatures(std::uint32_t& count) const override;
    // Drops every feature that answers nonzero; 0, so the parameter stays.
    std::uint32_t RemoveRepresentationItem(const RkgCountedPtr<RkRepresentationItem>& item,
                                           std::uint8_t keepAsReference) override;
    std::uint32_t SerializeForm(RkSerialization& stream, bool headers) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t PrepareSerialize(RkSerializationWriteContext& context) override;
    // Without features: 0xFFFFFFFF and 0.
    std::uint32_t AddFeatureBasedEntity(void* owner) override;
    std::uint32_t RemoveFeatureBasedEntity(void* owner) override;
    bool IsEqual(const RkFeatureParameter& other) const override;

    RkgArray<RkgCountedPtr<RkFeature>> Features;
};

class PALVEX_API RkFeatureParameterCopy : public RkFeatureParameter {
public:
    explicit RkFeatureParameterCopy(std::uint64_t moduleData = 0) noexcept : RkFeatureParameter(moduleData) {}
    // The source and the transformation shared.
    RkFeatureParameterCopy(const RkFeatureParameterCopy& other) = default;
    ~RkFeatureParameterCopy() override;

    // 1000255, then the parameter's.
    RKG_KIND(RkFeatureParameter);
    // All three: a copy sharing the transformation whose source is, while a
    // copy context runs, the copy the context's map holds for the source
    // (null when it holds none), else the same source.
    RkFeatureParameter* ShallowCopy() const override;
    RkFeatureParameter* DeepCopy() const override;
    RkFeatureParameter* Clone() const override;
    // The source's children; none without source.
    const RkgCountedPtr<RkFeature>* GetFeatures(std::uint32_t& count) const override;
    // Forwarded to the source; 0.
    std::uint32_t RemoveRepresentationItem(const RkgCountedPtr<RkRepresentationItem>& item,
                                           std::uint8_t keepAsReference) override;
    std::uint32_t SerializeForm(RkSerialization& stream, bool headers) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // Forwarded to the source; 0 without.
    std::uint32_t AddFeatureBasedEntity(void* owner) override;
    std::uint32_t RemoveFeatureBasedEntity(void* owner) override;
    // The transformation is not compared.
    bool IsEqual(const RkFeatureParameter& other) const override;

    // The first parameter along the chain of sources that is not a copy;
    // null when the chain ends without one (or does not end).
    RkFeatureParameter* ResolveSource() const;

    // Not owned: a parameter of the same entity or feature.
    RkFeatureParameter* Source = nullptr;
    RkgCountedPtr<RkCartesianTransformation3d> Transformation;
    // Set by the reader for a source that only the stream held (written in
    // full where it was referred to): it lives as long as a copy names it.
    RkgCountedPtr<RkFeatureParameter> ReadSource;
};
