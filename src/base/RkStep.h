#pragma once
// The entity root of representation items, topology, markups, features,
// legacy solids and the session object.
// Members on other floors (see docs/layout.md): serialization/items, streaming.

#include <cstdint>
#include <memory>

#include "base/RkPRCAllBase.h"
#include "base/RkGraphics.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkBrepModel;
class RkPolyBrepModel;

// Name, identifiers and graphics live in an optional RkSpecificBaseData record
// created on demand, so that the many entities without them stay small.
//
// Write answers "no writer module bound" until the load binds one; Serialize
// writes nothing at this level: each concrete class writes its type id, then
// SerializeStepData, then its own fields.
class PALVEX_API RkStep : public RkPRCAllBase {
public:
    RkStep() noexcept = default;
    // The root part (cloned entries, count 0) and a separate copy of the
    // source's record, or none.
    RkStep(const RkStep& other);
    // The RkPRCAllBase part, then the record replaced by a copy of the
    // source's, or removed when the source has none.
    RkStep& operator=(const RkStep& other);
    ~RkStep() override;

    // Slot 1: 1000041.
    std::uint32_t GetType() const override;
    // Slot 2: 1000041, then 1000040.
    bool IsOfType(std::uint32_t type) const override;

    // Slot 5: the record's name text; null without a record or a name.
    const RkWChar* GetName() const override;
    // Slot 6: with a record, its name is assigned (a null text clears it).
    // Without one, a null or empty string does nothing; any other creates
    // the record.
    void SetName(const RkString& name) override;
    // Slot 7: with a record, its name is assigned (null clears it; the record
    // stays). Without one, a null text does nothing and any other text, even
    // an empty one, creates the record.
    void SetName(const RkWChar* name) override;
    // Slot 8: a copy of the record's name; "" without a record or a name.
    RkString GetNameCopy() const override;
    // Slot 9: a record with a non-null name.
    bool HasName() const override;

    void WritePRC(RkSerialization& stream) override;
    // The schema, then the record's line style; registers nothing else.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // What WriteBaseContent wrote, with the schema data of types 1 and 2;
    // the entity owns a record afterwards.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // Before a native write: from 6300 a referencable entity prepares its
    // PRC base content; otherwise the record's line style is registered.
    void PrepareSerialize(RkSerializationWriteContext& context) override;

    // The base content of the record (a default one without record):
    // attributes, name, identifiers (the two CAD ones from 7043), graphics.
    std::uint32_t WriteBaseContent(RkSerialization& stream);
    // The native base block: Boolean has-record and the record, then (from
    // 2302) the persistent additional data; from 6300 a referencable entity
    // writes its PRC base content instead. Below 6300 an entity the write
    // context may reference gets its write index. Always 1.
    std::uint32_t SerializeStepData(RkSerialization& stream);

    // Slot 17: forwards to the writer module bound for the class; 0xFFFFFFFF
    // when none is bound.
    virtual std::uint32_t Write(void* argument);
    // Slot 18: the native form; the RkStep level writes nothing of its own.
    virtual void Serialize(RkSerialization& stream);
    // Slot 19: reads the native base block (the factory has read the type
    // id); 1, or 0 with the input status set. A count of 0 leaves the
    // entity's additional data as they are.
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // Slots 20 and 21: the B-rep or polyhedral models the entity holds. The
    // base empties the array and answers 0; representation items override them.
    virtual std::uint32_t GetBrepModels(RkgArray<RkBrepModel*>& models);
    virtual std::uint32_t GetPolyBrepModels(RkgArray<RkPolyBrepModel*>& models);

    // The record, null when the entity has none.
    RkSpecificBaseData* GetSpecificBaseData() noexcept { return specificBaseData.get(); }
    const RkSpecificBaseData* GetSpecificBaseData() const noexcept { return specificBaseData.get(); }
    // Takes ownership of the record (or null); the record already held is
    // destroyed unless it is the same one.
    void SetSpecificBaseData(RkSpecificBaseData* record) noexcept;

    // The record's layer index; 0 (not 0xFFFF) without a record.
    std::uint16_t GetLayer() const noexcept;

private:
    std::unique_ptr<RkSpecificBaseData> specificBaseData;
};

namespace palvex::detail {

// The writer entry table lives above base: the load installs the function
// through which RkStep::Write reaches the entry of RkStep. Until then, and
// for null, Write answers 0xFFFFFFFF.
using StepWriterHook = std::uint32_t (*)(RkStep* object, void* argument);
void InstallStepWriter(StepWriterHook hook) noexcept;

}  // namespace palvex::detail
