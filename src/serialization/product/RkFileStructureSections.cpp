// The file structure's own entity (302) and the sections framed around one
// table each: tessellation (305), geometry (306) and extra geometry (307).

#include "serialization/product/RkFileStructureSections.h"

#include "model/RkFileStructure.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkPrcEntityFactory.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

using palvex::detail::FailPrcRead;

constexpr std::uint32_t kFileStructureCode = 302;
constexpr std::uint32_t kTessellationCode = 305;
constexpr std::uint32_t kGeometryCode = 306;
constexpr std::uint32_t kExtraGeometryCode = 307;
// Stands both for an absent root in the file structure's record and for a failed
// SeekFileStructure.
constexpr std::uint32_t kNoPosition = 0xFFFFFFFF;

// The frame both table sections share: code, base content, the table for the
// current context, then the same table for the linked context in the user
// data.
void WriteTableSection(RkSerialization& stream, RkPRCBase& section, std::uint32_t code,
                       void (*content)(RkSerialization&)) {
    stream.WriteUnsignedInteger(code);
    section.WriteBaseContent(stream);
    content(stream);
    // The content function takes no context of its own: it asks the stream for the current one at
    // each call, so the same function can write the linked context's table here.
    palvex::detail::WritePrcUserData(stream, section, content);
}

// Mirrors WriteTableSection from the base content on. The type code is not read here, so the
// stream must already stand behind it; `code` only goes to the end of the entity. Returns 0 as
// soon as one part fails.
std::uint32_t ReadTableSection(RkDeserialization& stream, RkPRCBase& section, std::uint32_t code,
                               std::uint32_t (*content)(RkDeserialization&)) {
    if (section.RkPRCBase::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    if (content(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    // The table comes a second time inside the user data, so its reader is handed on as the
    // callback. The callback's second argument goes unused.
    return palvex::detail::ReadPrcEntityEnd(stream, section, code, [content](RkDeserialization& s, std::uint32_t) {
        return content(s);
    });
}

}  // namespace

// Section contents.

void WriteGeometrySectionContent(RkSerialization& stream) {
    if (RkSerializationWriteContext* context = stream.GetWriteContext(); context != nullptr) {
        context->ContextHelper().WriteTopoContexts(stream);
    }
}

std::uint32_t ReadGeometrySectionContent(RkDeserialization& stream) {
    RkDeserializationContext* context = stream.GetReadContext();
    // Consumes no bits, which matches a section written without a write context: the writer leaves
    // the table out altogether, without even a zero count.
    if (context == nullptr) {
        return 1;
    }
    return context->GeometryReferences().ReadTopoContexts(stream) != 0 ? 1 : PALVEX_TRACE_READ();
}

void WriteTessellationSectionContent(RkSerialization& stream) {
    if (const RkSerializationWriteContext* context = stream.GetWriteContext(); context != nullptr) {
        context->Tessellations().Write(stream);
    }
}

std::uint32_t ReadTessellationSectionContent(RkDeserialization& stream) {
    RkDeserializationContext* context = stream.GetReadContext();
    if (context == nullptr) {
        return 1;
    }
    // Any nonzero result becomes 1, so callers see just 1 or a traced 0.
    return context->TessellationReferences().ReadAndConvert(stream) != 0 ? 1 : PALVEX_TRACE_READ();
}

// 305 and 306.

void RkFileStructureTessellation::WritePRC(RkSerialization& stream) {
    WriteTableSection(stream, *this, kTessellationCode, WriteTessellationSectionContent);
}

std::uint32_t RkFileStructureTessellation::ReadPRC(RkDeserialization& stream) {
    return ReadTableSection(stream, *this, kTessellationCode, ReadTessellationSectionContent);
}

void RkFileStructureGeometry::WritePRC(RkSerialization& stream) {
    WriteTableSection(stream, *this, kGeometryCode, WriteGeometrySectionContent);
}

std::uint32_t RkFileStructureGeometry::ReadPRC(RkDeserialization& stream) {
    return ReadTableSection(stream, *this, kGeometryCode, ReadGeometrySectionContent);
}

// 307: the table once, the user data empty.

void RkFileStructureExtraGeometry::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kExtraGeometryCode);
    WriteBaseContent(stream);
    if (RkSerializationWriteContext* context = stream.GetWriteContext(); context != nullptr) {
        context->ContextHelper().WriteExtraGeometry(stream);
    } else {
        // Unlike 305 and 306, which write nothing in this case, this section puts a single zero
        // where the table would stand.
        stream.WriteUnsignedInteger(0);
    }
    palvex::detail::WritePrcUserData(stream, *this);
}

std::uint32_t RkFileStructureExtraGeometry::PrepareWritePRC(RkSerializationWriteContext& context) {
    return RkPRCBase::PrepareWritePRC(context);
}

std::uint32_t RkFileStructureExtraGeometry::ReadPRC(RkDeserialization& stream) {
    if (RkPRCBase::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    RkDeserializationContext* context = stream.GetReadContext();
    // A missing read context is a failure here, whereas the readers of 305 and 306 accept it and
    // return 1.
    if (context == nullptr || context->GeometryReferences().ReadExtraGeometry(stream) == 0) {
        return FailPrcRead(stream);
    }
    // The schema part for 307 lies between the table and the user data, so it has to be read
    // first; the user data is not touched when it fails.
    if (stream.ReadSchemaForType(kExtraGeometryCode) == 0 || ReadBitArray(stream, kPrcUserDataKey, this) == 0) {
        return FailPrcRead(stream);
    }
    return 1;
}

// 302.

void RkFileStructure::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kFileStructureCode, "PRC_TYPE_ASM_FileStructure");
    WriteBaseContent(stream);
    RkSerializationWriteContext* context = stream.GetWriteContext();
    // The counter of this write: the structure's own does not move with it.
    stream.WriteUnsignedInteger(context != nullptr ? context->UniqueIdTables().GetNextUniqueIdentifier(*this)
                                                   : nextUniqueIdentifier);
    // The stream holds the root's position plus one, which keeps 0 free for "no root": position 4
    // is written as 5, and an empty list as 0. Only the first root of the list is written.
    std::uint32_t root = 0;
    if (context != nullptr) {
        const RkgArray<std::uint32_t>& roots = context->FileStructureRecord().GetRootOccurrenceIndices();
        if (roots.size != 0) {
            root = roots.data[0] + 1;
        }
    }
    stream.WriteUnsignedInteger(root);
    palvex::detail::WritePrcUserData(stream, *this);
}

std::uint32_t RkFileStructure::PrepareWritePRC(RkSerializationWriteContext& context) {
    // The entity's own base comes first, then the parts in the order in which a full file
    // structure lists its sections, all against the one context.
    RkPRCBase::PrepareWritePRC(context);
    globals.PrepareWritePRC(context);
    tree.PrepareWritePRC(context);
    tessellation.PrepareWritePRC(context);
    geometry.PrepareWritePRC(context);
    return 1;
}

std::uint32_t RkFileStructure::ReadPRC(RkDeserialization& stream) {
    // Unlike the section reads above, this one consumes its own type code, since the tree section
    // calls it directly behind the occurrence list.
    std::uint32_t type = 0;
    if (stream.ReadUnsignedInteger(type) == 0) {
        return FailPrcRead(stream);
    }
    if (type != kFileStructureCode) {
        // An entity of another type is stepped over and still counts as success; the identifier
        // counter and the root list then keep their earlier values.
        return palvex::detail::SkipPrcEntity(stream, type) != 0 ? 1 : 0;
    }
    std::uint32_t next = 0;
    if (RkPRCBase::ReadPRC(stream) == 0 || stream.ReadUnsignedInteger(next) == 0) {
        return FailPrcRead(stream);
    }
    // Set before the remaining checks, so a read that fails further down has already changed the
    // counter.
    nextUniqueIdentifier = next;
    RkDeserializationContext* context = stream.GetReadContext();
    // The root position goes into the context's record, so that record must belong to this very
    // structure; otherwise the root would land in another structure's list.
    if (context == nullptr || context->FileStructureRecord().FileStructure() != this) {
        return FailPrcRead(stream);
    }
    std::uint32_t root = 0;
    if (stream.ReadUnsignedInteger(root) == 0) {
        return FailPrcRead(stream);
    }
    RkgArray<std::uint32_t>& roots = context->FileStructureRecord().GetRootOccurrenceIndices();
    // Leaves exactly one entry whatever the list held before. A stored 5 becomes position 4, and a
    // stored 0 becomes kNoPosition. AppendRoots in the tree section refuses kNoPosition when there
    // are occurrences, because it is not below their count, and never looks at it when there are
    // none.
    roots.Clear();
    roots.Append(root == 0 ? kNoPosition : root - 1);
    if (stream.ReadSchemaForType(kFileStructureCode) == 0 || ReadBitArray(stream, kPrcUserDataKey, this) == 0) {
        return FailPrcRead(stream);
    }
    return 1;
}

// Moving between file structures.

std::uint32_t RkDeserialization::SeekFileStructure(std::uint32_t index) {
    RkDeserializationContext* context = GetReadContext();
    if (context == nullptr) {
        return kNoPosition;
    }
    const std::uint32_t count = context->GetFileStructureContextCount();
    // An index equal to the count is valid and means the stream's own context. With three file
    // structure contexts, 0 to 2 select one of them, 3 selects the own context and 4 is refused.
    if (index > count) {
        return kNoPosition;
    }
    RkDeserializationContext* target = index == count ? context : context->GetFileStructureContext(index);
    // The seek below takes the first recorded offset, so an empty list must be turned away here.
    if (target == nullptr || target->FileStructureRecord().GetSectionOffsets().size == 0) {
        return kNoPosition;
    }
    // The open section is ended before the input moves. The refusals above come earlier and leave
    // both section and position alone; a missing input is noticed only afterwards, with the
    // section already ended.
    EndSection();
    RkgInputBuffer* input = GetInput();
    return input != nullptr ? input->Seek(target->FileStructureRecord().GetSectionOffsets().data[0], 2) : kNoPosition;
}
