// The MD5 digest and the file-structure identifiers made from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "geometry/RkBrepModel.h"
#include "model/logs/RkWriteLogManager.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkReadParameters.h"
#include "streaming/RkWriterData.h"
#include "streaming/FileStructureUuid.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/Md5.h"

namespace {

std::string Hex(const std::uint8_t digest[16]) {
    std::string text;
    char pair[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
        text += pair;
    }
    return text;
}

std::string DigestOf(const std::vector<std::uint8_t>& data, std::size_t piece) {
    Md5Context context;
    Md5Init(context);
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t take = std::min(piece, data.size() - at);
        Md5Update(context, data.data() + at, take);
        at += take;
        // Stays within 1 to 97, so the loop always moves on: 1 gives 2, 96 gives 97, and 97 gives
        // 97 % 97 + 1 = 1. The changing sizes make updates end at many different places within
        // MD5's 64-byte blocks.
        piece = piece % 97 + 1;  // uneven pieces
    }
    // For empty data the loop makes no update at all, so the digest is finished straight from the
    // initial state.
    std::uint8_t digest[16];
    Md5Final(digest, context);
    return Hex(digest);
}

// A write log that records what is counted on it.
class CountingLog : public RkWriteLogManager {
public:
    void AddTypeCount(std::uint32_t type, std::uint32_t amount, std::uint32_t number) override {
        counts.push_back({type, amount, number});
    }
    // The third argument is dropped. The signed number is stored as unsigned, so -1 becomes
    // 0xFFFFFFFF and compares equal to kNoValue.
    void AddStatusCount(std::uint32_t targetType, std::uint32_t type, std::uint32_t, std::int32_t number) override {
        statuses.push_back({targetType, type, static_cast<std::uint32_t>(number)});
    }
    std::vector<std::vector<std::uint32_t>> counts;
    std::vector<std::vector<std::uint32_t>> statuses;
};

// Accepts the kind ids it is given.
class KindProbe : public RkgCountedObjectWithType {
public:
    explicit KindProbe(std::vector<std::uint32_t> accepted) : kinds(std::move(accepted)) {}
    // Several kinds can be accepted at once, which is what lets a test put one entity into two
    // categories and see which is tried first.
    bool IsOfType(std::uint32_t type) const override {
        return std::find(kinds.begin(), kinds.end(), type) != kinds.end();
    }
    std::vector<std::uint32_t> kinds;
};

// A B-rep model named a solid by its source type, with a chosen face count
// and exact data or none.
class SolidModel : public RkBrepModel {
public:
    // Inside the parentheses the names mean the parameters, outside them the members. The source
    // type must be set for the model to count as a solid.
    SolidModel(std::uint32_t faces, bool exact) : faces(faces), exact(exact) { SetSourceType(1000026); }
    std::uint32_t FaceCount() const override { return faces; }
    // Exactness is shown through IsEmpty: a model without exact data calls itself empty, even when
    // its face count is 120.
    bool IsEmpty() const override { return !exact; }
    std::uint32_t faces;
    bool exact;
};

struct StatisticsWrite {
    // The stream gets the address of data, and data gets the log, so this object has to stay where
    // it was built.
    StatisticsWrite() {
        data.WriteLog = log;
        stream.SetWriterData(&data);
    }
    // One (row, value) per counted entity; the status count must agree.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Counted(RkgCountedObjectWithType* entity) {
        // Clearing both lists first makes the result that of this entity alone, so one object can
        // be used for many counts.
        log->counts.clear();
        log->statuses.clear();
        CountEntityForStatistics(stream, entity);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> rows;
        EXPECT_EQ(log->counts.size(), log->statuses.size());
        for (std::size_t i = 0; i < log->counts.size(); ++i) {
            EXPECT_EQ(log->counts[i][1], 1u);
            // Target category and source category must be the same, and the number must match the
            // type count: {0, 1, 120} on one side goes with {0, 0, 120} on the other.
            EXPECT_EQ(log->statuses[i], (std::vector<std::uint32_t>{log->counts[i][0], log->counts[i][0],
                                                                    log->counts[i][2]}));
            rows.emplace_back(log->counts[i][0], log->counts[i][2]);
        }
        return rows;
    }
    CountingLog* log = new CountingLog();
    RkModelFileWriterDataPrc data;
    RkSerialization stream;
};

using Rows = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
constexpr std::uint32_t kNoValue = 0xFFFFFFFF;

// A read that reports into a load request; each count starts from a fresh
// log, and the rows read back are (category, label number or kNoValue).
struct StatisticsRead {
    explicit StatisticsRead(std::uint32_t readMode = 0) {
        parameters.Tessellation.ReadMode = readMode;
        // Both steps are needed: the record has to be set and also marked as attached, or the read
        // counts nothing.
        stream.GetStatusRecordSlot()->Record = &record;
        stream.GetStatusRecordSlot()->Attached = 1;
    }
    Rows Counted(RkgCountedObjectWithType* entity, std::uint8_t exact) {
        // Counts add up within a log, so a new one is put in before the entity is counted;
        // otherwise the check for exactly 1 would fail on the second call.
        record.Log = RkReadLogManager();
        CountReadEntityForStatistics(stream, entity, exact);
        Rows rows;
        for (std::uint32_t row = 0; row < kRkLogTypeCount; ++row) {
            const RkLogTypeRecord& counted = record.Log.Records[row];
            if (counted.ToBeProcessed != 0) {
                EXPECT_EQ(counted.ToBeProcessed, 1u);
                // The entity is counted as created in its own category, not converted into another
                // one.
                EXPECT_EQ(counted.CreatedAs[row], 1u);
                // The label number means something only while ShowLabelNumber is set; kNoValue
                // keeps a row without a number apart from a row whose number is 0.
                rows.emplace_back(row, counted.ShowLabelNumber ? counted.LabelNumber : kNoValue);
            }
        }
        return rows;
    }
    RkReadParameters parameters;
    // Takes the address of parameters and so stays declared behind it.
    RkInfoLoadFile record{RkString(), &parameters};
    RkDeserialization stream;
};

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

TEST(Md5Test, DigestsAreThoseOfRfc1321) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases) {
        SCOPED_TRACE(text);
        // The piece is larger than any of the texts, so a text goes in with one update. The text
        // of 80 digits fills one 64-byte block and runs 16 bytes into the next.
        EXPECT_EQ(DigestOf(Bytes(text), 1u << 30), digest);
    }
}

TEST(Md5Test, PiecesGiveTheDigestOfTheWhole) {
    std::vector<std::uint8_t> data(1u << 20);
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Varied bytes from a fixed formula, so a failure can be repeated with the same data.
        data[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    }
    // With the piece equal to the size, the whole megabyte goes in with a single update and serves
    // as the reference for the other two.
    const std::string whole = DigestOf(data, data.size());
    EXPECT_EQ(DigestOf(data, 1), whole);
    EXPECT_EQ(DigestOf(data, 63), whole);
    // The lengths around the padding boundary.
    for (const std::size_t n : {55u, 56u, 63u, 64u, 65u}) {
        const std::vector<std::uint8_t> part(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(DigestOf(part, 7), DigestOf(part, n)) << n;
    }
}

TEST(FileStructureUuidTest, DigestCounterAndClockMakeTheFourWords) {
    // Holds the clock still for this scope; without it the fourth word would change from run to
    // run.
    PinnedWriteClock clock;
    RkgArray<std::uint8_t> none;
    RkUuid uuid;
    EXPECT_EQ(MakeFileStructureUuid(uuid, none, 1), 0u);
    EXPECT_EQ(uuid, (RkUuid{0xDD3E1D5B, 0xE64B7805, 0x00000001, 0x6955B900}));
    RkUuid other;
    MakeFileStructureUuid(other, none, 7);
    // Same data and same clock, so only the third word, the counter, moves from 1 to 7.
    EXPECT_EQ(other, (RkUuid{0xDD3E1D5B, 0xE64B7805, 0x00000007, 0x6955B900}));

    RkgArray<std::uint8_t> some;
    some.Append('a');
    MakeFileStructureUuid(other, some, 1);
    // Other data changes the digest part, while the counter word is still the number passed in.
    EXPECT_NE(other.Words[0], uuid.Words[0]);
    EXPECT_EQ(other.Words[2], 1u);
}

TEST(WriteStatisticsTest, AnEntityCountsInTheFirstCategoryItFallsIn) {
    StatisticsWrite write;
    KindProbe both({1000051, 1000062});
    // Kind 1000051 alone counts in row 6, as the next test shows, so row 7 here means that the
    // category of 1000062 is tried before it. One entity gives one row, not two.
    EXPECT_EQ(write.Counted(&both), (Rows{{7, kNoValue}}));
    KindProbe pointAndCurve({1000052, 1000051});
    EXPECT_EQ(write.Counted(&pointAndCurve), (Rows{{6, kNoValue}}));
    KindProbe note({1000601});
    EXPECT_EQ(write.Counted(&note), (Rows{{9, kNoValue}}));
    KindProbe other({1000047});
    // A kind that belongs to no category is left out without a row, and so is a null entity.
    EXPECT_EQ(write.Counted(&other), Rows{});
    EXPECT_EQ(write.Counted(nullptr), Rows{});

    SolidModel exact(120, true);
    // An exact solid carries its face count as the value; the same faces without exact data fall
    // into row 3 and carry no number.
    EXPECT_EQ(write.Counted(&exact), (Rows{{0, 120}}));
    SolidModel faceted(120, false);
    EXPECT_EQ(write.Counted(&faceted), (Rows{{3, kNoValue}}));
}

TEST(WriteStatisticsTest, NothingIsCountedWithoutLogOrLinkedContext) {
    KindProbe point({1000051});
    RkSerialization bare;
    CountEntityForStatistics(bare, &point);  // no writer data: nothing to count on
    RkModelFileWriterDataPrc noLog;
    bare.SetWriterData(&noLog);
    CountEntityForStatistics(bare, &point);

    StatisticsWrite write;
    RkSerializationWriteContext context;
    write.stream.SetWriteContext(&context);
    // A write context that has no linked context turns counting off. Once one is created, the same
    // entity on the same stream is counted. Without any write context, as in the test above,
    // counting is on.
    EXPECT_EQ(write.Counted(&point), Rows{});
    RkSerializationWriteContext* linked = CreateLinkedContext(context);
    ASSERT_EQ(context.GetLinkedContext(), linked);
    EXPECT_EQ(write.Counted(&point), (Rows{{6, kNoValue}}));
}

TEST(WriteStatisticsTest, TheLinkedContextSharesFileInformationRootAndFileStructure) {
    RkSerializationWriteContext root;
    RkSerializationWriteContext context(6150);
    context.SetRootContext(&root);
    context.FileInfo().SetBrepCompressed(true);
    RkgCountedPtr<RkFileStructure> structure(new RkFileStructure());
    context.FileStructureRecord().SetFileStructure(structure.GetPointer(), 1);
    const RkSerializationWriteContext* linked = CreateLinkedContext(context);
    EXPECT_EQ(linked->GetVersion(), 6150u);
    EXPECT_TRUE(linked->FileInfo().IsBrepCompressed());
    EXPECT_EQ(linked->GetRootContext(), &root);
    EXPECT_EQ(linked->FileStructureRecord().FileStructure(), structure.GetPointer());
    EXPECT_TRUE(linked->FileStructureRecord().IsExisting());
    // The sharing stops at one level: a linked context has none of its own, so by the rule in the
    // test above a stream bound to it counts nothing.
    EXPECT_EQ(linked->GetLinkedContext(), nullptr);
    // A second one replaces the first.
    EXPECT_NE(CreateLinkedContext(context), nullptr);
}

// Modes 0 and 1 count an exact read in row 0 with its 120 faces; mode 2, or a read that was not
// exact, puts the same solid in row 3. An exact model without faces gives no row in mode 0, but in
// mode 2 it is row 3 again, as the face count is then not asked for.
TEST(ReadStatisticsTest, BrepModelsCountExactlyOnlyWhenReadExactUnderAnExactMode) {
    SolidModel solid(120, true);
    SolidModel noFaces(0, true);
    KindProbe both({1000051, 1000062});
    struct Case {
        std::uint32_t readMode;
        RkgCountedObjectWithType* entity;
        std::uint8_t exact;
        Rows rows;
    };
    const Case cases[] = {
        {0, &solid, 1, {{0, 120}}},
        {1, &solid, 1, {{0, 120}}},
        {2, &solid, 1, {{3, kNoValue}}},
        {0, &solid, 0, {{3, kNoValue}}},
        // The read counts what it read, whatever the model now reports.
        {0, &noFaces, 1, {}},
        {2, &noFaces, 1, {{3, kNoValue}}},
        {0, &both, 0, {{7, kNoValue}}},
        {0, nullptr, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.readMode << " exact " << int{c.exact});
        // The mode is fixed when the object is built, so each case gets a new one.
        StatisticsRead read(c.readMode);
        EXPECT_EQ(read.Counted(c.entity, c.exact), c.rows);
    }
}

TEST(ReadStatisticsTest, NothingIsCountedWithoutTheAttachedRecordOrTheContextsTarget) {
    SolidModel solid(120, true);
    StatisticsRead read;
    // The record pointer stays in place; clearing the mark alone has to stop the counting.
    read.stream.GetStatusRecordSlot()->Attached = 0;
    EXPECT_EQ(read.Counted(&solid, 1), Rows{});
    read.stream.GetStatusRecordSlot()->Attached = 1;

    RkDeserializationContext context;
    read.stream.SetReadContext(&context);
    // With a read context bound, the attached record is no longer enough: the context must name a
    // target too.
    EXPECT_EQ(read.Counted(&solid, 1), Rows{});
    RkReadLogManager target;
    context.StatisticsTarget = &target;
    EXPECT_EQ(read.Counted(&solid, 1), (Rows{{0, 120}}));

    RkDeserialization bare;
    CountReadEntityForStatistics(bare, &solid, 1);  // no record: nothing to count on
    // The target only switches the counting on. The solid counted above went to the attached
    // record's log, and row 0 of the target is still zero.
    EXPECT_EQ(target.Records[0].ToBeProcessed, 0u);
}
