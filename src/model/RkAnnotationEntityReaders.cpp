/*
 * Maps a code read from a stream to a new, empty annotation entity and lets that entity read its
 * own content. Both entry points hand the shared coded read two callbacks, one making the object
 * and one filling it; they differ only in which codes are accepted and in whether ReadPRC or
 * Deserialize does the filling.
 */
#include "model/RkAnnotationEntityReaders.h"

#include "base/RkTypeIds.h"
#include "serialization/CodedEntityRead.h"

namespace {

constexpr std::uint32_t kPrcItemType = 504;
constexpr std::uint32_t kPrcSetType = 505;
constexpr std::uint32_t kPrcTreeElementType = 506;

// Null stands for an unaccepted code. The two numberings do not mix: 505 makes a set when prc is
// true and gives null when it is false.
RkAnnotationEntity* MakeEntity(std::uint32_t code, bool prc) {
    if (code == (prc ? kPrcItemType : kRkAnnotationItemType)) {
        return new RkAnnotationItem();
    }
    if (code == (prc ? kPrcSetType : kRkAnnotationSetType)) {
        return new RkAnnotationSet();
    }
    if (code == (prc ? kPrcTreeElementType : kRkAnnotationTreeElementType)) {
        return new RkAnnotationTreeElement();
    }
    return nullptr;
}

}  // namespace

std::uint32_t ReadPrcAnnotationEntity(RkDeserialization& stream, RkgCountedPtr<RkAnnotationEntity>& out) {
    return palvex::detail::ReadCodedEntity(
        stream, out, [](std::uint32_t code) { return MakeEntity(code, true); },
        [&](RkAnnotationEntity& e) { return e.ReadPRC(stream); });
}

std::uint32_t CreateAnnotationEntityFromTypeId(RkDeserialization& stream, RkgCountedPtr<RkAnnotationEntity>& out) {
    return palvex::detail::ReadCodedEntity(
        stream, out, [](std::uint32_t code) { return MakeEntity(code, false); },
        [&](RkAnnotationEntity& e) { return e.Deserialize(stream); });
}
