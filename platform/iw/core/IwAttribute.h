/*
 * Defines a base attribute with three values set at construction and derived kinds that each add a
 * payload. Callers hold them as IwAttribute, tell them apart through GetTypeId and IsKindOf, and
 * duplicate them through the virtual MakeCopy, which each derived kind overrides. The base values
 * and the generic arrays have no setters; a long value or a pointer can be replaced later.
 */
#pragma once
// Attributes a toolkit object carries: an identifier, and a payload by kind.

#include <cstdint>

#include "iw/core/IwObject.h"
#include "iw/core/IwTA.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API IwAttribute : public IwObject {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::Attribute;

    // Takes no context: the default IwObject constructor picks it up from new (context), so an
    // attribute made on the stack or with plain new has none.
    IwAttribute(std::uint32_t identifier, std::uint32_t setting, std::uint8_t byteSetting) noexcept
        : identifier(identifier), setting(setting), byteSetting(byteSetting) {}
    ~IwAttribute() override;

    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;

    std::uint32_t GetIdentifier() const noexcept { return identifier; }
    std::uint32_t GetSetting() const noexcept { return setting; }
    std::uint8_t GetByteSetting() const noexcept { return byteSetting; }

    // A copy of this attribute made in the given context (null allowed);
    // null when the block cannot be had.
    virtual IwAttribute* MakeCopy(IwContext* into) const;

private:
    std::uint32_t identifier;
    std::uint32_t setting;
    std::uint8_t byteSetting;
};

class PALVEX_API IwLongAttribute : public IwAttribute {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::LongAttribute;

    IwLongAttribute(std::uint32_t identifier, std::uint32_t setting, std::uint8_t byteSetting,
                    std::int64_t value) noexcept
        : IwAttribute(identifier, setting, byteSetting), value(value) {}
    ~IwLongAttribute() override;

    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    IwAttribute* MakeCopy(IwContext* into) const override;

    std::int64_t GetValue() const noexcept { return value; }
    // Sends no change notice, so observers registered for this attribute do not hear of the new
    // value.
    void SetValue(std::int64_t newValue) noexcept { value = newValue; }

private:
    std::int64_t value;
};

class PALVEX_API IwGenericAttribute : public IwAttribute {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::GenericAttribute;

    // Copies the arrays, so the caller may change or destroy its own afterwards. The copies can
    // throw, and unlike its siblings this constructor is not noexcept.
    IwGenericAttribute(std::uint32_t identifier, std::uint32_t setting, std::uint8_t byteSetting,
                       const IwTA<std::int32_t>& integers, const IwTA<double>& doubles,
                       const IwTA<char>& characters)
        : IwAttribute(identifier, setting, byteSetting), integers(integers), doubles(doubles), characters(characters) {}
    ~IwGenericAttribute() override;

    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    IwAttribute* MakeCopy(IwContext* into) const override;

    // The three getters return references into the attribute, valid only while it lives.
    const IwTA<std::int32_t>& GetIntegerElements() const noexcept { return integers; }
    const IwTA<double>& GetDoubleElements() const noexcept { return doubles; }
    const IwTA<char>& GetCharacterElements() const noexcept { return characters; }

private:
    IwTA<std::int32_t> integers;
    IwTA<double> doubles;
    // No terminating zero is added: three characters give a size of 3, and a reader must go by
    // GetSize.
    IwTA<char> characters;
};

// Holds a pointer it does not own; derived attributes that own their
// pointee override SetPointer and the destructor.
class PALVEX_API IwPointerAttribute : public IwAttribute {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::PointerAttribute;

    IwPointerAttribute(std::uint32_t identifier, std::uint32_t setting, std::uint8_t byteSetting,
                       void* pointer) noexcept
        : IwAttribute(identifier, setting, byteSetting), pointer(pointer) {}
    ~IwPointerAttribute() override;

    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    IwAttribute* MakeCopy(IwContext* into) const override;

    // The constructor stores its pointer directly, so an override does not see the first one. The
    // field is private; an override must call this version to store the new pointer.
    virtual void SetPointer(void* newPointer) { pointer = newPointer; }
    void* GetPointer() const noexcept { return pointer; }

private:
    void* pointer;
};
