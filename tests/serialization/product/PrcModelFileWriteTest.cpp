// The model-file writer: the header patched in place with the offsets of
// every file structure and of the model-file data, the progress it reports,
// and what a cancel or a failing output leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "model/options/RkInfoFastCheck.h"
#include "streaming/RkPrcFastCheck.h"
#include "support/PrcModelFileStreams.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::EmptyTreeModel;
using palvex::test::HostCallbacks;
using palvex::test::ModelFileOutput;

using palvex::test::PrcHeaderWords;

// The two version words follow the three letters PRC, at offsets 3 and 7.
constexpr std::size_t kVersionsAt = 3;
constexpr std::size_t kCountAt = PrcHeaderWords::kCountAt;

// A line counts when it starts with the prefix: rfind from position 0 can match nowhere else. So
// "error" covers every error line, whatever its text.
std::size_t Count(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&prefix](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

std::vector<std::uint32_t> ToList(const RkgArray<std::uint32_t>& list) {
    return std::vector<std::uint32_t>(list.data, list.data + list.size);
}

class PrcModelFileWriteTest : public palvex::test::SessionTest {};

TEST_F(PrcModelFileWriteTest, TheHeaderIsPatchedWithEveryOffsetAndTheEnd) {
    // The clock stays pinned over both writes of this test, since the byte comparison at the end
    // would otherwise depend on the time between them.
    PinnedWriteClock clock;
    EmptyTreeModel written(2);
    const std::vector<std::uint8_t> bytes = palvex::test::WriteModelFile(written);
    // The words up to and including the count are read at fixed offsets, so the file must be long
    // enough before any of them is touched.
    ASSERT_GT(bytes.size(), kCountAt + 4);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "PRC");
    EXPECT_EQ(WordAt(bytes, kVersionsAt), 7094u);
    EXPECT_EQ(WordAt(bytes, kVersionsAt + 4), 8227u);

    const PrcHeaderWords header(bytes);
    ASSERT_EQ(header.count, 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(header.reserved[i], 0u);
        ASSERT_EQ(header.offsets[i].size(), 6u);
        // The offsets patched into the file are checked against those the write left on each
        // child's record.
        EXPECT_EQ(header.offsets[i], ToList(written.Child(i).FileStructureRecord().GetSectionOffsets()));
        for (std::size_t k = 1; k < 6; ++k) {
            // Neighbouring offsets may be equal, so an empty section is allowed, but none may
            // start before the one ahead of it.
            EXPECT_LE(header.offsets[i][k - 1], header.offsets[i][k]) << k;
        }
    }
    // The file structures follow one another, then the model-file data runs
    // to the end of the file.
    EXPECT_LT(header.offsets[0][5], header.offsets[1][0]);
    EXPECT_LT(header.offsets[1][5], header.start);
    EXPECT_LT(header.start, header.end);
    EXPECT_EQ(header.end, bytes.size());

    // The fast check opens a file by path, so the bytes go to disk first. Its result is tested
    // with EXPECT, which does not leave the test, so the file is removed either way.
    const std::string path = WriteTempFile("two-structures.prc", bytes);
    RkInfoFastCheck check(RkString(path.c_str()));
    RkSerializationFileInfo info;
    EXPECT_EQ(PrcFastCheck(&check, &info), 0);
    std::remove(path.c_str());

    EmptyTreeModel again(2);
    EXPECT_EQ(palvex::test::WriteModelFile(again), bytes) << "a pinned clock writes the same bytes";
}

TEST_F(PrcModelFileWriteTest, OffsetsAreRelativeToWhereTheWriteStarts) {
    PinnedWriteClock clock;
    EmptyTreeModel alone(1);
    const std::vector<std::uint8_t> reference = palvex::test::WriteModelFile(alone);

    EmptyTreeModel written(1);
    ModelFileOutput output;
    const std::uint8_t prefix[7] = {1, 2, 3, 4, 5, 6, 7};
    // Seven foreign bytes go out first, so the file proper begins at position 7 of the output.
    output.out.WriteRaw(prefix, 7);
    palvex::test::WriteModelFile(written, output);
    const std::vector<std::uint8_t> bytes = output.Bytes();
    ASSERT_EQ(bytes.size(), reference.size() + 7);
    // Offsets counted from the start of the output would each be 7 too large in the header, and
    // the bytes would differ from the reference.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 7, bytes.end()), reference);
}

TEST_F(PrcModelFileWriteTest, ProgressRunsOverTwentyStepsWithSeveralFileStructures) {
    for (const std::uint32_t count : {1u, 2u, 3u}) {
        SCOPED_TRACE(count);
        HostCallbacks host;
        EmptyTreeModel written(count);
        ModelFileOutput output;
        RkProgressCounter after;
        palvex::test::WriteModelFile(written, output, nullptr, &host.table, &after);
        const std::vector<std::string> lines = host.Take();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines.front(), "begin 2");
        EXPECT_EQ(lines[1], "message");
        EXPECT_EQ(lines.back(), "end");
        std::vector<std::string> positions;
        int last = 0;
        for (const std::string& line : lines) {
            if (line.rfind("position ", 0) == 0) {
                // The prefix with its blank is nine characters long, so "position 10" leaves "10"
                // for the conversion.
                const int at = std::stoi(line.substr(9));
                // A position may repeat but never go back.
                EXPECT_GE(at, last);
                last = at;
                positions.push_back(line);
            }
        }
        if (count == 1) {
            // One file structure reports its own items (phase 1) instead.
            EXPECT_EQ(after.phase, 1u);
            EXPECT_TRUE(positions.empty());
            EXPECT_EQ(std::count(lines.begin(), lines.end(), "range 20"), 0);
        } else {
            EXPECT_EQ(after.phase, 0u);
            EXPECT_EQ(after.total, count);
            EXPECT_EQ(lines[2], "range 20");
            // There is one report for each structure and the last reaches 20. The steps between
            // are not fixed, since with three structures 20 has no whole third.
            EXPECT_EQ(last, 20);
            EXPECT_EQ(positions.size(), count);
        }
    }
}

// Sets the host's cancel flag when the writer announces its range, before
// any file structure is written.
std::int32_t* gCancel = nullptr;

TEST_F(PrcModelFileWriteTest, ACancelEndsTheFileAfterTheFileStructureBeingWritten) {
    PinnedWriteClock clock;
    // A full write comes first to learn where the second structure starts. The pinned clock makes
    // both writes lay out their bytes alike, so that offset also fits the cancelled one.
    EmptyTreeModel whole(2);
    palvex::test::WriteModelFile(whole);
    const std::uint32_t secondStart = whole.Child(1).FileStructureRecord().GetSectionOffsets().data[0];

    HostCallbacks host;
    // The callback captures nothing and so reaches the flag through this global, which must be set
    // before the write can call it.
    gCancel = &host.cancel;
    host.table.notify9 = [](std::uint32_t) { *gCancel = 1; };
    RkModelFileWriterDataPrc data;
    data.WriteLog = new RkWriteLogManager();
    EmptyTreeModel written(2);
    ModelFileOutput output;
    // A cancel is not an error to the caller: the result is 0, as for a write that ran through.
    EXPECT_EQ(palvex::test::WriteModelFile(written, output, &data, &host.table), 0);
    const std::vector<std::uint8_t> bytes = output.Bytes();
    EXPECT_EQ(bytes.size(), secondStart) << "the file ends after the first file structure";
    const PrcHeaderWords header(bytes);
    ASSERT_EQ(header.count, 2u);
    // The header is patched only after all structures are written, so even the first one, which is
    // in the file, still has zero offsets. An end of zero marks the file as unfinished.
    EXPECT_EQ(header.offsets[0], std::vector<std::uint32_t>(6, 0));
    EXPECT_EQ(header.start, 0u);
    EXPECT_EQ(header.end, 0u);
    const std::vector<std::string> lines = host.Take();
    EXPECT_EQ(Count(lines, "error"), 0u) << "a cancel reports nothing";
    // The progress the writer opened is closed once, also when the write is cut short.
    EXPECT_EQ(Count(lines, "end"), 1u);
}

// An output whose bytes reach memory until it is told to fail: writes from
// `failFrom` on make its buffer's status `status`; `failFlush` refuses every
// flush.
class FailingSink : public RkgOutputSink {
public:
    bool Write(const std::uint8_t* bytes, std::uint32_t count) override {
        // The whole write is refused if it would pass the limit. With a limit of 100 and 98 bytes
        // stored, two more are taken and three are not. A status of zero switches this off, and so
        // does a null buffer, which is the state until the test connects one.
        if (buffer != nullptr && status != 0 && memory.Tell() + count > failFrom) {
            // The status is set on the buffer directly, because the return value alone cannot say
            // which kind of failure it was.
            buffer->SetStatus(status);
            return false;
        }
        return memory.Write(bytes, count);
    }
    std::uint64_t Tell() const override { return memory.Tell(); }
    std::uint64_t GetSize() const override { return memory.GetSize(); }
    bool SeekTo(std::uint64_t position) override { return memory.SeekTo(position); }
    bool Flush() override { return !failFlush; }

    // The array must be declared ahead of the sink below, which is built with a reference to it.
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink memory{bytes};
    // Not owned. It points back at the buffer that writes into this sink.
    RkgOutputBuffer* buffer = nullptr;
    std::uint32_t status = 0;
    std::uint64_t failFrom = 0;
    bool failFlush = false;
};

TEST_F(PrcModelFileWriteTest, AFailingOutputGivesItsStatusMessageAndCode) {
    struct Row {
        const char* name;
        // The first status is what the sink puts on the buffer, while `expected` is what the
        // buffer holds after the write. The flush row shows the difference: the sink sets 0 and
        // the buffer ends at 3.
        std::uint32_t status;
        bool failFlush;
        std::uint32_t expected;
        std::int32_t code;
        const char* message;
    };
    const Row rows[] = {
        {"compression", kRkgOutputCompression, false, 4, -2099, "error File compression failed\n"},
        {"flush", 0, true, 3, -2002, "error System error when writing file\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HostCallbacks host;
        RkModelFileWriterDataPrc data;
        data.WriteLog = new RkWriteLogManager();
        // The sink is declared before the output that uses it, so it is destroyed after it.
        FailingSink sink;
        ModelFileOutput output(&sink);
        // The two refer to each other: the output needs the sink to be built, so the way back can
        // only be filled in afterwards.
        sink.buffer = &output.out;
        sink.status = row.status;
        // The limit matters in the compression row alone, as the flush row has no status to set
        // and stores all its bytes.
        sink.failFrom = 100;
        sink.failFlush = row.failFlush;
        EmptyTreeModel written(2);
        EXPECT_EQ(palvex::test::WriteModelFile(written, output, &data, &host.table), row.code);
        EXPECT_EQ(output.out.GetStatus(), row.expected);
        const std::vector<std::string> errors = host.Take("error");
        // One failure gives one message, however many writes are refused after the first.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], row.message);
        // No header with zero offsets is passed off as a file.
        const std::vector<std::uint8_t> bytes(sink.bytes.data, sink.bytes.data + sink.bytes.size);
        // The output may have stopped before the count was written, and then there is no header to
        // read.
        if (bytes.size() > kCountAt + 4) {
            EXPECT_EQ(PrcHeaderWords(bytes).end, 0u);
        }
    }
}

TEST_F(PrcModelFileWriteTest, AFileStructureOfAnUnknownKindKeepsItsDescriptionWithZeroOffsets) {
    PinnedWriteClock clock;
    EmptyTreeModel written(3);
    // The middle child is chosen so that a structure on each side shows whether the write carries
    // on past it.
    written.Child(1).FileStructureRecord().Identity().WriteKind = 2;
    const std::vector<std::uint8_t> bytes = palvex::test::WriteModelFile(written);
    const PrcHeaderWords header(bytes);
    ASSERT_EQ(header.count, 3u);
    EXPECT_EQ(header.offsets[1], std::vector<std::uint32_t>(6, 0));
    EXPECT_LT(header.offsets[0][5], header.offsets[2][0]);
    // The end is patched as usual, so skipping one structure does not make the file an unfinished
    // one.
    EXPECT_EQ(header.end, bytes.size());
}

TEST_F(PrcModelFileWriteTest, AFileStructureTheModelDoesNotHoldIsNamedSoAndTheFileIsRefused) {
    EmptyTreeModel written(2);
    // Only the model's list loses the structure. The second child context still names it, so it is
    // written with no valid place in the model.
    written.model->FileStructures().RemoveAt(1);
    palvex::test::ModelFileRead read(palvex::test::WriteModelFile(written));
    EXPECT_EQ(read.Read(), 0u);
    EXPECT_NE(read.stream.GetStatus(), 0u);
    // Refused in the model-file entity, after both trees were read: their
    // roots stay on the model.
    EXPECT_EQ(read.model->ProductOccurences().size, 2u);
}

TEST_F(PrcModelFileWriteTest, AModelWithoutModellerInformationRaisesAndReleasesWhatTheWriteBuilt) {
    EmptyTreeModel written(1);
    // The write needs modeller information, and taking it away makes the write raise an exception
    // instead of returning a code.
    written.model->AdoptModellerInformation(nullptr);
    ModelFileOutput output;
    EXPECT_THROW(palvex::test::WriteModelFile(written, output), RkStrongAssertFailed);
}

}  // namespace
