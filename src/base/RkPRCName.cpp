/*
 * Owns a name text by deep copy: construction, assignment and Assign all duplicate the source, and
 * the destructor frees it.
 */
#include "base/RkPRCName.h"

#include <string>

namespace {

using Traits = std::char_traits<RkWChar>;

RkWChar* DuplicateText(const RkWChar* text) {
    if (text == nullptr) {
        return nullptr;
    }
    // The extra unit carries the terminator, so an empty text becomes a one-unit array and stays
    // distinct from null.
    const std::size_t length = Traits::length(text);
    RkWChar* copy = new RkWChar[length + 1];
    Traits::copy(copy, text, length + 1);
    return copy;
}

}  // namespace

RkPRCName::RkPRCName(const RkPRCName& other) : name(DuplicateText(other.name)) {}

RkPRCName& RkPRCName::operator=(const RkPRCName& other) {
    // Self-assignment needs no test, since Assign copies before it frees.
    Assign(other.name);
    return *this;
}

RkPRCName::~RkPRCName() { delete[] name; }

void RkPRCName::Assign(const RkWChar* text) {
    RkWChar* copy = DuplicateText(text);
    delete[] name;
    name = copy;
}

bool RkPRCName::operator==(const RkPRCName& other) const noexcept {
    if (name == other.name) {
        return true;
    }
    if (name == nullptr || other.name == nullptr) {
        return false;
    }
    const std::size_t length = Traits::length(name);
    return Traits::length(other.name) == length && Traits::compare(name, other.name, length) == 0;
}
