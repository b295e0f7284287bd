#pragma once
// Links between library topology items and the toolkit items made from them:
// the source record a kit item carries back (attribute 10000), generic data
// and modeller attributes copied across.

#include <cstdint>

#include "base/RkGraphics.h"
#include "base/RkMemoryManageableObject.h"
#include "iw/core/IwAttribute.h"
#include "rkgeom/core/RkgDefs.h"

class IwAObject;
class IwContext;
class RkgCountedObject;
class RkgObjectWithAdditionalData;

namespace RkIwLinkIds {
inline constexpr std::uint32_t Source = 10000;
inline constexpr std::uint32_t ModellerAttributes = 11000;
}  // namespace RkIwLinkIds

// Graphics, name and identifiers of a library item while it travels through
// the kit. Type id 1000040, that of the library trunk.
class PALVEX_API RkIwSourceForIw : public RkMemoryManageableObject {
public:
    RkIwSourceForIw() = default;
    RkIwSourceForIw(std::uint32_t identifier, const RkString& name, std::uint16_t layerIndex,
                    std::uint16_t lineStyleIndex);
    RkIwSourceForIw(const RkIwSourceForIw& other) = default;
    explicit RkIwSourceForIw(const RkSpecificBaseData& data) : record(data) {}
    RkIwSourceForIw& operator=(const RkIwSourceForIw&) = delete;
    ~RkIwSourceForIw() override;

    std::uint32_t GetPRCType() const override { return 0; }

    // Stays owned by the source.
    RkSpecificBaseData* GetSpecificBaseData() noexcept { return &record; }
    const RkSpecificBaseData* GetSpecificBaseData() const noexcept { return &record; }

private:
    RkSpecificBaseData record;
};

// A kit pointer attribute holding one reference on a library counted object
// for as long as it points at it.
class PALVEX_API RkIwPointerAttribute : public IwPointerAttribute {
public:
    RkIwPointerAttribute(std::uint32_t identifier, RkgCountedObject* object, std::uint32_t setting,
                         std::uint32_t secondSetting) noexcept;
    RkIwPointerAttribute(const RkIwPointerAttribute& other) noexcept;
    RkIwPointerAttribute& operator=(const RkIwPointerAttribute&) = delete;
    // Releases the pointee.
    ~RkIwPointerAttribute() override;

    IwAttribute* MakeCopy(IwContext* into) const override;
    // The old pointee loses its reference (deleted at 0), the new one gains
    // one; the pointer already held changes nothing.
    void SetPointer(void* newPointer) override;

    RkgCountedObject* GetObject() const noexcept { return static_cast<RkgCountedObject*>(GetPointer()); }
};

// Replaces any attribute 10000 of the kit object by one holding the object.
// 1000.
PALVEX_API std::uint32_t SetKitObjectSource(IwAObject* kitObject, RkgCountedObject* source);
// A new source from a copy of the record, set as above. 0.
PALVEX_API std::uint32_t SetKitObjectSourceRecord(IwAObject* kitObject, const RkSpecificBaseData& record);
// The source held by attribute 10000 when that is a pointer attribute, else
// null. No reference is added.
PALVEX_API RkIwSourceForIw* GetKitObjectSource(const IwAObject* kitObject);

// Generic data under `key` (an RkgAdditionalDataBaseTypes) becomes a kit
// generic attribute of that identifier: setting 0 for the first flag set, 2
// for it clear, the second flag as byte setting. 0, with or without data.
PALVEX_API std::uint32_t CopyGenericDataToKit(const RkgObjectWithAdditionalData* object, IwAObject* kitObject,
                                              std::uint32_t key);
// The reverse; the new entry is appended to the object's data. 0.
PALVEX_API std::uint32_t CopyGenericDataFromKit(const IwAObject* kitObject, RkgObjectWithAdditionalData* object,
                                                std::uint32_t key);
// A copy of the object's key-11000 attribute array, held by a kit pointer
// attribute 11000. 0.
PALVEX_API std::uint32_t CopyModellerAttributesToKit(const RkgObjectWithAdditionalData* object,
                                                     IwAObject* kitObject);
// A copy of the array attribute 11000 holds, appended to the object's data. 0.
PALVEX_API std::uint32_t CopyModellerAttributesFromKit(const IwAObject* kitObject,
                                                       RkgObjectWithAdditionalData* object);
