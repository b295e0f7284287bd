// Seeds: fuzz/corpus/native_features
// The legacy feature model in the native format: a feature-based entity's
// record, feature parameters read as an entity reads its own (a count, then
// each through the parameter factory inside the table of an entity that has
// items to name), a feature-based solid's record, and feature tree nodes
// through the CSG factory inside such a table or without one, in a session.
// The first byte picks the version among the gates (3050, 3100, 3278, 3279,
// 4014, 4015, 5076, 5077, 6299, 6300, 8227), the second the reader; the rest
// is the stream. A read answers 1 with the input fine or 0 with a status; whatever
// was read whole is written back at that version and read again to a form
// that writes the same bytes. A module table of the program's own is bound as
// reader type 16, so a feature naming that module hands its data blocks to
// it: every session the module makes is released with its context, and the
// library never hands it a call out of turn.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "FeatureExtractionPass.h"
#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "base/RkTypeIds.h"
#include "geometry/RkPoint.h"
#include "geometry/features/RkFeatureParameter.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "legacy/RkOldFeatureBasedSolid.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgOwnedPtr.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/legacy/RkCsgStreaming.h"
#include "serialization/legacy/RkFeatureTable.h"
#include "serialization/legacy/RkLegacySolidStreaming.h"
#include "support/InProcessFeatureModule.h"
#include "support/SerializedBits.h"

namespace {

constexpr std::uint32_t kVersions[] = {3050, 3100, 3278, 3279, 4014, 4015, 5076, 5077, 6299, 6300, 8227};

// The entity whose table a parameter is read in: two result items and one
// reference item for positions to name.
struct Owner {
    Owner() {
        entity->AddResultItem(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3{1, 0, 0})), nullptr);
        entity->AddResultItem(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3{2, 0, 0})), nullptr);
        entity->AddReferenceItem(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3{3, 0, 0})), nullptr);
    }
    // Below 4015 an entity's reader fills its table's old lists with its
    // items before the features, which name them there.
    void FillOldLists(RkFeatureTable& table) const {
        table.OldResultItems = entity->ResultItems();
        table.OldReferenceItems = entity->ReferenceItems();
    }
    RkgCountedPtr<RkOldFeatureBasedEntity> entity{new RkOldFeatureBasedEntity()};
};

// One reader and the writer of what it read.
class Target {
public:
    virtual ~Target() = default;
    // 1 or 0 as the reader answers; the object read is kept.
    virtual std::uint32_t Read(RkDeserialization& stream) = 0;
    // False when the object read has no whole form to write.
    virtual bool Write(RkSerialization& stream) = 0;
};

class EntityTarget : public Target {
public:
    std::uint32_t Read(RkDeserialization& stream) override { return entity->Deserialize(stream); }
    bool Write(RkSerialization& stream) override {
        entity->SerializeData(stream);
        return true;
    }

private:
    RkgCountedPtr<RkOldFeatureBasedEntity> entity{new RkOldFeatureBasedEntity()};
};

// Parameters as an entity reads its own: a count, then each parameter through
// the parameter factory inside the entity's table, taken over at once; they
// are written back with their headers, as the entity writes them.
class ParametersTarget : public Target {
public:
    explicit ParametersTarget(Owner& owner) : owner(owner) {}
    std::uint32_t Read(RkDeserialization& stream) override {
        RkFeatureTable table(owner.entity.GetPointer());
        owner.FillOldLists(table);
        const FeatureReadTableScope scope(stream, &table);
        std::uint32_t count = 0;
        std::uint32_t answer = palvex::detail::ReadCount(stream, 8, count) ? 1 : 0;
        for (std::uint32_t i = 0; i < count && answer == 1; ++i) {
            RkFeatureParameter* read = nullptr;
            answer = ReadFeatureParameter(stream, read);
            PALVEX_FUZZ_CHECK((read != nullptr) == (answer == 1));
            const std::uint32_t slot = parameters.Append(RkgOwnedPtr<RkFeatureParameter>());
            parameters.data[slot] = read;
        }
        return answer;
    }
    bool Write(RkSerialization& stream) override {
        RkFeatureTable table(owner.entity.GetPointer());
        RkFeatureTable* const previous = GetFeatureWriteTable(stream);
        SetFeatureWriteTable(stream, &table);
        stream.WriteUnsignedInteger(parameters.size);
        for (std::uint32_t i = 0; i < parameters.size; ++i) {
            parameters.data[i]->SerializeForm(stream, true);
        }
        SetFeatureWriteTable(stream, previous);
        return true;
    }

private:
    Owner& owner;
    RkgArray<RkgOwnedPtr<RkFeatureParameter>> parameters;
};

// Feature trees as the CSG factory reads them: a count, then each node (a
// feature, group, reference node or atom, shared ones by index) inside the
// table of an entity that has items to name, or in the older layout without
// a table; written back in the same place.
class TreesTarget : public Target {
public:
    TreesTarget(Owner& owner, bool inTable) : owner(owner), inTable(inTable) {}
    std::uint32_t Read(RkDeserialization& stream) override {
        RkFeatureTable table(owner.entity.GetPointer());
        owner.FillOldLists(table);
        const FeatureReadTableScope scope(stream, inTable ? &table : nullptr);
        std::uint32_t count = 0;
        // A null node is its type id 0 alone: one bit.
        std::uint32_t answer = palvex::detail::ReadCount(stream, 1, count) ? 1 : 0;
        for (std::uint32_t i = 0; i < count && answer == 1; ++i) {
            RkStep* read = nullptr;
            answer = CreateCsgObjectFromTypeId(stream, read);
            const RkgCountedPtr<RkStep> held(read);
            if (answer == 1) {
                // Only feature nodes are this target's; a CSG node is left.
                PALVEX_FUZZ_CHECK(read == nullptr || read->IsOfType(kRkBooleanOperandType));
                nodes.Append(held);
            }
        }
        return answer;
    }
    bool Write(RkSerialization& stream) override {
        RkFeatureTable table(owner.entity.GetPointer());
        RkFeatureTable* const previous = GetFeatureWriteTable(stream);
        SetFeatureWriteTable(stream, inTable ? &table : nullptr);
        stream.WriteUnsignedInteger(nodes.size);
        for (std::uint32_t i = 0; i < nodes.size; ++i) {
            if (nodes.data[i]) {
                nodes.data[i]->Serialize(stream);
            } else {
                stream.WriteTypeId(0);
            }
        }
        SetFeatureWriteTable(stream, previous);
        return true;
    }

private:
    Owner& owner;
    bool inTable;
    RkgArray<RkgCountedPtr<RkStep>> nodes;
};

class SolidTarget : public Target {
public:
    std::uint32_t Read(RkDeserialization& stream) override { return solid->Deserialize(stream); }
    bool Write(RkSerialization& stream) override {
        solid->SerializeContent(stream);
        return true;
    }

private:
    RkgCountedPtr<RkOldFeatureBasedSolid> solid{new RkOldFeatureBasedSolid()};
};

std::unique_ptr<Target> MakeTarget(std::uint8_t kind, Owner& owner) {
    switch (kind % 5) {
        case 0:
            return std::make_unique<EntityTarget>();
        case 1:
            return std::make_unique<ParametersTarget>(owner);
        case 2:
            return std::make_unique<SolidTarget>();
        case 3:
            return std::make_unique<TreesTarget>(owner, true);
        default:
            return std::make_unique<TreesTarget>(owner, false);
    }
}

using palvex::test::InProcessFeatureModule;

void CheckModule(const InProcessFeatureModule& module) {
    PALVEX_FUZZ_CHECK(module.Faults() == 0);
    PALVEX_FUZZ_CHECK(module.OpenSessions() == 0);
}

std::uint32_t Read(Target& target, const std::uint8_t* data, std::size_t size, std::uint32_t version,
                   const InProcessFeatureModule& module) {
    std::uint32_t answer = 0;
    {
        RkDeserializationContext context(version);
        RkDeserialization stream(data, static_cast<std::uint32_t>(size), 1);
        stream.SetReadContext(&context);
        answer = target.Read(stream);
        palvex::fuzz::CheckAnswer(stream, answer);
        // Every table a read installs is gone with it.
        PALVEX_FUZZ_CHECK(GetFeatureReadTable(stream) == nullptr);
    }
    CheckModule(module);
    return answer;
}

// What the target writes at `version`; false when the write has no form or
// says it failed.
bool Written(Target& target, std::uint32_t version, std::vector<std::uint8_t>& bytes,
             const InProcessFeatureModule& module) {
    bool fine = true;
    {
        RkSerializationWriteContext context(version);
        RkSerialization stream;
        bytes = palvex::test::SerializedBitsThrough(stream, context, [&](RkSerialization& s) {
            fine = target.Write(s) && s.GetStatus() == 0;
        });
    }
    CheckModule(module);
    return fine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    InProcessFeatureModule module;
    PALVEX_FUZZ_CHECK(module.Handler() != nullptr &&
                      GetFeatureFunctionsHandler(InProcessFeatureModule::kReaderType) == module.Handler());
    const std::uint32_t version = kVersions[data[0] % (sizeof(kVersions) / sizeof(kVersions[0]))];
    Owner owner;
    const std::unique_ptr<Target> first = MakeTarget(data[1], owner);
    if (Read(*first, data + 2, size - 2, version, module) == 0) {
        return 0;
    }
    // Old streams are written in the current coding here, which the reader
    // takes whatever the version: the round trip checks the layout.
    std::vector<std::uint8_t> bytes;
    if (!Written(*first, version, bytes, module)) {
        return 0;
    }
    const std::unique_ptr<Target> second = MakeTarget(data[1], owner);
    PALVEX_FUZZ_CHECK(Read(*second, bytes.data(), bytes.size(), version, module) == 1);
    std::vector<std::uint8_t> again;
    PALVEX_FUZZ_CHECK(Written(*second, version, again, module));
    // Below 4015 the layout names one item reference of a feature, by its
    // position among the entity's reference items or in full: an item named
    // otherwise comes back as one more reference item of the entity, so the
    // bytes settle only from 4015; below it the second form reads and writes.
    if (version >= 4015) {
        PALVEX_FUZZ_CHECK(again == bytes);
    }

    // Extraction pass: the input read again and every entity, solid and
    // feature in it extracted in Modes 1, 2 and 3.
    palvex::fuzz::ExtractFeatureTargetInput(data[1], data + 2, size - 2, version, owner.entity.GetPointer());
    CheckModule(module);
    return 0;
}
