// One file structure in the output, in full or as a reference, and its read:
// the header section, then the five sections in their fixed order, each
// section's offset noted in the file structure's record.

#include "serialization/product/RkFileStructureSections.h"

#include <algorithm>
#include <cstdint>


#include "base/output/RkOutputFunctions.h"
#include "model/RkFileStructure.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkReadParameters.h"
#include "streaming/RkWriterData.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "serialization/product/RkOccurrenceReferences.h"
#include "serialization/product/RkPrcEntityReferences.h"
#include "streaming/RkPrcEntityFactory.h"
#include "streaming/RkPrcHeaderSection.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/graphics/RkGlobalsSection.h"

namespace {

constexpr std::uint32_t kOffsetCount = 6;
constexpr std::uint32_t kSectionCount = 5;
constexpr std::uint32_t kProgressSteps = 20;
constexpr std::uint8_t kWritePhase = 1;
// Files from this version carry the extra-geometry section.
constexpr std::uint32_t kExtraGeometryVersion = 7045;
// A read mode from which B-rep data is not needed when everything carries a
// tessellation.
constexpr std::uint32_t kTessellationReadMode = 2;

enum Offset : std::uint32_t { kHeader, kGlobals, kTree, kTessellation, kGeometry, kExtraGeometry };

// The serialization a file structure is written through: its own buffered
// output over the outer one, the outer settings and `context`.
struct FileStructureOutput {
    FileStructureOutput(RkSerialization& outer, RkSerializationWriteContext& context, RkgArray<std::uint32_t>& offsets,
                        std::uint32_t start)
        : buffer(outer.GetOutput()), offsets(offsets), start(start) {
        stream->SetOutput(&buffer);
        stream->InitFromParent(outer, &context);
        while (offsets.size < kOffsetCount) {
            offsets.Append(0);
        }
    }
    FileStructureOutput(const FileStructureOutput&) = delete;
    FileStructureOutput& operator=(const FileStructureOutput&) = delete;
    // The serialization goes before its output.
    ~FileStructureOutput() {
        stream.reset();
        buffer.Flush();
    }

    void Mark(Offset which) { offsets.data[which] = buffer.Tell() - start; }
    void Section(Offset which, RkPRCBase& section) {
        Mark(which);
        section.WritePRC(*stream);
        stream->EndSection();
    }

    RkgOutputBuffer buffer;
    std::unique_ptr<RkSerialization> stream = std::make_unique<RkSerialization>();
    RkgArray<std::uint32_t>& offsets;
    std::uint32_t start;
};

// The schema version raises the minimal version for read of the context, its
// linked context and its root, never past the version written (which also
// caps a default minimal above it): a file of an older version stays readable
// as that version.
void RaiseMinimalVersion(RkSerializationWriteContext& context) {
    std::uint32_t version = context.SchemaRegistry().GetSchemaVersion();
    if (version > context.GetVersion()) {
        version = context.GetVersion();
    }
    RkSerializationFileInfo& info = context.FileInfo();
    if (info.MinimalVersionForRead < version || info.MinimalVersionForRead > context.GetVersion()) {
        info.MinimalVersionForRead = version;
    }
    if (RkSerializationWriteContext* linked = context.GetLinkedContext();
        linked != nullptr && linked->FileInfo().MinimalVersionForRead != 0) {
        linked->FileInfo().MinimalVersionForRead = version;
    }
    if (RkSerializationWriteContext* root = context.GetRootContext();
        root != nullptr && root->FileInfo().MinimalVersionForRead < version) {
        root->FileInfo().MinimalVersionForRead = version;
    }
}

void StartProgress(RkSerialization& stream, RkSerializationWriteContext& context) {
    RkProgressCounter& progress = stream.Progress();
    // In the units the writers step in: a topology item, a triangle.
    const std::uint64_t work =
        std::uint64_t{context.ContextHelper().CountTopoItems()} + context.Tessellations().CountTriangles();
    if (progress.phase != kWritePhase || work == 0) {
        return;
    }
    progress.total = static_cast<std::uint32_t>(std::min<std::uint64_t>(work, UINT32_MAX));
    progress.current = 0;
    if (progress.observer != nullptr && progress.observer->notify9 != nullptr) {
        progress.observer->notify9(kProgressSteps);
    }
}

// One section of the read: its code, its reader (a failure marks the input),
// or, for another code, the entity that code names read past.
RkReadSection SectionOfCode(std::uint32_t code) {
    switch (code) {
        case 303:
            return RkReadSection::kGlobals;
        case 304:
            return RkReadSection::kTree;
        case 305:
            return RkReadSection::kTessellation;
        case 306:
            return RkReadSection::kGeometry;
        default:
            return RkReadSection::kExtraGeometry;
    }
}

std::uint32_t ReadSection(RkDeserialization& stream, std::uint32_t code, RkPRCBase& section) {
    const palvex::detail::ReadPlaceScope place(stream, SectionOfCode(code), code);
    std::uint32_t type = 0;
    if (stream.ReadUnsignedInteger(type) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (type == code) {
        if (section.ReadPRC(stream) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
    } else if (palvex::detail::SkipPrcEntity(stream, type) == 0) {
        return PALVEX_TRACE_READ();
    }
    return stream.FinishSection() == 0 ? 1 : PALVEX_TRACE_READ();
}

bool SkipsGeometry(RkDeserialization& stream, RkDeserializationContext& context) {
    const RkInfoLoadFile* status = stream.GetStatusRecord();
    return status != nullptr && status->ReadParameters != nullptr &&
           status->ReadParameters->Tessellation.ReadMode >= kTessellationReadMode &&
           context.GeometryReferences().PendingItemsHaveTessellation();
}

}  // namespace

void WriteFullPrcFileStructure(RkSerializationWriteContext& context, RkSerialization& outer, std::uint32_t start,
                               std::uint32_t index) {
    if (!outer.IsReady()) {
        return;
    }
    RkFileStructureContext& record = context.FileStructureRecord();
    FileStructureOutput out(outer, context, record.GetSectionOffsets(), start);
    RkSerialization& stream = *out.stream;
    if (const RkModelFileWriterDataPrc* data = stream.GetWriterData(); data != nullptr) {
        context.MarkupGlobals().DefaultFontFamilyName = data->ModelText;
    }
    RkFileStructure* structure = record.FileStructure();
    if (structure == nullptr) {
        return;
    }
    CreateLinkedContext(context);
    PrepareFileStructureRecords(context);
    StartProgress(stream, context);
    PrepareGlobalsSection(context);
    AssignFileStructureUuid(context, index + 1);
    RaiseMinimalVersion(context);

    out.Mark(kHeader);
    WritePrcFileStructureHeader(stream);
    out.Mark(kGlobals);
    context.SchemaRegistry().Save(stream);
    structure->GetFileStructureGlobals()->WritePRC(stream);
    stream.EndSection();
    out.Section(kTree, *structure->GetFileStructureTree());
    out.Section(kTessellation, *structure->GetFileStructureTessellation());
    out.Section(kGeometry, *structure->GetFileStructureGeometry());
    out.Section(kExtraGeometry, *structure->GetFileStructureExtraGeometry());
}

void WritePrcFileStructure(RkSerializationWriteContext& context, RkSerialization& outer, std::uint32_t start,
                           std::uint32_t index) {
    if (!outer.IsReady()) {
        return;
    }
    RkSerializationWriteContext fresh(context.GetVersion());
    fresh.FileInfo() = context.FileInfo();
    RkgCountedPtr<RkFileStructure> empty(new RkFileStructure());
    fresh.FileStructureRecord().SetFileStructure(empty.GetPointer());
    fresh.FileStructureRecord().SetFileStructureUuid(*context.FileStructureRecord().GetFileStructureUuid());

    // Its globals are those of a full structure, the linked tables in the
    // user data: a reader reads them so, whichever form it meets.
    CreateLinkedContext(fresh);
    FileStructureOutput out(outer, fresh, context.FileStructureRecord().GetSectionOffsets(), start);
    RkSerialization& stream = *out.stream;
    AssignFileStructureUuid(fresh, index + 1);
    out.Mark(kHeader);
    WritePrcFileStructureHeader(stream);
    out.Mark(kGlobals);
    const RkgSchemaRegistry noSchemas;
    noSchemas.Save(stream);
    RkFileStructureGlobals globals(empty.GetPointer());
    globals.WritePRC(stream);
    stream.EndSection();
    RkFileStructureTree tree(context.FileStructureRecord().FileStructure());
    out.Section(kTree, tree);
    RkFileStructureTessellation tessellation(empty.GetPointer());
    out.Section(kTessellation, tessellation);
    RkFileStructureGeometry geometry(empty.GetPointer());
    out.Section(kGeometry, geometry);
    RkFileStructureExtraGeometry extraGeometry(empty.GetPointer());
    out.Section(kExtraGeometry, extraGeometry);
}

std::uint32_t ReadPrcFileStructure(RkDeserializationContext& context, RkDeserialization& outer) {
    RkgInputBuffer* input = outer.GetInput();
    RkFileStructureContext& record = context.FileStructureRecord();
    const RkgArray<std::uint32_t>& offsets = record.GetSectionOffsets();
    const RkgArray<std::uint32_t>& sizes = record.GetSectionSizes();
    if (input == nullptr || offsets.size < kOffsetCount || sizes.size < kSectionCount) {
        return PALVEX_READ_DAMAGED(outer);
    }
    RkDeserialization stream(input);
    stream.InheritFrom(outer, &context);
    if (input->Seek(offsets.data[kHeader], 2) == 0xFFFFFFFFu || ReadPrcFileStructureHeader(stream) != 1) {
        return PALVEX_READ_DAMAGED(stream);
    }
    context.CreateLinkedContext();
    input->SetSections(offsets.data[kGlobals], sizes.data, kSectionCount);
    RkFileStructure* structure = record.FileStructure();
    if (structure == nullptr) {
        return PALVEX_TRACE_READ();
    }
    // The tree's occurrences and part definitions read only inside a file
    // structure.
    stream.SetOwner(structure);
    {
        // The schemas open the globals section: a failure there is the
        // section's.
        const palvex::detail::ReadPlaceScope place(stream, RkReadSection::kGlobals, 303);
        if (context.SchemaRegistry().Load(stream) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
    }
    if (ReadSection(stream, 303, *structure->GetFileStructureGlobals()) == 0 ||
        ReadSection(stream, 304, *structure->GetFileStructureTree()) == 0 ||
        ReadSection(stream, 305, *structure->GetFileStructureTessellation()) == 0) {
        return 0;
    }
    if (SkipsGeometry(stream, context)) {
        stream.EndSection();
        input->Seek(sizes.data[kGeometry - 1], 0);
    } else if (ReadSection(stream, 306, *structure->GetFileStructureGeometry()) == 0) {
        return 0;
    }
    if (stream.GetVersion() >= kExtraGeometryVersion &&
        ReadSection(stream, 307, *structure->GetFileStructureExtraGeometry()) == 0) {
        return 0;
    }
    // Every entity of the structure is read: a reference into it names one
    // now or never.
    if (palvex::detail::ResolvePendingEntityReferences(context, stream, true) == 0) {
        return 0;
    }
    if (stream.GetStatus() != 0) {
        ReportPrcReadError(stream);
    }
    for (std::uint32_t i = 0; i < context.PartDefinitionRecords.size; ++i) {
        TessellateRecordPartDefinition(context.PartDefinitionRecords.data[i], stream);
    }
    return 1;
}
