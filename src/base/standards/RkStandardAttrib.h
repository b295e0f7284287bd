#pragma once
// Typed, named attributes of a general standard.
// Members on other floors (see docs/layout.md): RkStandardAttrib in serialization/graphics; RkStandardAttribWithName
//   in serialization/graphics.

#include <cstdint>

#include "base/RkString.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

// Root of the attributes: no data. Its slots keep the places of the
// standards' IsEqual and GetName, so that both families are compared and
// named the same way.
class PALVEX_API RkStandardAttrib : public RkgCountedObjectWithType {
public:
    RkStandardAttrib() noexcept = default;
    ~RkStandardAttrib() override;

    // 1001580, and only it.
    RKG_ROOT_KIND();

    // Another attribute of the same type.
    virtual bool IsEqual(const RkStandardAttrib* other) const;
    // The root has no name: null.
    virtual const RkString* GetName() const;

    // The own-format record: type id, then the content. The root has no
    // record and writes nothing.
    virtual void Serialize(RkSerialization& stream);
    // The content, once a factory has read the type id: 1, or 0 with the
    // failure traced (what was read stays). The root reads nothing.
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // Attributes register nothing before a write.
    virtual void PrepareSerialize(RkSerializationWriteContext& context);
};

class PALVEX_API RkStandardAttribWithName : public RkStandardAttrib {
public:
    // No text.
    RkStandardAttribWithName() noexcept = default;
    // Shares the name.
    explicit RkStandardAttribWithName(const RkString& attributeName) noexcept : name(attributeName) {}
    ~RkStandardAttribWithName() override;

    // 1001581, then 1001580.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    // The root's test, then the names match as the standards' lookups do.
    bool IsEqual(const RkStandardAttrib* other) const override;
    const RkString* GetName() const override { return &name; }

    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The name: 1.
    std::uint32_t WriteContent(RkSerialization& stream) const;

private:
    RkString name;
};

namespace palvex::detail {

// The value comparisons of the attribute kinds: NaN is never equal, texts
// match as names do, arrays element by element.
PALVEX_API bool StandardValuesEqual(double a, double b) noexcept;
PALVEX_API bool StandardValuesEqual(float a, float b) noexcept;
PALVEX_API bool StandardValuesEqual(std::int32_t a, std::int32_t b) noexcept;
PALVEX_API bool StandardValuesEqual(std::uint32_t a, std::uint32_t b) noexcept;
PALVEX_API bool StandardValuesEqual(const RkString& a, const RkString& b) noexcept;
PALVEX_API bool StandardValuesEqual(const RkgArray<double>& a, const RkgArray<double>& b) noexcept;
PALVEX_API bool StandardValuesEqual(const RkgArray<std::uint32_t>& a, const RkgArray<std::uint32_t>& b) noexcept;

// The own-format coding of each value kind: a float travels widened to a
// double, the u32 arrays as Integer bits, arrays after their count. The
// reads trace a failure and answer false; an array keeps what was read.
PALVEX_API void WriteStandardTypeId(RkSerialization& stream, std::uint32_t typeId);
PALVEX_API void WriteStandardValue(RkSerialization& stream, double value);
PALVEX_API void WriteStandardValue(RkSerialization& stream, float value);
PALVEX_API void WriteStandardValue(RkSerialization& stream, std::int32_t value);
PALVEX_API void WriteStandardValue(RkSerialization& stream, std::uint32_t value);
PALVEX_API void WriteStandardValue(RkSerialization& stream, const RkString& value);
PALVEX_API void WriteStandardValue(RkSerialization& stream, const RkgArray<double>& values);
PALVEX_API void WriteStandardValue(RkSerialization& stream, const RkgArray<std::uint32_t>& values);
PALVEX_API bool ReadStandardValue(RkDeserialization& stream, double& value);
PALVEX_API bool ReadStandardValue(RkDeserialization& stream, float& value);
PALVEX_API bool ReadStandardValue(RkDeserialization& stream, std::int32_t& value);
PALVEX_API bool ReadStandardValue(RkDeserialization& stream, std::uint32_t& value);
PALVEX_API bool ReadStandardValue(RkDeserialization& stream, RkString& value);
PALVEX_API bool ReadStandardValue(RkDeserialization& stream, RkgArray<double>& values);
PALVEX_API bool ReadStandardValue(RkDeserialization& stream, RkgArray<std::uint32_t>& values);

}  // namespace palvex::detail

// One value kind: a named attribute with one value member. The kinds are
// not kinds of one another: IsOfType accepts the kind's own id and the root's,
// never the named attribute's.
template <class V, std::uint32_t KindId>
class RkStandardAttribValue : public RkStandardAttribWithName {
public:
    // A zero value (the kinds leave it to the caller to set).
    RkStandardAttribValue() : value() {}
    explicit RkStandardAttribValue(const RkString& attributeName) : RkStandardAttribWithName(attributeName), value() {}

    std::uint32_t GetType() const override { return KindId; }
    bool IsOfType(std::uint32_t type) const override { return type == KindId || type == kRkStandardAttribType; }

    bool IsEqual(const RkStandardAttrib* other) const override {
        if (!RkStandardAttribWithName::IsEqual(other)) {
            return false;
        }
        return palvex::detail::StandardValuesEqual(
            value, static_cast<const RkStandardAttribValue*>(other)->value);
    }

    // Type id, then the content.
    void Serialize(RkSerialization& stream) override {
        palvex::detail::WriteStandardTypeId(stream, KindId);
        WriteContent(stream);
    }
    std::uint32_t Deserialize(RkDeserialization& stream) override {
        return RkStandardAttribWithName::Deserialize(stream) != 0 && palvex::detail::ReadStandardValue(stream, value)
                   ? 1
                   : 0;
    }
    // The name, then the value: 1.
    std::uint32_t WriteContent(RkSerialization& stream) const {
        RkStandardAttribWithName::WriteContent(stream);
        palvex::detail::WriteStandardValue(stream, value);
        return 1;
    }

    V& Value() noexcept { return value; }
    const V& Value() const noexcept { return value; }
    void SetValue(const V& newValue) { value = newValue; }

private:
    V value;
};

class PALVEX_API RkStandardAttribDouble final
    : public RkStandardAttribValue<double, kRkStandardAttribDoubleType> {
public:
    using RkStandardAttribValue::RkStandardAttribValue;
    ~RkStandardAttribDouble() override;
};

class PALVEX_API RkStandardAttribFloat final : public RkStandardAttribValue<float, kRkStandardAttribFloatType> {
public:
    using RkStandardAttribValue::RkStandardAttribValue;
    ~RkStandardAttribFloat() override;
};

class PALVEX_API RkStandardAttribInt final
    : public RkStandardAttribValue<std::int32_t, kRkStandardAttribIntType> {
public:
    using RkStandardAttribValue::RkStandardAttribValue;
    ~RkStandardAttribInt() override;
};

class PALVEX_API RkStandardAttribUInt final
    : public RkStandardAttribValue<std::uint32_t, kRkStandardAttribUIntType> {
public:
    using RkStandardAttribValue::RkStandardAttribValue;
    ~RkStandardAttribUInt() override;
};

class PALVEX_API RkStandardAttribString final
    : public RkStandardAttribValue<RkString, kRkStandardAttribStringType> {
public:
    using RkStandardAttribValue::RkStandardAttribValue;
    ~RkStandardAttribString() override;
};

class PALVEX_API RkStandardAttribADouble final
    : public RkStandardAttribValue<RkgArray<double>, kRkStandardAttribADoubleType> {
public:
    using RkStandardAttribValue::RkStandardAttribValue;
    ~RkStandardAttribADouble() override;
};

class PALVEX_API RkStandardAttribAInt final
    : public RkStandardAttribValue<RkgArray<std::uint32_t>, kRkStandardAttribAIntType> {
public:
    using RkStandardAttribValue::RkStandardAttribValue;
    ~RkStandardAttribAInt() override;
};

namespace palvex::detail {

// A new attribute of the kind with that id (1001582 to 1001588) named
// `name` (shared); null for any other id or when memory runs out.
RkStandardAttrib* CreateStandardAttrib(std::uint32_t kindId, const RkString& name);
// An unnamed attribute of the class with that id, the bare named one
// (1001581) included; null for any other id. Raises std::bad_alloc.
PALVEX_API RkStandardAttrib* CreateEmptyStandardAttrib(std::uint32_t typeId);

}  // namespace palvex::detail
