/*
 * Keeps one token list per entity type, writes the lists to a stream, reads them back and runs
 * them against a reader. The registry owns its schemas through an ordered map, which is what makes
 * the saved order ascending by type. Loading builds a separate map first and merges it only after
 * the whole input was read, so a failed load leaves the registry as it was.
 */
#include "rkgeom/stream/RkgSchema.h"

#include <cstring>
#include <map>
#include <new>
#include <utility>

#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgSerialization.h"

namespace {

// Allocates with new[] to match the delete[] in the schema's destructor; a null text stays null.
char* CopyText(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    const std::size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}

// The smallest coded sizes of a schema entry (type and token count) and a token.
constexpr std::uint32_t kSchemaEntryBits = 2;
// An unsigned integer of 0 takes a single bit, so one token needs at least 1 bit and an entry of
// type 0 without tokens 2.
constexpr std::uint32_t kTokenBits = 1;

}  // namespace

// The texts are duplicated rather than shared, because each schema deletes its own.
RkgSchema::RkgSchema(const RkgSchema& other)
    : tokens(other.tokens), versions(other.versions), overridable(other.overridable) {
    descriptions.Reserve(other.descriptions.size);
    for (std::uint32_t i = 0; i < other.descriptions.size; ++i) {
        descriptions.Append(CopyText(other.descriptions.data[i]));
    }
}

RkgSchema::~RkgSchema() {
    for (std::uint32_t i = 0; i < descriptions.size; ++i) {
        delete[] descriptions.data[i];
    }
}

RkgSchemaRegistry::~RkgSchemaRegistry() = default;

void RkgSchemaRegistry::AddSchema(std::uint32_t type, RkgSchema* schema) {
    if (schema == nullptr) {
        schemas.erase(type);
        return;
    }
    schemas[type].reset(schema);
}

const RkgSchema* RkgSchemaRegistry::GetSchema(std::uint32_t type) const {
    const auto it = schemas.find(type);
    return it != schemas.end() ? it->second.get() : nullptr;
}

// Both arrays are filled in the same pass, so equal indexes belong together. The schema pointers
// stay owned by the registry and end with their entry.
void RkgSchemaRegistry::GetAllSchemas(RkgArray<std::uint32_t>& types, RkgArray<const RkgSchema*>& list) const {
    types.SetCapacity(0);
    list.SetCapacity(0);
    for (const auto& [type, schema] : schemas) {
        types.Append(type);
        list.Append(schema.get());
    }
}

std::uint32_t RkgSchemaRegistry::Save(RkgSerialization& stream) const {
    stream.WriteUnsignedInteger(static_cast<std::uint32_t>(schemas.size()));
    // Only the type and tokens are written; versions, descriptions and the overridable flag do not
    // survive a save and load.
    for (const auto& [type, schema] : schemas) {
        stream.WriteUnsignedInteger(type);
        palvex::detail::WriteCountedList(stream, schema->tokens, &RkgSerialization::WriteUnsignedInteger);
    }
    return stream.GetStatus() == 0 ? 1 : 0;
}

std::uint32_t RkgSchemaRegistry::Load(RkgDeserialization& stream) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kSchemaEntryBits, count)) {
        return 0;
    }
    std::map<std::uint32_t, std::unique_ptr<RkgSchema>> read;
    const bool whole = palvex::detail::GuardAllocation(stream, [&] {
        for (std::uint32_t k = 0; k < count; ++k) {
            std::uint32_t type = 0;
            auto schema = std::make_unique<RkgSchema>(0);
            if (stream.ReadUnsignedInteger(type) == 0 ||
                !palvex::detail::ReadCountedList(stream, kTokenBits, &RkgDeserialization::ReadUnsignedInteger,
                                                 schema->tokens, kRkgSchemaTokenLimit)) {
                return false;
            }
            // A type that occurs twice in the stream keeps its last schema.
            read[type] = std::move(schema);
        }
        return true;
    });
    if (!whole) {
        return 0;
    }
    // Moving the nodes over allocates nothing, so the registry changes whole.
    while (!read.empty()) {
        auto node = read.extract(read.begin());
        // Inserting a node leaves an existing key's entry untouched, so a type already present has
        // its schema replaced by hand. Types absent from the stream keep theirs.
        const auto it = schemas.find(node.key());
        if (it != schemas.end()) {
            it->second = std::move(node.mapped());
        } else {
            schemas.insert(std::move(node));
        }
    }
    return 1;
}

std::uint32_t RkgSchemaRegistry::ApplySchema(std::uint32_t type, RkgDeserialization& stream) const {
    const RkgSchema* schema = GetSchema(type);
    return schema == nullptr ? 1 : stream.ExecuteSchema(schema->tokens);
}
