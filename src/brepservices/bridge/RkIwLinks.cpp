/*
 * Carries library data across to kit objects and back by storing it in kit attributes. Source
 * records and modeller attribute arrays travel as counted objects behind an RkIwPointerAttribute,
 * which holds a reference for as long as it points at them. Generic data is instead copied value
 * by value into an IwGenericAttribute. The to-kit functions run while kit items are being made,
 * and the from-kit functions look up the same identifiers when library items are rebuilt. An
 * attribute the kit refuses is deleted on the spot, which also gives back its reference.
 */
#include "brepservices/bridge/RkIwLinks.h"

#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "iw/core/IwAObject.h"
#include "iw/core/IwContext.h"
#include "iw/core/IwTA.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgObjectWithAdditionalData.h"

namespace {

// Type number compared before an entry is cast to RkArrayOfModellerAttributes, in both copy
// directions.
constexpr std::uint32_t kModellerAttributeArrayType = 1001002;

void AddReferenceTo(RkgCountedObject* object) noexcept {
    if (object != nullptr) object->AddReference();
}

// RemoveReference yields the count that is left, so whoever drops the last reference deletes the
// object.
void ReleaseReferenceOf(RkgCountedObject* object) noexcept {
    if (object != nullptr && object->RemoveReference() == 0) delete object;
}

}  // namespace

RkIwSourceForIw::RkIwSourceForIw(std::uint32_t identifier, const RkString& name, std::uint16_t layerIndex,
                                 std::uint16_t lineStyleIndex)
    : record(identifier, name, layerIndex, lineStyleIndex) {}

RkIwSourceForIw::~RkIwSourceForIw() = default;

// The base class only stores the pointer; the reference is taken here and given back by SetPointer
// or the destructor. The second setting is narrowed to one byte, so 256 would be stored as 0.
RkIwPointerAttribute::RkIwPointerAttribute(std::uint32_t identifier, RkgCountedObject* object,
                                           std::uint32_t setting, std::uint32_t secondSetting) noexcept
    : IwPointerAttribute(identifier, setting, static_cast<std::uint8_t>(secondSetting), object) {
    AddReferenceTo(object);
}

// The copy takes a reference of its own, so original and copy can be destroyed in either order.
RkIwPointerAttribute::RkIwPointerAttribute(const RkIwPointerAttribute& other) noexcept
    : IwPointerAttribute(other.GetIdentifier(), other.GetSetting(), other.GetByteSetting(), other.GetPointer()) {
    AddReferenceTo(GetObject());
}

// Setting null releases the held reference, and the pointee is deleted if that was the last one.
// The call is qualified because a destructor does not dispatch to derived overrides.
RkIwPointerAttribute::~RkIwPointerAttribute() { RkIwPointerAttribute::SetPointer(nullptr); }

// The attribute is allocated in the target context, but the pointee is shared with the original
// rather than duplicated.
IwAttribute* RkIwPointerAttribute::MakeCopy(IwContext* into) const { return new (into) RkIwPointerAttribute(*this); }

void RkIwPointerAttribute::SetPointer(void* newPointer) {
    RkgCountedObject* const old = GetObject();
    auto* const next = static_cast<RkgCountedObject*>(newPointer);
    if (old == next) return;
    // The new pointee is counted before the old one may go, in case one
    // holds the other.
    AddReferenceTo(next);
    // The qualified base call stores the pointer; an unqualified one would come back into this
    // override.
    IwPointerAttribute::SetPointer(next);
    ReleaseReferenceOf(old);
}

// The old link is removed before the new one is added, so the lookup by identifier cannot find a
// stale source. The result is 1000 even when the kit refuses the attribute, so callers cannot
// detect a missing link from it.
std::uint32_t SetKitObjectSource(IwAObject* kitObject, RkgCountedObject* source) {
    if (IwAttribute* const old = kitObject->FindAttribute(RkIwLinkIds::Source)) {
        kitObject->RemoveAttribute(old);
        delete old;
    }
    auto* const attribute = new (CurrentKitContext()) RkIwPointerAttribute(RkIwLinkIds::Source, source, 0, 0);
    // Deleting a refused attribute runs its destructor and drops the reference on the source.
    if (attribute != nullptr && kitObject->AddAttribute(attribute) != 1000) delete attribute;
    return 1000;
}

std::uint32_t SetKitObjectSourceRecord(IwAObject* kitObject, const RkSpecificBaseData& record) {
    // Held through a counted pointer so that a refused attribute does not
    // leak the source.
    RkgCountedPtr<RkIwSourceForIw> source(new RkIwSourceForIw(record));
    // On success the attribute's reference keeps the source alive after the local pointer goes out
    // of scope.
    SetKitObjectSource(kitObject, source.GetPointer());
    return 0;
}

// The pointer is borrowed and lasts only while the attribute holds the source, so copy the record
// to keep it. Attribute 10000 must point at an RkIwSourceForIw, as SetKitObjectSourceRecord
// arranges.
RkIwSourceForIw* GetKitObjectSource(const IwAObject* kitObject) {
    IwAttribute* const attribute = kitObject->FindAttribute(RkIwLinkIds::Source);
    if (attribute == nullptr || !attribute->IsKindOf(IwPointerAttribute::kTypeId)) return nullptr;
    return static_cast<RkIwSourceForIw*>(static_cast<IwPointerAttribute*>(attribute)->GetPointer());
}

std::uint32_t CopyGenericDataToKit(const RkgObjectWithAdditionalData* object, IwAObject* kitObject,
                                   std::uint32_t key) {
    const RkgCountedPtr<RkgAdditionalData> entry = object->GetAdditionalData(key);
    RkgAdditionalData* const data = entry.GetPointer();
    // An entry of another type under the same key is skipped silently, and the result is still 0.
    if (data == nullptr || !data->IsOfType(RkgAdditionalDataBaseTypesType)) return 0;
    const auto& values = static_cast<const RkgAdditionalDataBaseTypes&>(*data);
    IwTA<std::int32_t> integers;
    IwTA<double> doubles;
    IwTA<char> characters;
    for (std::uint32_t i = 0; i < values.words.size; ++i) integers.Add(static_cast<std::int32_t>(values.words[static_cast<std::int32_t>(i)]));
    for (std::uint32_t i = 0; i < values.doubles.size; ++i) doubles.Add(values.doubles[static_cast<std::int32_t>(i)]);
    for (std::uint32_t i = 0; i < values.bytes.size; ++i) characters.Add(static_cast<char>(values.bytes[static_cast<std::int32_t>(i)]));
    // The first flag is stored inverted: set gives setting 0, clear gives 2.
    // CopyGenericDataFromKit undoes this by reading 0 as set and everything else as clear.
    auto* const attribute = new (CurrentKitContext())
        IwGenericAttribute(key, data->GetFlag1() != 0 ? 0U : 2U, data->GetFlag2(), integers, doubles, characters);
    if (attribute != nullptr && kitObject->AddAttribute(attribute) != 1000) delete attribute;
    return 0;
}

std::uint32_t CopyGenericDataFromKit(const IwAObject* kitObject, RkgObjectWithAdditionalData* object,
                                     std::uint32_t key) {
    IwAttribute* const attribute = kitObject->FindAttribute(key);
    if (attribute == nullptr || !attribute->IsKindOf(IwGenericAttribute::kTypeId)) return 0;
    const auto& generic = static_cast<const IwGenericAttribute&>(*attribute);
    // Only a byte setting of exactly 1 comes back as a set second flag.
    RkgCountedPtr<RkgAdditionalDataBaseTypes> entry(new RkgAdditionalDataBaseTypes(
        key, generic.GetSetting() == 0 ? 1 : 0, generic.GetByteSetting() == 1 ? 1 : 0));
    const IwTA<std::int32_t>& integers = generic.GetIntegerElements();
    const IwTA<double>& doubles = generic.GetDoubleElements();
    const IwTA<char>& characters = generic.GetCharacterElements();
    entry->words.Reserve(integers.GetSize());
    entry->doubles.Reserve(doubles.GetSize());
    entry->bytes.Reserve(characters.GetSize());
    // Words and bytes return to their unsigned types here; the cast keeps the bits, so a word of
    // 0xFFFFFFFF that travelled as -1 is restored.
    for (std::uint32_t i = 0; i < integers.GetSize(); ++i) entry->words.Append(static_cast<std::uint32_t>(integers[i]));
    for (std::uint32_t i = 0; i < doubles.GetSize(); ++i) entry->doubles.Append(doubles[i]);
    for (std::uint32_t i = 0; i < characters.GetSize(); ++i) entry->bytes.Append(static_cast<std::uint8_t>(characters[i]));
    object->AddAdditionalData(entry.GetPointer());
    return 0;
}

// The kit gets its own copy of the array, so later changes to the library object's array do not
// show up in the kit.
std::uint32_t CopyModellerAttributesToKit(const RkgObjectWithAdditionalData* object, IwAObject* kitObject) {
    const RkgCountedPtr<RkgAdditionalData> entry = object->GetAdditionalData(RkIwLinkIds::ModellerAttributes);
    RkgAdditionalData* const data = entry.GetPointer();
    if (data == nullptr || data->GetType() != kModellerAttributeArrayType) return 0;
    // The local counted pointer keeps the copy alive if the attribute is refused and deleted; the
    // copy then goes when this function returns.
    RkgCountedPtr<RkArrayOfModellerAttributes> copy(
        new RkArrayOfModellerAttributes(static_cast<const RkArrayOfModellerAttributes&>(*data)));
    auto* const attribute = new (CurrentKitContext())
        RkIwPointerAttribute(RkIwLinkIds::ModellerAttributes, copy.GetPointer(), 0, 0);
    if (attribute != nullptr && kitObject->AddAttribute(attribute) != 1000) delete attribute;
    return 0;
}

std::uint32_t CopyModellerAttributesFromKit(const IwAObject* kitObject, RkgObjectWithAdditionalData* object) {
    IwAttribute* const attribute = kitObject->FindAttribute(RkIwLinkIds::ModellerAttributes);
    if (attribute == nullptr || !attribute->IsKindOf(IwPointerAttribute::kTypeId)) return 0;
    // The kit keeps an untyped pointer that was stored from an RkgCountedObject, so it must be
    // cast back to that type before going down to a derived one.
    auto* const pointee = static_cast<RkgCountedObject*>(static_cast<IwPointerAttribute*>(attribute)->GetPointer());
    if (pointee == nullptr) return 0;
    auto* const typed = static_cast<RkgCountedObjectWithType*>(pointee);
    if (typed->GetType() != kModellerAttributeArrayType) return 0;
    // The array is copied again, leaving the kit attribute and the library object with separate
    // arrays.
    RkgCountedPtr<RkArrayOfModellerAttributes> copy(
        new RkArrayOfModellerAttributes(static_cast<const RkArrayOfModellerAttributes&>(*typed)));
    object->AddAdditionalData(copy.GetPointer());
    return 0;
}
