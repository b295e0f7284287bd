#pragma once
// Leaf primitives without a parametric shape of their own: one holding an
// exact B-rep model, a placeholder for a primitive the source system could
// not express, and a placeholder carrying a feature type.

#include <cstdint>

#include "base/RkString.h"
#include "geometry/RkBrepModel.h"
#include "legacy/csg/RkCsgPrimitive.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgOwnedPtr.h"

class PALVEX_API RkBrepPrimitive : public RkCsgPrimitive {
public:
    RkBrepPrimitive() noexcept = default;
    // The primitive part and a copy of the model, owned by the copy.
    RkBrepPrimitive(const RkBrepPrimitive& other);
    ~RkBrepPrimitive() override;
    // Forwards to the BrepPrimitive writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000118, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    RkCsgBooleanOperand* Clone() const override;
    // Places the model in a coordinate system made of a copy of t (none for
    // an identity), replacing the one it had. Without a model nothing moves.
    void ApplyTransformation(const RkCartesianTransformation3d& transformation) override;
    // Slot 40, in any mode: a deep copy of the model named "Brep element",
    // placed by the primitive's transformation after the model's own system;
    // the model is left as it is. 200 with nothing made without a model
    // (extraction, legacy/extraction).
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;

    // The primitive content, whether a model follows, and its record.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeData(RkSerialization& stream);
    // The model must be a B-rep model.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void PrepareSerialize(RkSerializationWriteContext& context) override;

    // Owned; a model held elsewhere is copied in.
    RkgOwnedPtr<RkBrepModel> BrepModel;
};

class PALVEX_API RkNotSupportedPrimitive : public RkCsgPrimitive {
public:
    RkNotSupportedPrimitive() noexcept = default;
    // The text is shared.
    RkNotSupportedPrimitive(const RkNotSupportedPrimitive& other) = default;
    ~RkNotSupportedPrimitive() override;
    std::uint32_t Write(void* argument) override;

    // 1000121, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    RkCsgBooleanOperand* Clone() const override;

    // The primitive content, then the text.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeData(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    // What the source system said of the primitive.
    RkString Text;
};

class PALVEX_API RkPrimitiveWithFeatureType : public RkCsgPrimitive {
public:
    RkPrimitiveWithFeatureType() noexcept = default;
    // FeatureType copied, Reference shared.
    RkPrimitiveWithFeatureType(const RkPrimitiveWithFeatureType& other) = default;
    ~RkPrimitiveWithFeatureType() override;
    std::uint32_t Write(void* argument) override;

    // 1000203, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    RkCsgBooleanOperand* Clone() const override;

    // The primitive content, then the feature type; Reference is not written.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeData(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    // A feature type code, stored unchanged.
    std::uint32_t FeatureType = 1000121;
    // Never set inside the library.
    RkgCountedPtr<RkgCountedObject> Reference;
};
