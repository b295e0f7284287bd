#pragma once
// An entity filter of a model, an occurrence, a relationship or a view: by
// colour, layer, entity type and explicit entity references, each criterion
// either keeping or leaving out what it lists. The library creates, copies,
// edits and writes filters; it never evaluates one.
// Members on other floors (see docs/layout.md): RkColorFilterItem in serialization/product; RkEntityFilterItem in
//   serialization/product; RkFilter in model, serialization/product; RkFilterItem in serialization/product;
//   RkLayerFilterItem in serialization/product; RkTypeFilterItem in serialization/product.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkPRCBase.h"
#include "geometry/references/RkStepEntityReference.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

// Base of the four criteria; no PRC entity of its own. `inclusive` true means
// the list names what is kept, false what is left out.
class PALVEX_API RkFilterItem : public RkMemoryManageableObject {
public:
    RkFilterItem() noexcept = default;
    RkFilterItem(const RkFilterItem& other) = default;
    RkFilterItem& operator=(const RkFilterItem&) = delete;
    ~RkFilterItem() override;

    // 1000071; also 1000040.
    RKG_KIND(RkMemoryManageableObject);
    // 0: an item travels inside its filter.
    std::uint32_t GetPRCType() const override;
    // Own format: nothing at this level; each criterion writes an empty base
    // block, then its content.
    virtual std::uint32_t Serialize(RkSerialization& stream) const;
    // The base block (dropped) and the inclusive flag; 1, or 0 with the
    // input status set.
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // Nothing to prepare at this level.
    virtual void PrepareSerialize(RkSerializationWriteContext& context);
    // Nothing at this level: the layer and entity items write their own.
    virtual void WritePRC(RkSerialization& stream) const;
    virtual void PrepareWritePRC(RkSerializationWriteContext& context);
    // The inclusive flag; 1, or 0 with the input status set.
    virtual std::uint32_t ReadPRC(RkDeserialization& stream);

    // The inclusive flag as a Bool: what every content opens with.
    std::uint32_t SerializeInclusiveFlag(RkSerialization& stream) const;
    std::uint32_t WriteBaseContent(RkSerialization& stream) const { return SerializeInclusiveFlag(stream); }

    std::uint8_t inclusive = 0;
};

class PALVEX_API RkColorFilterItem : public RkFilterItem {
public:
    RkColorFilterItem() noexcept = default;
    RkColorFilterItem(const RkColorFilterItem& other) = default;
    ~RkColorFilterItem() override;

    // 1000072; also 1000071 and 1000040.
    RKG_KIND(RkFilterItem);

    std::uint32_t Serialize(RkSerialization& stream) const override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The flag, the count, each colour.
    std::uint32_t SerializeContent(RkSerialization& stream) const;

    // Colours as the filling reader codes them.
    RkgArray<std::uint32_t> colors;
};

class PALVEX_API RkLayerFilterItem : public RkFilterItem {
public:
    RkLayerFilterItem() noexcept = default;
    RkLayerFilterItem(const RkLayerFilterItem& other) = default;
    ~RkLayerFilterItem() override;

    // 1000073; also 1000071 and 1000040.
    RKG_KIND(RkFilterItem);

    std::uint32_t Serialize(RkSerialization& stream) const override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The PRC preparation.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The flag, the count, each layer index widened.
    std::uint32_t SerializeContent(RkSerialization& stream) const;

    // The flag, the count, each layer index.
    void WritePRC(RkSerialization& stream) const override;
    // The layers read replace the list; 1, or 0 after a trace.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;

    RkgArray<std::uint16_t> layers;

private:
    // A checked count and that many indices replacing the list; false with
    // the input status set (the list unchanged).
    bool ReadIndices(RkDeserialization& stream);
};

class PALVEX_API RkTypeFilterItem : public RkFilterItem {
public:
    RkTypeFilterItem() noexcept = default;
    RkTypeFilterItem(const RkTypeFilterItem& other) = default;
    ~RkTypeFilterItem() override;

    // 1000074; also 1000071 and 1000040.
    RKG_KIND(RkFilterItem);

    std::uint32_t Serialize(RkSerialization& stream) const override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The flag, the count, each type.
    std::uint32_t SerializeContent(RkSerialization& stream) const;

    // Entity types as the filling reader codes them.
    RkgArray<std::uint32_t> types;
};

// Holds one reference to each of its entity references.
class PALVEX_API RkEntityFilterItem : public RkFilterItem {
public:
    RkEntityFilterItem() noexcept = default;
    // New references to the same entities (one more reference each), with the
    // source's RkStep parts and coordinate systems. A null entry raises
    // RkStrongAssertFailed; what was made before it is released.
    RkEntityFilterItem(const RkEntityFilterItem& other);
    ~RkEntityFilterItem() override;

    // 1000075; also 1000071 and 1000040.
    RKG_KIND(RkFilterItem);

    std::uint32_t Serialize(RkSerialization& stream) const override;
    // The flag and the count: the references are made empty and the read
    // context fills them once its entities are read.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The PRC preparation.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The flag and the count; the write context takes the item among the
    // holders whose references it writes at the end.
    std::uint32_t SerializeContent(RkSerialization& stream) const;

    // The flag, the count, each reference as its entity (type 203).
    void WritePRC(RkSerialization& stream) const override;
    void PrepareWritePRC(RkSerializationWriteContext& context) override;
    // Entities of type 203 are appended; any other is passed over. 1, or 0
    // after a trace, the entries read before kept.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;

    RkgArray<RkgCountedPtr<RkStepEntityReference>> entities;
};

class PALVEX_API RkFilter : public RkPRCBase {
public:
    // Inactive; every item exclusive with an empty list.
    RkFilter() noexcept = default;
    // The PRC base part, each item with its flag and list (entity references
    // made anew), the active flag.
    RkFilter(const RkFilter& other) = default;
    RkFilter& operator=(const RkFilter&) = delete;
    ~RkFilter() override;

    // 1000070; also 1000044 and 1000040.
    RKG_KIND(RkPRCBase);
    // 320.
    std::uint32_t GetPRCType() const override;
    // Type 320, the base content, the active flag, the layer and entity
    // items; the colour and type items in the extension block.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // 1, or 0 after a trace.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // Registers the filter; the four criteria's preparation; the entities
    // of the entity item's references enter the referenced objects.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // Own format, no type id: a base block carrying name, identifiers and
    // attributes; below 2112 the name; the active flag; the four criteria.
    virtual std::uint32_t Serialize(RkSerialization& stream);
    // 1, or 0 with the input status set.
    virtual std::uint32_t Deserialize(RkDeserialization& stream);

    // Selection tests (defined with the product structure, in model/): a
    // listed value answers mode == inclusive, any other mode != inclusive.
    // An entity matches an element referring to that very object.
    bool IsColorSelected(std::uint32_t color, std::uint8_t mode) const;
    bool IsLayerSelected(std::uint16_t layer, std::uint8_t mode) const;
    bool IsTypeSelected(std::uint32_t type, std::uint8_t mode) const;
    bool IsEntitySelected(const RkgCountedPtr<RkPRCAllBase>* entity, std::uint8_t mode) const;
    // No criterion of this kind exists: false for every value.
    bool IsValueSelected(std::uint64_t value, std::uint8_t mode) const;
    // True when the criterion selects every value with this mode: an empty
    // list whose inclusive flag differs from the mode.
    bool SelectsEveryColor(std::uint8_t mode) const;
    bool SelectsEveryLayer(std::uint8_t mode) const;
    bool SelectsEveryType(std::uint8_t mode) const;
    bool SelectsEveryEntity(std::uint8_t mode) const;
    // Equal base parts, and per criterion equal flags, equal sizes and every
    // value of this one found in the other's (order free). The active flag is
    // not compared.
    bool IsEqual(const RkFilter& other) const;
    bool IsNotEqual(const RkFilter& other) const { return !IsEqual(other); }
    // A representation item, product definition, relationship or occurrence.
    static bool IsAcceptedFilterEntity(const RkPRCAllBase* entity);
    // Adds a reference to the entity to the entity criterion unless one is
    // there (0 either way); 0xFFFFFFFF for null or a kind not accepted.
    std::uint32_t AddEntity(const RkgCountedPtr<RkPRCAllBase>* entity);

    RkColorFilterItem colorItem;
    RkLayerFilterItem layerItem;
    RkTypeFilterItem typeItem;
    RkEntityFilterItem entityItem;
    std::uint8_t active = 0;
};
