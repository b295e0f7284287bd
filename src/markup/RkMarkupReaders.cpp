/*
 * Reads a markup from a stream in the PRC form or the library's own, handing one shared helper a
 * factory for the expected type code and a reader for the body.
 */
#include "markup/RkMarkupReaders.h"

#include "base/RkTypeIds.h"
#include "serialization/CodedEntityRead.h"

namespace {

constexpr std::uint32_t kPrcMarkupType = 502;

// The code is captured by value because the factory outlives this call. Any other code gives null,
// so no markup is created for it.
auto MarkupOf(std::uint32_t known) {
    return [known](std::uint32_t code) { return code == known ? new RkMarkup() : nullptr; };
}

}  // namespace

std::uint32_t ReadPrcMarkup(RkDeserialization& stream, RkgCountedPtr<RkMarkup>& out) {
    return palvex::detail::ReadCodedEntity(stream, out, MarkupOf(kPrcMarkupType),
                                           [&](RkMarkup& m) { return m.ReadPRC(stream); });
}

std::uint32_t CreateMarkupFromTypeId(RkDeserialization& stream, RkgCountedPtr<RkMarkup>& out) {
    return palvex::detail::ReadCodedEntity(stream, out, MarkupOf(kRkMarkupType),
                                           [&](RkMarkup& m) { return m.Deserialize(stream); });
}
