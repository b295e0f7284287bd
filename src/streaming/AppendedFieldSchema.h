#pragma once
// The schema an entity type registers when a later PRC version appended
// fields to it: older readers then know how to pass over those fields.

#include <cstdint>
#include <initializer_list>

class RkgSchemaRegistry;

namespace palvex::detail {

// Unless the registry already holds one for `type`: a schema whose version
// list is `version` and whose tokens are 19, 39, d + 1, 20, `version`, the
// field tokens, 21, 21, where d is the position of `description` in the
// schema's description list. The registry owns it.
void RegisterAppendedFieldSchema(RkgSchemaRegistry& registry, std::uint32_t type, const char* description,
                                 std::uint32_t version, std::initializer_list<std::uint32_t> fieldTokens);

}  // namespace palvex::detail
