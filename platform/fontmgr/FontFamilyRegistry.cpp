// Family indices shared by every font key of the process.
#include "fontmgr/FontFamilyRegistry.h"

#include <deque>
#include <string>
#include <unordered_map>

namespace rkfontmgr::detail {

namespace {

struct Registry {
    // A deque never moves its elements, so handed-out names stay put.
    std::deque<std::u16string> names;
    std::unordered_map<std::u16string, int> indices;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

int RegisterFontFamily(std::u16string_view family) {
    Registry& registry = TheRegistry();
    std::u16string name(family);
    const auto found = registry.indices.find(name);
    if (found != registry.indices.end()) {
        return found->second;
    }
    const int index = static_cast<int>(registry.names.size());
    registry.names.push_back(name);
    registry.indices.emplace(std::move(name), index);
    return index;
}

const char16_t* RegisteredFontFamily(int index) noexcept {
    const Registry& registry = TheRegistry();
    if (index < 0 || static_cast<std::size_t>(index) >= registry.names.size()) {
        return nullptr;
    }
    return registry.names[static_cast<std::size_t>(index)].c_str();
}

}  // namespace rkfontmgr::detail
