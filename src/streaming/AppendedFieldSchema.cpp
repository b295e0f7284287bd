#include "streaming/AppendedFieldSchema.h"

#include <cstring>
#include <memory>

#include "rkgeom/stream/RkgSchema.h"

namespace palvex::detail {

void RegisterAppendedFieldSchema(RkgSchemaRegistry& registry, std::uint32_t type, const char* description,
                                 std::uint32_t version, std::initializer_list<std::uint32_t> fieldTokens) {
    if (registry.HasSchema(type)) {
        return;
    }
    auto schema = std::make_unique<RkgSchema>(1);
    const std::uint32_t position = schema->descriptions.size;
    const std::size_t length = std::strlen(description) + 1;
    char* text = new char[length];
    std::memcpy(text, description, length);
    schema->descriptions.Append(text);
    for (const std::uint32_t token : {19u, 39u, position + 1, 20u, version}) {
        schema->tokens.Append(token);
    }
    for (const std::uint32_t token : fieldTokens) {
        schema->tokens.Append(token);
    }
    schema->tokens.Append(21u);
    schema->tokens.Append(21u);
    schema->versions.Append(version);
    registry.AddSchema(type, schema.release());
}

}  // namespace palvex::detail
