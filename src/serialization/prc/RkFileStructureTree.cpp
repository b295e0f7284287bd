// The tree section (304) in the form a file structure without part
// definitions and occurrences has: both counts 0, the file structure's own
// entity, the user data. Trees that hold records are refused visibly, on
// writing and on reading, until their records travel.

#include "model/RkFileStructure.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "serialization/RkDeserialization.h"
#include "serialization/RkDeserializationContext.h"
#include "serialization/RkPrcBaseContent.h"
#include "serialization/RkSerialization.h"
#include "serialization/RkSerializationWriteContext.h"

namespace {

using palvex::detail::FailPrcRead;

constexpr std::uint32_t kTreeCode = 304;
// Files below this version carry their topological contexts in the tree.
constexpr std::uint32_t kExtraGeometryVersion = 7045;

}  // namespace

void RkFileStructureTree::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kTreeCode);
    WriteBaseContent(stream);
    RkSerializationWriteContext* context = stream.GetWriteContext();
    if (context != nullptr &&
        (context->PartDefinitionRecords().size != 0 || context->OccurrenceRecords().size != 0)) {
        if (RkgOutputBuffer* output = stream.GetOutput(); output != nullptr) {
            output->SetStatus(kRkgOutputCorrupted);
        }
    }
    stream.WriteUnsignedInteger(0);
    stream.WriteUnsignedInteger(0);
    if (RkFileStructure* owner = GetOwner(); owner != nullptr) {
        owner->WritePRC(stream);
    }
    palvex::detail::WritePrcUserData(stream, *this);
}

std::uint32_t RkFileStructureTree::ReadPRC(RkDeserialization& stream) {
    RkFileStructure* owner = GetOwner();
    if (owner == nullptr || RkPRCBase::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    std::uint32_t parts = 0;
    std::uint32_t occurrences = 0;
    if (stream.ReadUnsignedInteger(parts) == 0 || parts != 0 || stream.ReadUnsignedInteger(occurrences) == 0 ||
        occurrences != 0) {
        return FailPrcRead(stream);
    }
    if (owner->ReadPRC(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    owner->ProductOccurences().Append(RkgCountedPtr<RkProductOccurence>(new RkProductOccurence()));
    if (stream.GetVersion() < kExtraGeometryVersion) {
        return FailPrcRead(stream);
    }
    if (stream.ReadSchemaForType(kTreeCode) == 0) {
        return PALVEX_TRACE_READ();
    }
    // Other writers may end the section right after the file structure's
    // entity: the tree then has no user data.
    RkgInputBuffer* input = stream.GetInput();
    if (input != nullptr && input->BitsLeft(32) == 0) {
        return 1;
    }
    return ReadBitArray(stream, kPrcUserDataKey, this) != 0 ? 1 : FailPrcRead(stream);
}
