#include "base/attributes/RkArrayOfModellerAttributes.h"

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"

namespace {

// Physical properties travel as typed entries of their own rather than as
// modeller attributes.
struct PhysicalProperty {
    const RkWChar* title;
    std::uint32_t key;
    std::uint32_t valueCount;
};

constexpr PhysicalProperty kPhysicalProperties[] = {
    {u"Density", kRkDensityKey, 1},
    {u"Physical Properties", kRkPhysicalPropertiesKey, 3},
    {u"Centroid", kRkCentroidKey, 3},
    {u"Inertia Products", kRkInertiaProductsKey, 3},
    {u"Inertia Moments", kRkInertiaMomentsKey, 3},
};

const PhysicalProperty* PhysicalPropertyOfKey(std::uint32_t key) {
    for (const PhysicalProperty& property : kPhysicalProperties) {
        if (property.key == key) {
            return &property;
        }
    }
    return nullptr;
}

// The property an attribute stands for: its text title is one of the table's
// and it holds exactly the table's count of real values.
const PhysicalProperty* PhysicalPropertyOf(const RkModellerAttribute& attribute) {
    if (attribute.IsTitleId()) {
        return nullptr;
    }
    const RkString title = attribute.GetTitleText();
    for (const PhysicalProperty& property : kPhysicalProperties) {
        if (title.Compare(property.title) != 0) {
            continue;
        }
        if (attribute.values.size != property.valueCount) {
            return nullptr;
        }
        for (std::uint32_t i = 0; i < attribute.values.size; ++i) {
            if (attribute.values.data[i].AttributeType() != RkSingleModellerAttribute::kReal) {
                return nullptr;
            }
        }
        return &property;
    }
    return nullptr;
}

RkgAdditionalDataBaseTypes* NewPhysicalPropertyEntry(const PhysicalProperty& property,
                                                     const RkModellerAttribute& attribute) {
    auto* const entry = new RkgAdditionalDataBaseTypes(property.key, 1, 1);
    if (entry == nullptr) {
        return nullptr;
    }
    entry->doubles.Reserve(attribute.values.size);
    for (std::uint32_t i = 0; i < attribute.values.size; ++i) {
        entry->doubles.Append(attribute.values.data[i].value.real);
    }
    return entry;
}

RkArrayOfModellerAttributes* AsAttributeArray(RkgAdditionalData* entry) {
    if (entry == nullptr || !entry->IsOfType(kRkArrayOfModellerAttributesType)) {
        return nullptr;
    }
    return static_cast<RkArrayOfModellerAttributes*>(entry);
}

// Same pointer (two null texts included), or two texts equal unit by unit.
bool SameDisplayTitle(const RkString& a, const RkString& b) { return a.Compare(b.GetText()) == 0; }

}  // namespace

RkArrayOfModellerAttributes::RkArrayOfModellerAttributes() noexcept
    : RkgAdditionalData(kRkModellerAttributesKey, 1, 1) {}

RkArrayOfModellerAttributes::~RkArrayOfModellerAttributes() = default;

RKG_DEFINE_KIND(RkArrayOfModellerAttributes, kRkArrayOfModellerAttributesType)

RKG_DEFINE_CLONE(RkArrayOfModellerAttributes, RkgAdditionalData)

void RkArrayOfModellerAttributes::CollectModellerAttributes(RkgArray<RkModellerAttribute>& target,
                                                            std::uint8_t replace) const {
    for (std::uint32_t i = 0; i < attributes.size; ++i) {
        const RkModellerAttribute& attribute = attributes.data[i];
        if (replace == 0) {
            target.Append(attribute);
            continue;
        }
        const RkString title = attribute.GetTitle();
        bool replaced = false;
        for (std::uint32_t j = 0; j < target.size && !replaced; ++j) {
            if (SameDisplayTitle(title, target.data[j].GetTitle())) {
                target.data[j] = attribute;
                replaced = true;
            }
        }
        if (!replaced) {
            target.Append(attribute);
        }
    }
}

std::uint8_t RkArrayOfModellerAttributes::AddFromAdditionalData(const RkgAdditionalData* entry,
                                                               std::uint8_t skipArrays) {
    if (entry == nullptr) {
        return 0;
    }
    if (entry->GetKey() == kRkModellerAttributesKey) {
        if (skipArrays != 0 || !entry->IsOfType(kRkArrayOfModellerAttributesType)) {
            return 0;
        }
        attributes.AppendArray(static_cast<const RkArrayOfModellerAttributes*>(entry)->attributes);
        return 1;
    }
    const PhysicalProperty* const property = PhysicalPropertyOfKey(entry->GetKey());
    if (property == nullptr || !entry->IsOfType(RkgAdditionalDataBaseTypesType)) {
        return 0;
    }
    const auto& values = static_cast<const RkgAdditionalDataBaseTypes*>(entry)->doubles;
    if (values.size != property->valueCount) {
        return 0;
    }
    RkModellerAttribute attribute;
    attribute.SetTitle(RkString(property->title));
    for (std::uint32_t i = 0; i < values.size; ++i) {
        attribute.AddRealValue(values.data[i]);
    }
    attributes.Append(attribute);
    return 1;
}

void RkArrayOfModellerAttributes::StoreAsAdditionalData(RkgAdditionalDataList& list) const {
    RkgArray<RkModellerAttribute> kept;
    for (std::uint32_t i = 0; i < attributes.size; ++i) {
        const RkModellerAttribute& attribute = attributes.data[i];
        const PhysicalProperty* const property = PhysicalPropertyOf(attribute);
        if (property == nullptr) {
            kept.Append(attribute);
            continue;
        }
        list.Append(RkgCountedPtr<RkgAdditionalData>(NewPhysicalPropertyEntry(*property, attribute)));
    }
    if (kept.size == 0) {
        return;
    }
    RkgCountedPtr<RkgAdditionalData> found;
    FindAdditionalData(list, found, kRkModellerAttributesKey);
    if (RkArrayOfModellerAttributes* const existing = AsAttributeArray(found.GetPointer())) {
        existing->attributes.AppendArray(kept);
        return;
    }
    auto* const created = new RkArrayOfModellerAttributes();
    if (created == nullptr) {
        return;
    }
    created->attributes = kept;
    list.Append(RkgCountedPtr<RkgAdditionalData>(created));
}

void FindAdditionalData(const RkgAdditionalDataList& list, RkgCountedPtr<RkgAdditionalData>& out,
                        std::uint32_t key) {
    for (std::uint32_t i = 0; i < list.size; ++i) {
        RkgAdditionalData* const entry = list.data[i].GetPointer();
        if (entry == nullptr) {
            RaiseStrongAssert();
        }
        if (entry->GetKey() == key) {
            out = entry;
            return;
        }
    }
    out = nullptr;
}

RkArrayOfModellerAttributes* palvex::detail::ModellerAttributesOf(const RkgObjectWithAdditionalData& object) {
    const RkgAdditionalDataList* const list = object.GetAdditionalDataList();
    if (list == nullptr) {
        return nullptr;
    }
    const std::int32_t index = object.FindAdditionalData(kRkModellerAttributesKey);
    return index < 0 ? nullptr : AsAttributeArray(list->data[index].GetPointer());
}

std::uint32_t AddModellerAttribute(RkgObjectWithAdditionalData* object, const RkModellerAttribute& attribute) {
    if (object == nullptr) {
        return 0xFFFFFFFF;
    }
    RkArrayOfModellerAttributes* array = palvex::detail::ModellerAttributesOf(*object);
    if (array == nullptr) {
        array = new RkArrayOfModellerAttributes();
        if (array == nullptr) {
            return 0;
        }
        object->AddAdditionalData(array);
    }
    for (std::uint32_t i = 0; i < array->attributes.size; ++i) {
        if (array->attributes.data[i] == attribute) {
            return 0;
        }
    }
    array->attributes.Append(attribute);
    return 0;
}

std::uint32_t RemoveModellerAttribute(RkgObjectWithAdditionalData* object, const RkModellerAttribute& attribute) {
    if (object == nullptr) {
        return 0xFFFFFFFF;
    }
    RkArrayOfModellerAttributes* const array = palvex::detail::ModellerAttributesOf(*object);
    if (array == nullptr) {
        return 0xFFFFFFFF;
    }
    RkgArray<RkModellerAttribute>& attributes = array->attributes;
    for (std::uint32_t i = 0; i < attributes.size; ++i) {
        if (attributes.data[i] == attribute) {
            attributes.RemoveAt(i);
            break;
        }
    }
    if (attributes.size != 0) {
        return 0;
    }
    object->RemoveAdditionalData(kRkModellerAttributesKey);
    if (object->GetAdditionalDataList()->size == 0) {
        object->SetAdditionalDataList(nullptr);
    }
    return 0;
}
