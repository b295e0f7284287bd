#pragma once
// How a texture definition obtains texture coordinates: a PRC mapping type,
// or for type 3 a mapping operator with the transformation that places it.
// Members on other floors (see docs/layout.md): RkMappingOperator in serialization/graphics; RkMappingType in
//   serialization/graphics.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "geometry/RkTransformation3d.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgOwnedPtr.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

// Type 3 exactly for RkMappingOperator objects. The serialization slots come
// with the serializers.
class PALVEX_API RkMappingType : public RkMemoryManageableObject {
public:
    RkMappingType() noexcept = default;
    explicit RkMappingType(std::uint32_t type) noexcept : mappingType(type) {}
    RkMappingType(const RkMappingType& other) = default;
    RkMappingType& operator=(const RkMappingType& other);
    ~RkMappingType() override;

    virtual void Serialize(RkSerialization& stream);
    virtual std::uint32_t PrepareSerialize(RkSerializationWriteContext& context);
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // A copy by the copy constructor of the object's own class (count 0).
    virtual RkMappingType* Clone() const;
    // Equal mapping types.
    virtual bool IsSame(const RkMappingType& other) const;

    // PRC form: Integer type; an operator adds its fields.
    virtual void WritePRC(RkSerialization& stream);
    virtual std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context);
    // What follows the type ReadMappingType read: nothing for a plain type. 1,
    // or 0 with a status.
    virtual std::uint32_t ReadPRC(RkDeserialization& stream);
    // No PRC type of its own.
    std::uint32_t GetPRCType() const override;

    // A new mapping type (count 0, the caller's) into `out`; answers 0.
    static std::uint32_t Create(std::uint32_t type, RkMappingType*& out);

    std::uint32_t GetMappingType() const noexcept { return mappingType; }

protected:
    std::uint32_t mappingType = 0;
};

// A mapping operator code and the transformation it owns, copied with it.
class PALVEX_API RkMappingOperator : public RkMappingType {
public:
    // Type 3, operator 0, no transformation.
    RkMappingOperator() noexcept : RkMappingType(3) {}
    RkMappingOperator(const RkMappingOperator& other);
    RkMappingOperator& operator=(const RkMappingOperator& other);
    ~RkMappingOperator() override;

    RkMappingType* Clone() const override;
    // Equal types and operators, and the same transformation pointer (both
    // none included) or transformations equal within 1e-12.
    bool IsSame(const RkMappingType& other) const override;

    // Type, operator, then the transformation's PRC form when there is one.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // An operator outside 0 to 4 reads as 0; a transformation of another
    // entity type is passed over and leaves none.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;

    // A new operator (count 0) into `out`, cleared first. The transformation
    // (null for none) is adopted when its count is 0 and copied when shared.
    // Answers 0.
    static std::uint32_t Create(std::uint32_t type, std::uint32_t mappingOperator,
                                RkCartesianTransformation3d* transformation, RkMappingOperator*& out);

    std::uint32_t GetMappingOperator() const noexcept { return mappingOperator; }
    const RkgOwnedPtr<RkCartesianTransformation3d>& GetTransformation() const noexcept { return transformation; }

private:
    std::uint32_t mappingOperator = 0;
    RkgOwnedPtr<RkCartesianTransformation3d> transformation;
};

// Integer type (outside 0 to 3 read as 0): an RkMappingOperator for 3, else an
// RkMappingType of that type, which then reads itself. 1, or 0 with a status;
// `out` holds the object only on success.
PALVEX_API int ReadMappingType(RkDeserialization& stream, RkgCountedPtr<RkMappingType>& out);

// Owners of a mapping type keep its exact class.
template <>
struct RkgOwnedCopy<RkMappingType> {
    static RkMappingType* Copy(const RkMappingType& source) { return source.Clone(); }
};
