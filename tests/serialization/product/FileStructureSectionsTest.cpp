// The file structure's own entity (302), the table sections (305, 306, 307)
// and the moves between file structures of a read.

#include <gtest/gtest.h>

#include <vector>

#include "model/RkFileStructure.h"
#include "model/RkProductOccurence.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkFileStructureContext.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkSerialization.h"
#include "serialization/product/RkFileStructureSections.h"
#include "support/PrcEntityStreams.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// Writes sections through a PrcEntityWriter, reads the bits back through a PrcEntityReader and
// compares results, counts and status. A section's WritePRC emits its type code, while its ReadPRC
// starts behind that code, so section reads go through ReadCoded, in the order in which the
// sections were written. What a read finds lands in the reader's context and in the file structure
// of its record, and the checks look there. The last cases need no written bits: they seek over
// offsets set by hand, or assign one record to another.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// Reads the code the section opens with, then the section itself.
std::uint32_t ReadCoded(PrcEntityReader& reader, RkPRCBase& section, std::uint32_t code) {
    std::uint32_t type = 0;
    // A failed read and a foreign code both give 0 and leave the section untouched, so a caller
    // that cares which of the two happened has to look at reader.Status() as well.
    if (reader.stream.ReadUnsignedInteger(type) == 0 || type != code) {
        return 0;
    }
    return section.ReadPRC(reader.stream);
}

TEST(FileStructureSectionsTest, EmptyTableSectionsWriteTheirZeroCountsAndReadBackInBothModes) {
    // The flag goes to the reader alone; the written bits are the same in both passes, so a
    // difference between the passes comes from the reading side.
    for (const bool bitArrayOnly : {true, false}) {
        SCOPED_TRACE(bitArrayOnly);
        PrcEntityWriter writer;
        RkFileStructure* structure = writer.structure.GetPointer();
        const std::vector<std::uint8_t> bits = writer.Write([&](RkSerialization& stream) {
            structure->GetFileStructureTessellation()->WritePRC(stream);
            structure->GetFileStructureGeometry()->WritePRC(stream);
            structure->GetFileStructureExtraGeometry()->WritePRC(stream);
        });
        PrcEntityReader reader(bits, RkSerializationWriteContext::kDefaultVersion, bitArrayOnly);
        RkFileStructure* read = reader.context.FileStructureRecord().FileStructure();
        // The three sections share one bit stream without separators. They have to be read in the
        // order of the writes above, since a section that stops short or reads too far makes the
        // next code check fail.
        EXPECT_EQ(ReadCoded(reader, *read->GetFileStructureTessellation(), 305), 1u);
        EXPECT_EQ(ReadCoded(reader, *read->GetFileStructureGeometry(), 306), 1u);
        EXPECT_EQ(ReadCoded(reader, *read->GetFileStructureExtraGeometry(), 307), 1u);
        EXPECT_EQ(reader.Status(), 0u);
        // Zero counts must leave the context as it was: no tessellation and no geometry record is
        // added for an empty table.
        EXPECT_EQ(reader.context.TessellationReferences().GetCount(), 0u);
        EXPECT_EQ(reader.context.GeometryReferences().Records().size, 0u);
        // The block holds the linked context's table: kept unread only when
        // bit arrays are kept.
        EXPECT_EQ(read->GetFileStructureTessellation()->GetAdditionalData(kPrcUserDataKey) != nullptr, bitArrayOnly);
        EXPECT_EQ(read->GetFileStructureGeometry()->GetAdditionalData(kPrcUserDataKey) != nullptr, bitArrayOnly);
    }
}

// Without tessellations, topological contexts or extra geometry, each table
// is its zero count; 305 and 306 repeat it for the linked context in their
// block, 307 closes with an empty block.
TEST(FileStructureSectionsTest, EmptyTablesAreTheirZeroCountsInTheSectionAndItsBlock) {
    struct Row {
        const char* name;
        std::uint32_t code;
        // A plain function pointer is enough because the lambdas in the table capture nothing; the
        // file structure comes in as an argument, so one table serves a new writer per row.
        RkFileStructureSection* (*section)(RkFileStructure&);
        // True where the user-data block repeats the zero count for the linked context, false
        // where the block is empty.
        bool countInBlock;
    };
    using Section = RkFileStructureSection*;
    const Row rows[] = {
        {"tessellation", 305, [](RkFileStructure& f) -> Section { return f.GetFileStructureTessellation(); }, true},
        {"geometry", 306, [](RkFileStructure& f) -> Section { return f.GetFileStructureGeometry(); }, true},
        {"extra geometry", 307, [](RkFileStructure& f) -> Section { return f.GetFileStructureExtraGeometry(); },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PrcEntityWriter writer;
        RkFileStructureSection& section = *row.section(*writer.structure);
        const std::vector<std::uint8_t> bits = writer.Write([&](RkSerialization& s) { section.WritePRC(s); });
        // The expected bits come from a second writer, so nothing the first write left in its
        // context or stream can slip into the comparison.
        PrcEntityWriter expected;
        const std::vector<std::uint8_t> laidOut = expected.Write([&](RkSerialization& s) {
            s.WriteUnsignedInteger(row.code);
            // The base content is written by the same section object in both streams, which leaves
            // the code, the count and the block as the parts this comparison really tests.
            section.WriteBaseContent(s);
            s.WriteUnsignedInteger(0);
            if (row.countInBlock) {
                palvex::detail::WritePrcUserData(s, section,
                                                 [](RkSerialization& block) { block.WriteUnsignedInteger(0); });
            } else {
                palvex::detail::WritePrcUserData(s, section);
            }
        });
        // Equality of the bits pins order and encoding together; a reader that tolerates a changed
        // layout would not reveal the change in a round trip.
        EXPECT_EQ(bits, laidOut);
    }
}

TEST(FileStructureSectionsTest, AGeometrySectionWithoutReadContextReadsNothingAndSucceeds) {
    const std::vector<std::uint8_t> none;
    // The stream has no bytes and SetReadContext is not called on it. A result of 1 therefore
    // means that the content readers return before they ask the data for a count.
    RkDeserialization stream(none.data(), 0, 1);
    EXPECT_EQ(ReadGeometrySectionContent(stream), 1u);
    EXPECT_EQ(ReadTessellationSectionContent(stream), 1u);
}

TEST(FileStructureSectionsTest, EveryCutOfTheSectionsFailsWithAStatus) {
    PrcEntityWriter writer;
    RkFileStructure* structure = writer.structure.GetPointer();
    const std::vector<std::uint8_t> bits = writer.Write([&](RkSerialization& stream) {
        structure->GetFileStructureTessellation()->WritePRC(stream);
        structure->GetFileStructureGeometry()->WritePRC(stream);
    });
    // With fewer than two bytes the loop below would not run once, and the test would pass without
    // checking a cut.
    ASSERT_GT(bits.size(), 1u);
    // The prefixes run from 0 bytes to two short of the whole: for 5 bytes, the cuts are 0, 1, 2
    // and 3. Adding 1 on the left rather than subtracting on the right keeps the unsigned
    // comparison from wrapping.
    for (std::size_t cut = 0; cut + 1 < bits.size(); ++cut) {
        SCOPED_TRACE(cut);
        PrcEntityReader reader(std::vector<std::uint8_t>(bits.begin(), bits.begin() + cut),
                               RkSerializationWriteContext::kDefaultVersion, false);
        RkFileStructure* read = reader.context.FileStructureRecord().FileStructure();
        const std::uint32_t first = ReadCoded(reader, *read->GetFileStructureTessellation(), 305);
        // The geometry section is tried only when the tessellation section succeeded, so a failure
        // in either one ends in second being 0.
        const std::uint32_t second = first != 0 ? ReadCoded(reader, *read->GetFileStructureGeometry(), 306) : 0;
        EXPECT_EQ(second, 0u);
        // A returned 0 is not enough: the failure must also be recorded as a status, even for cut
        // 0, where not even the first code can be read.
        EXPECT_NE(reader.Status(), 0u);
    }
}

TEST(FileStructureSectionsTest, AnEmptyTreeReadsWithOrWithoutUserDataAndGivesOneEmptyRoot) {
    for (const bool userData : {true, false}) {
        SCOPED_TRACE(userData);
        PrcEntityWriter writer;
        const std::vector<std::uint8_t> bits = writer.Write([&](RkSerialization& stream) {
            RkFileStructureTree& tree = *writer.structure->GetFileStructureTree();
            // The first form is what the tree itself writes; the second is laid out by hand and
            // has no user data behind the file structure's entity, which the reader must accept as
            // the end of the section.
            if (userData) {
                tree.WritePRC(stream);
                return;
            }
            // Another writer's tree: it ends with the file structure's entity.
            stream.WriteUnsignedInteger(304);
            tree.WriteBaseContent(stream);
            stream.WriteUnsignedInteger(0);
            stream.WriteUnsignedInteger(0);
            writer.structure->WritePRC(stream);
        });
        PrcEntityReader reader(bits, RkSerializationWriteContext::kDefaultVersion);
        RkFileStructure& read = *reader.context.FileStructureRecord().FileStructure();
        EXPECT_EQ(ReadCoded(reader, *read.GetFileStructureTree(), 304), 1u);
        EXPECT_EQ(reader.Status(), 0u);
        // Both lists are empty, yet the read leaves one root. The fatal check also guards the
        // access to data[0] on the next line.
        ASSERT_EQ(read.ProductOccurences().size, 1u);
        EXPECT_EQ(read.ProductOccurences().data[0]->GetPartDefinition(), nullptr);
    }
}

struct RootRow {
    // Root positions appended to the record before the write. Only the first is carried, so {4, 2}
    // reads back as 4, and an empty list reads back as kNone.
    std::vector<std::uint32_t> written;
    std::uint32_t next;
    std::uint32_t readBack;
};

TEST(FileStructureSectionsTest, TheEntityCarriesTheFirstRootPositionAndTheNextIndex) {
    const RootRow rows[] = {
        {{}, 1, kNone},
        {{0}, 18, 0},
        {{4, 2}, 7, 4},
    };
    for (const RootRow& row : rows) {
        SCOPED_TRACE(row.next);
        PrcEntityWriter writer;
        writer.structure->SetNextUniqueIdentifier(row.next);
        for (std::uint32_t position : row.written) {
            writer.context.FileStructureRecord().GetRootOccurrenceIndices().Append(position);
        }
        const std::vector<std::uint8_t> bits =
            writer.Write([&](RkSerialization& stream) { writer.structure->WritePRC(stream); });
        PrcEntityReader reader(bits, RkSerializationWriteContext::kDefaultVersion);
        RkFileStructure* read = reader.context.FileStructureRecord().FileStructure();
        // ReadPRC is called at the very start of the bits, with no code taken off beforehand as
        // the sections need it.
        ASSERT_EQ(read->ReadPRC(reader.stream), 1u);
        EXPECT_EQ(reader.Status(), 0u);
        EXPECT_EQ(read->GetNextUniqueIdentifier(), row.next);
        const RkgArray<std::uint32_t>& roots = reader.context.FileStructureRecord().GetRootOccurrenceIndices();
        // The list has one element in all three rows. A file structure without a root is stored as
        // a kNone element, not as an empty list, so size alone does not tell whether a root
        // exists.
        ASSERT_EQ(roots.size, 1u);
        EXPECT_EQ(roots.data[0], row.readBack);
    }
}

TEST(FileStructureSectionsTest, TheEntityOfAnotherFileStructureThanTheRecordsFails) {
    PrcEntityWriter writer;
    const std::vector<std::uint8_t> bits =
        writer.Write([&](RkSerialization& stream) { writer.structure->WritePRC(stream); });
    PrcEntityReader reader(bits, RkSerializationWriteContext::kDefaultVersion);
    // The bits are valid and only the receiver is wrong: the reader's record names its own file
    // structure, and ReadPRC has to refuse an object that is not that one.
    RkFileStructure other;
    EXPECT_EQ(other.ReadPRC(reader.stream), 0u);
    EXPECT_NE(reader.Status(), 0u);
}

// A read context over `size` bytes with `children` file structures whose
// header sections start at 100, 200, ...; the model-file data at 900.
struct SeekSetup {
    // The stream is built on bytes.data(), so bytes must stay declared before stream; members are
    // initialized in declaration order, whatever the order written here.
    explicit SeekSetup(std::uint32_t children) : bytes(1000, 0), stream(bytes.data(), 1000, 0) {
        // A record starts with six offsets.
        context.FileStructureRecord().GetSectionOffsets().data[0] = 900;
        for (std::uint32_t i = 0; i < children; ++i) {
            auto* child = new RkDeserializationContext();
            // Child 0 gets 100 and child 1 gets 200. With nine children the last would get 900 and
            // could no longer be told from the model-file data.
            child->FileStructureRecord().GetSectionOffsets().data[0] = 100 * (i + 1);
            child->SetMaster(&context);
            context.AddFileStructureContext(child);
        }
        stream.SetReadContext(&context);
    }
    std::vector<std::uint8_t> bytes;
    RkDeserializationContext context;
    RkDeserialization stream;
};

TEST(FileStructureSectionsTest, SeekingLandsOnAFileStructureOrOnTheModelFileData) {
    SeekSetup setup(2);
    // With two children, index 2 equals their count and means the model-file data; 3 is past it
    // and gives kNone. The last row makes sure that the largest index does not wrap round to a
    // valid one.
    const std::pair<std::uint32_t, std::uint32_t> rows[] = {{0, 100}, {1, 200}, {2, 900}, {3, kNone}, {kNone, kNone}};
    for (const auto& [index, position] : rows) {
        EXPECT_EQ(setup.stream.SeekFileStructure(index), position) << index;
    }
    // The same bytes without a read context: there are no offsets to look up, so even index 0
    // gives kNone.
    RkDeserialization unbound(setup.bytes.data(), 1000, 0);
    EXPECT_EQ(unbound.SeekFileStructure(0), kNone);
}

TEST(FileStructureSectionsTest, ACopiedRecordSharesTheFileStructureAndKeepsTheIdentity) {
    RkgCountedPtr<RkFileStructure> structure(new RkFileStructure());
    RkFileStructureContext record;
    record.SetFileStructure(structure.GetPointer(), 1);
    record.GetRootOccurrenceIndices().Append(3);
    record.GetSectionOffsets().data[0] = 42;
    record.GetSectionSizes().Append(7);
    RkUuid uuid;
    uuid.Words[0] = 11;
    record.Identity().Uuid = uuid;
    record.Identity().Path = RkString(u"part.prc");
    record.Identity().WriteKind = 6;
    // Taken after the record has its reference, so the one reference added later is the copy's
    // alone.
    const std::uint32_t before = structure->GetReferenceCount();

    RkFileStructureContext copy;
    // Default construction followed by assignment runs the assignment operator; writing it as one
    // initialization would run the copy constructor instead.
    copy = record;
    EXPECT_EQ(copy.FileStructure(), structure.GetPointer());
    EXPECT_EQ(structure->GetReferenceCount(), before + 1);
    EXPECT_TRUE(copy.IsExisting());
    EXPECT_EQ(copy.GetRootOccurrenceIndices().data[0], 3u);
    EXPECT_EQ(copy.GetSectionOffsets().data[0], 42u);
    EXPECT_EQ(copy.GetSectionSizes().data[0], 7u);
    EXPECT_TRUE(copy.Identity().Uuid == uuid);
    EXPECT_EQ(copy.Identity().Path.Compare(u"part.prc"), 0);
    EXPECT_EQ(copy.Identity().WriteKind, 6u);
}

}  // namespace
