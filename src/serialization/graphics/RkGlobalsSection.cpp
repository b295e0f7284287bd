// The globals section (303): the UUIDs of the file structures it refers to,
// then the tables of the file structure's write context, repeated for the
// linked context in the user data; and the preparation of those tables.

#include "serialization/graphics/RkGlobalsSection.h"


#include "base/RkUuid.h"
#include "geometry/RkCoordinateSystem.h"
#include "model/RkFileStructure.h"
#include "base/standards/RkStandard.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcBaseContent.h"
#include "serialization/items/RkPrcItems.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkWriteGraphicsTables.h"
#include "serialization/graphics/RkStandardStreaming.h"
#include "serialization/graphics/RkLegacyGlobalsTables.h"
#include "visual/materials/RkPicture.h"
#include "visual/materials/RkTextureDefinition.h"

namespace {

using palvex::detail::FailPrcRead;

// Writes and reads section 303 and prepares the tables it carries. PrepareGlobalsSection has to
// run before the write, because WriteGlobalsContent walks the tables of the write context and
// builds none of them. WritePRC emits the referenced UUIDs and the main context's tables, then
// hands a callback to the user data writer, which repeats the tables for the linked context.
// ReadPRC follows the same order and switches the stream's read context for the second set.
// WriteGlobalsTables and ReadGlobalsTables serve callers that need only the tables and choose
// between this form and the legacy one by stream version.
constexpr std::uint32_t kGlobalsCode = 303;
// Without a file structure the tessellation values are the defaults.
constexpr double kDefaultSizeToChordRatio = 2000.0;
constexpr double kDefaultAngle = 40.0;
// A UUID is four UnsignedIntegers, each at least one bit.
constexpr std::uint32_t kSmallestUuidBits = 4;

// The position of an entry in this loop is the file index that entities use, so the order must
// match the table's. Entries are dereferenced unchecked and must not be null.
template <class Table>
void WriteEntries(RkSerialization& stream, const Table& table) {
    stream.WriteUnsignedInteger(table.Count());
    for (std::uint32_t i = 0; i < table.Count(); ++i) {
        table.Entries().data[i].GetPointer()->WritePRC(stream);
    }
}

// Count and data pointer are fetched again on each pass, so an entry appended to this table while
// another is being prepared is visited too.
template <class Table>
void PrepareEntries(RkSerializationWriteContext& context, const Table& table) {
    for (std::uint32_t i = 0; i < table.Count(); ++i) {
        table.Entries().data[i].GetPointer()->PrepareWritePRC(context);
    }
}

// Fields 5 to 17 for the context the block switched to.
void WriteLinkedGlobalsContent(RkSerialization& stream) {
    // Without a write context the block gets no tables at all, not even zero counts.
    if (RkSerializationWriteContext* context = stream.GetWriteContext(); context != nullptr) {
        WriteGlobalsContent(*context, stream, false);
    }
}

// Order matters here: the hatching line styles come first, then Build, then the loops that walk
// the built tables.
void PrepareOneContext(RkSerializationWriteContext& context) {
    context.PrepareHatchingLineStyles();
    RkFileStructureContext& record = context.FileStructureRecord();
    // Build gets a UUID only when the context has a linked context and its record names a file
    // structure; otherwise it gets null.
    const RkUuid* uuid =
        context.GetLinkedContext() != nullptr && record.FileStructure() != nullptr ? record.GetFileStructureUuid()
                                                                                   : nullptr;
    WriteGraphicsTables& tables = context.GraphicsTables();
    tables.Build(uuid);
    PrepareEntries(context, tables.Pictures());
    PrepareEntries(context, tables.TextureDefinitions());
    PrepareEntries(context, tables.Materials());
    // The context's own copies: preparing them registers what they use.
    auto& patterns = const_cast<RkLinePatternTable&>(tables.LinePatterns());
    // Line patterns are held by value, not through counted pointers, so PrepareEntries cannot take
    // this table.
    for (std::uint32_t i = 0; i < patterns.Count(); ++i) {
        const_cast<RkLinePattern&>(patterns.Patterns().data[i]).PrepareWritePRC(context);
    }
    const_cast<RkCategory1LineStyles&>(tables.LineStyles()).PrepareWritePRC(context);
    PrepareEntries(context, tables.Patterns());
}

}  // namespace

// The field order is the format: no tags separate the tables, so a change here needs the same
// change in ReadGlobalsContent.
void WriteGlobalsContent(RkSerializationWriteContext& context, RkSerialization& stream, bool withoutFonts) {
    double ratio = kDefaultSizeToChordRatio;
    double angle = kDefaultAngle;
    // Ratio and angle are replaced together; a context without a file structure writes 2000 and
    // 40.
    if (const RkFileStructure* structure = context.FileStructureRecord().FileStructure(); structure != nullptr) {
        const RkGraphicParameters& parameters = structure->GetFileStructureGlobals()->TessellationParameters();
        ratio = parameters.SizeToChordRatio;
        angle = parameters.Angle;
    }
    stream.WriteDouble(ratio);
    stream.WriteDouble(angle);
    // Nothing in the stream marks the fonts as left out, so the reader must be called with the
    // same flag.
    if (!withoutFonts) {
        context.MarkupGlobals().WriteFontFamilies(stream);
    }
    const WriteGraphicsTables& tables = context.GraphicsTables();
    const RkgArray<double>& colours = tables.Colors().ExactValues();
    // ColorCount must equal the number of triples the loop writes. Six values give two colours, at
    // 0 and 3; values left over after the last full triple are not written.
    stream.WriteUnsignedInteger(tables.Colors().ColorCount());
    for (std::uint32_t i = 0; i + 2 < colours.size; i += 3) {
        RkRgbColor(colours.data[i], colours.data[i + 1], colours.data[i + 2]).Serialize(stream);
    }
    WriteEntries(stream, tables.Pictures());
    WriteEntries(stream, tables.TextureDefinitions());
    WriteEntries(stream, tables.Materials());
    const RkLinePatternTable& patterns = tables.LinePatterns();
    stream.WriteUnsignedInteger(patterns.Count());
    for (std::uint32_t i = 0; i < patterns.Count(); ++i) {
        const_cast<RkLinePattern&>(patterns.Patterns().data[i]).WritePRC(stream);
    }
    tables.LineStyles().WritePRC(stream);
    WriteEntries(stream, tables.Patterns());
    const RkgArray<RkCoordinateSystem*>& systems = context.CoordinateSystems();
    stream.WriteUnsignedInteger(systems.size);
    for (std::uint32_t i = 0; i < systems.size; ++i) {
        WritePrcRepresentationItem(stream, systems.data[i]);
    }
    // A context that has a linked context stops after the coordinate systems. With withoutFonts
    // set, a context without one adds just the standards.
    if (context.GetLinkedContext() == nullptr) {
        if (!withoutFonts) {
            context.MarkupGlobals().WriteV6300(stream);
            context.DimensionParts().Write(stream);
        }
        // The standards travel in their own records.
        palvex::detail::WriteStandardsTable(stream, tables.Standards());
    }
}

// Both contexts are prepared separately, the main one first, since the section writes a full set
// of tables for each.
void PrepareGlobalsSection(RkSerializationWriteContext& context) {
    PrepareOneContext(context);
    if (RkSerializationWriteContext* linked = context.GetLinkedContext(); linked != nullptr) {
        PrepareOneContext(*linked);
    }
}

void RkFileStructureGlobals::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kGlobalsCode);
    WriteBaseContent(stream);
    RkSerializationWriteContext* context = stream.GetWriteContext();
    // The same fields are still written, with a referenced count of 0, so the section keeps its
    // layout. No callback is passed to the user data writer, as there is no linked context to
    // write.
    if (context == nullptr) {
        // The tables of a context that holds nothing.
        RkSerializationWriteContext empty(stream.GetVersion());
        stream.WriteUnsignedInteger(0);
        WriteGlobalsContent(empty, stream, false);
        palvex::detail::WritePrcUserData(stream, *this);
        return;
    }
    const RkgArray<std::uint32_t>& referenced = context->GetReferencedSubFiles();
    stream.WriteUnsignedInteger(referenced.size);
    for (std::uint32_t i = 0; i < referenced.size; ++i) {
        // A referenced index without a child context falls back to a default-constructed UUID, so
        // the number of UUIDs still matches the count already written.
        const RkSerializationWriteContext* child = GetChildContext(*context, referenced.data[i]);
        const RkUuid uuid = child != nullptr ? *child->FileStructureRecord().GetFileStructureUuid() : RkUuid();
        // A zero UUID names no file structure a reader can find.
        if (uuid.IsZero() && stream.GetOutput() != nullptr && stream.GetStatus() == 0) {
            stream.GetOutput()->SetStatus(kRkgOutputCorrupted);
        }
        uuid.Write(stream);
    }
    WriteGlobalsContent(*context, stream, false);
    RkSerializationWriteContext* const linked = context->GetLinkedContext();
    if (linked != nullptr && GetAdditionalData(kPrcUserDataKey).GetPointer() != nullptr) {
        // Kept bits stand for the linked tables, which are not written.
        linked->MarkupGlobals().ForgetSharedParts();
    }
    palvex::detail::WritePrcUserData(stream, *this, WriteLinkedGlobalsContent);
}

std::uint32_t RkFileStructureGlobals::ReadPRC(RkDeserialization& stream) {
    RkDeserializationContext* context = stream.GetReadContext();
    if (context == nullptr || RkPRCBase::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    TakePRCInternalVersionAttribute(*this, context->FileInfo());
    // The linked context takes over this context's SecondVersion; with no linked context the
    // assignment leaves the value as it was.
    RkDeserializationContext* linked = context->GetLinkedContext();
    (linked != nullptr ? linked : context)->FileInfo().SecondVersion = context->FileInfo().SecondVersion;

    std::uint32_t count = 0;
    // The count is checked before the loop: 1000 UUIDs need at least 4000 bits of remaining input.
    if (stream.ReadUnsignedInteger(count) == 0 ||
        !palvex::detail::CountFits(*stream.GetInput(), count, kSmallestUuidBits)) {
        return FailPrcRead(stream);
    }
    RkgArray<std::uint32_t>& referenced = context->ReferencedFileStructures;
    referenced.Clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        RkUuid uuid;
        if (uuid.Read(stream) == 0) {
            return FailPrcRead(stream);
        }
        // Each UUID must belong to a file structure context already known to the read context. The
        // index found is stored in file order, so entry i answers the file's reference i.
        const std::int32_t found = context->FindFileStructureContext(uuid);
        if (found < 0) {
            return FailPrcRead(stream);
        }
        referenced.Append(static_cast<std::uint32_t>(found));
    }
    if (const std::uint32_t result = ReadGlobalsContent(*context, stream, false); result != 1) {
        return result;
    }
    if (stream.ReadSchemaForType(kGlobalsCode) == 0) {
        return PALVEX_TRACE_READ();
    }
    // In this mode the user data stays as raw bits under kPrcUserDataKey and the linked tables are
    // not parsed.
    if (stream.IsBitArrayOnly()) {
        return ReadBitArray(stream, kPrcUserDataKey, this) != 0 ? 1 : FailPrcRead(stream);
    }
    // From here on the stream reads into the switched context. The guard is restored by explicit
    // calls, so a new return below needs its own RestoreReadContext.
    RkReadContextGuard guard;
    SwitchReadContext(guard, stream);
    std::uint32_t bits = 0;
    if (stream.ReadUnsignedInteger(bits) == 0) {
        RestoreReadContext(guard);
        return PALVEX_TRACE_READ();
    }
    // An empty block (another writer's) holds no tables.
    if (bits != 0 && ReadGlobalsContent(*stream.GetReadContext(), stream, false) != 1) {
        RestoreReadContext(guard);
        return PALVEX_TRACE_READ();
    }
    RestoreReadContext(guard);
    return 1;
}

void WriteGlobalsTables(RkSerialization& stream, bool withoutFonts) {
    RkSerializationWriteContext* context = stream.GetWriteContext();
    if (context == nullptr) {
        return;
    }
    if (stream.GetVersion() >= RkSerializationFileInfo::kCurrentFormVersion) {
        WriteGlobalsContent(*context, stream, withoutFonts);
        return;
    }
    // The flag arrives there as partial, which leaves out more than fonts: the topology contexts
    // and tessellations go too, and the graphics tables are not filled first.
    WriteLegacyGlobalsTables(*context, stream, withoutFonts);
}

std::uint32_t ReadGlobalsTables(RkDeserialization& stream, bool withoutFonts) {
    RkDeserializationContext* context = stream.GetReadContext();
    // A missing context is a read failure, whereas the writer returns silently.
    if (context == nullptr) {
        return FailPrcRead(stream);
    }
    if (stream.GetVersion() >= RkSerializationFileInfo::kCurrentFormVersion) {
        return ReadGlobalsContent(*context, stream, withoutFonts);
    }
    return ReadLegacyGlobalsTables(*context, stream, withoutFonts);
}
