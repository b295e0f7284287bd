// Entity keys read back: the first type id of a key, a key compared with
// every candidate of a small model (items, definitions, a relationship, an
// occurrence in both key forms, the legacy name map filled or not) and the
// search through the definition, and a reference read by its key over a
// read context with a two-entry sub-file table. The first byte picks the
// reader, the second the version; the rest is the key or the stream. A
// comparison answers 0 or -1 and sets only known flags; a match the search
// gives compares without difference; a failed key read leaves a status and
// no entity, one that reads gives an entity of the sub-file or none.
#include <cstdint>
#include <vector>

#include "EntityKeyModel.h"
#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "base/RkTypeIds.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/SubFileTable.h"
#include "serialization/product/RkEntityKeyMatching.h"

namespace {

constexpr std::uint32_t kKnownFlags = 1 | 2 | 4 | 32 | 64 | 128;

void Compare(RkPRCAllBase* candidate, std::uint32_t version, const RkgArray<std::uint8_t>& key) {
    std::uint32_t flags = 0xFFFFFFFF;
    const std::int32_t answer = CompareEntityKey(candidate, version, key, flags);
    PALVEX_FUZZ_CHECK(answer == 0 || answer == -1);
    PALVEX_FUZZ_CHECK((flags & ~kKnownFlags) == 0);
}

void CompareAll(palvex::fuzz::EntityKeyModel& model, std::uint32_t version, const RkgArray<std::uint8_t>& key) {
    RkPRCAllBase* const candidates[] = {
        model.first.GetPointer(),  model.second.GetPointer(),     model.set.GetPointer(),
        model.definition.GetPointer(), model.relationship.GetPointer(), model.root.GetPointer(),
        model.prototype.GetPointer(),
    };
    for (RkPRCAllBase* candidate : candidates) {
        Compare(candidate, version, key);
    }
    RkPRCAllBase* const found = FindEntityByKey(model.definition.GetPointer(), version, key);
    if (found != nullptr) {
        std::uint32_t flags = 0xFFFFFFFF;
        PALVEX_FUZZ_CHECK(CompareEntityKey(found, version, key, flags) == 0 && flags == 0);
    }
}

void ReadByKey(palvex::fuzz::EntityKeyModel& model, std::uint32_t version, const std::uint8_t* data,
               std::size_t size) {
    RkDeserializationContext context(version);
    // Entry 0 has read the first curve and the set, entry 1 the second
    // curve and holds the definition as its loaded object.
    auto* first = new RkDeserializationContext(version);
    first->EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(model.first.GetPointer()));
    first->EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(model.set.GetPointer()));
    context.SubFiles().AddEntry(SubFileEntry(), first);
    auto* second = new RkDeserializationContext(version);
    second->EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(model.second.GetPointer()));
    SubFileEntry loaded;
    loaded.Object = model.definition.GetPointer();
    context.SubFiles().AddEntry(loaded, second);

    RkDeserialization stream(data, static_cast<std::uint32_t>(size), 1);
    stream.SetReadContext(&context);
    std::uint32_t index = 0;
    std::int32_t file = 0;
    if (stream.ReadUnsignedInteger(index) == 0 || stream.ReadInteger(file) == 0) {
        return;
    }
    RkgCountedPtr<RkPRCAllBase> found;
    const std::uint32_t answer = stream.ReadEntityKey(file, index, found);
    if (answer == 0) {
        PALVEX_FUZZ_CHECK(stream.GetStatus() != 0);
        PALVEX_FUZZ_CHECK(!found);
        return;
    }
    PALVEX_FUZZ_CHECK(answer == 1);
    const RkPRCAllBase* const entity = found.GetPointer();
    PALVEX_FUZZ_CHECK(entity == nullptr || entity == model.first.GetPointer() ||
                      entity == model.second.GetPointer() || entity == model.set.GetPointer() ||
                      entity == model.member.GetPointer());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    const std::uint8_t choice = data[0] % 4;
    const std::uint32_t version =
        palvex::fuzz::kKeyVersions[data[1] % (sizeof(palvex::fuzz::kKeyVersions) / sizeof(std::uint32_t))];
    data += 2;
    size -= 2;
    palvex::fuzz::EntityKeyModel model;
    const RkgArray<std::uint8_t> key(static_cast<std::uint32_t>(size), data);
    switch (choice) {
        case 0: {
            const std::int32_t type = ReadKeyTypeId(version, key);
            PALVEX_FUZZ_CHECK(type >= -1);
            break;
        }
        case 1:
            CompareAll(model, version, key);
            break;
        case 2: {
            // Keys up to 6008 name occurrences through the legacy name map.
            CreateLegacyNameMap();
            FillLegacyNameMap(*model.model);
            CompareAll(model, version, key);
            DeleteLegacyNameMap();
            break;
        }
        default:
            ReadByKey(model, version, data, size);
            break;
    }
    return 0;
}
