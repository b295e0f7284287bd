// The factories that make an annotation entity from its native type id or
// its PRC type code, and the set subclass a PRC set was written as.

#include "base/RkTypeIds.h"
#include "model/RkAnnotationEntity.h"
#include "model/annotations/RkAnnotationEntityReaders.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkPrcEntityFactory.h"
#include "serialization/views/AnnotationStreamingSupport.h"

namespace {

// Turns the type id or type code at the head of an annotation record into an object and lets that
// object read the rest. The stream version chooses the form: from 6300 on ReadAnnotationEntity
// hands over to ReadPrcAnnotationEntity, below it a native type id is read and the object's
// Deserialize runs. A leading 0 is a valid empty entity and gives 1 with a null result. Code 505
// does not tell one set class from another, so a set read in PRC is exchanged afterwards for the
// subclass whose type id it kept as additional data.
constexpr std::uint32_t kItemCode = 504;
constexpr std::uint32_t kSetCode = 505;
constexpr std::uint32_t kReferenceFrameCode = 506;
// From it annotation entities travel in their PRC form in native streams too.
constexpr std::uint32_t kPrcFormVersion = 6300;

// IsKnownTypeId guards the call, so the two lists have to grow together: an id added only here is
// refused as damage before this switch is reached, and one added only there ends as a null object
// and a failed read.
RkAnnotationEntity* MakeByTypeId(std::uint32_t type) {
    switch (type) {
        case kRkAnnotationItemType:
            return new RkAnnotationItem();
        case kRkAnnotationSetType:
            return new RkAnnotationSet();
        case kRkAnnotationViewSetType:
            return new RkAnnotationViewSet();
        case kRkAnnotationTolSetType:
            return new RkAnnotationTolSet();
        case kRkReferenceFrameType:
            return new RkReferenceFrame();
        default:
            return nullptr;
    }
}

// A view set also arrives as 505 and is made a plain RkAnnotationSet here; ReplaceBySubclass gives
// it its class once its content is in.
RkAnnotationEntity* MakeByCode(std::uint32_t code) {
    switch (code) {
        case kItemCode:
            return new RkAnnotationItem();
        case kSetCode:
            return new RkAnnotationSet();
        case kReferenceFrameCode:
            return new RkReferenceFrame();
        default:
            return nullptr;
    }
}

bool IsKnownTypeId(std::uint32_t type) {
    return type == kRkAnnotationItemType || type == kRkAnnotationSetType || type == kRkAnnotationViewSetType ||
           type == kRkAnnotationTolSetType || type == kRkReferenceFrameType;
}

// A set read in PRC becomes the subclass its extension block named.
std::uint32_t ReplaceBySubclass(RkDeserialization& stream, RkgCountedPtr<RkAnnotationEntity>& out) {
    std::uint32_t type = 0;
    if (!out->IsOfType(kRkAnnotationSetType) || !palvex::detail::GetSubclassTypeId(*out, type)) {
        return 1;
    }
    RkgCountedPtr<RkAnnotationSet> subclass;
    // A kept id that names neither subclass fails the read; there is no falling back to the plain
    // set.
    if (CreateAnnotationSetSubclass(type, subclass) == 0) {
        return 0;
    }
    auto& read = static_cast<RkAnnotationSet&>(*out);
    subclass->TakeContentFrom(read);
    // The mark has served: the subclass says it by its class now.
    subclass->RemoveAdditionalData(palvex::detail::kAnnotationSubclassKey);
    // The plain set was reported to the context during its own read, so the context is told here
    // which object now stands for it. This has to precede the assignment to `out`, which gives up
    // the hold on the set that `read` refers to.
    if (RkDeserializationContext* const context = stream.GetReadContext()) {
        context->AddReadEntity(&read, subclass.GetPointer());
    }
    out = subclass;
    return 1;
}

}  // namespace

std::uint32_t ReadAnnotationEntity(RkDeserialization& stream, RkgCountedPtr<RkAnnotationEntity>& out) {
    if (stream.GetVersion() >= kPrcFormVersion) {
        return ReadPrcAnnotationEntity(stream, out);
    }
    out = nullptr;
    std::uint32_t type = 0;
    if (stream.ReadTypeId(type) == 0) {
        return palvex::detail::FailPrcRead(stream);
    }
    if (type == 0) {
        return 1;
    }
    // A native stream carries no schema for an id it does not know: nothing
    // could pass over the record.
    if (!IsKnownTypeId(type)) {
        return palvex::detail::FailPrcRead(stream);
    }
    RkAnnotationEntity* made = nullptr;
    if (!palvex::detail::GuardAllocation(stream, [&] {
            made = MakeByTypeId(type);
            return made != nullptr;
        })) {
        return 0;
    }
    // `out` holds the object before its content is read. After a failed Deserialize it is
    // therefore not null but partly read, and callers have to go by the return value.
    out = made;
    return made->Deserialize(stream);
}

std::uint32_t ReadPrcAnnotationEntity(RkDeserialization& stream, RkgCountedPtr<RkAnnotationEntity>& out) {
    out = nullptr;
    std::uint32_t code = 0;
    if (stream.ReadUnsignedInteger(code) == 0) {
        return PALVEX_TRACE_READ();
    }
    if (code == 0) {
        return 1;
    }
    // An entity of another code is passed over and reported like code 0, as 1 with a null `out`.
    if (code != kItemCode && code != kSetCode && code != kReferenceFrameCode) {
        return palvex::detail::SkipPrcEntity(stream, code) != 0 ? 1 : PALVEX_TRACE_READ();
    }
    RkAnnotationEntity* made = nullptr;
    if (!palvex::detail::GuardAllocation(stream, [&] {
            made = MakeByCode(code);
            return made != nullptr;
        })) {
        return 0;
    }
    out = made;
    if (made->ReadPRC(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    return ReplaceBySubclass(stream, out);
}

std::uint32_t CreateAnnotationSetSubclass(std::uint32_t type, RkgCountedPtr<RkAnnotationSet>& out) {
    out = nullptr;
    if (type == kRkAnnotationViewSetType) {
        out = new RkAnnotationViewSet();
        return 1;
    }
    if (type == kRkAnnotationTolSetType) {
        out = new RkAnnotationTolSet();
        return 1;
    }
    return PALVEX_TRACE_READ();
}

std::uint32_t CreateAnnotationEntityFromTypeId(RkDeserialization& stream, RkgCountedPtr<RkAnnotationEntity>& out) {
    return ReadAnnotationEntity(stream, out);
}
