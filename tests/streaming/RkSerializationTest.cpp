/*
 * Drives a write stream in memory and checks what it answers about versions and options, how it
 * turns a buffer status into result codes and messages, and what it prints before and after a
 * write. Most answers come from objects bound to the stream by pointer: the write context, the
 * writer data, the output buffer and the table of output functions. These must stay alive while
 * they are bound, so the tests detach the buffer before it goes. The function table is shared by
 * the whole process, which is why ReportedErrors puts the default one back. Messages and settings
 * need writer data with a write log, and LoggedWrite supplies it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <string>
#include <vector>

#include "model/logs/RkWriteLogManager.h"
#include "streaming/RkWriterData.h"
#include "rkgeom/RkgBitStreamTestSupport.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/PrintedText.h"
#include "win/WideFormat.h"

namespace {

// Records what the library reports through the error slot of the output
// table; the default table is back when the recorder goes.
class ReportedErrors {
public:
    // The list is static and outlives each recorder, so it is emptied first. Starting from the
    // default table leaves the other slots as they are by default.
    ReportedErrors() {
        Calls().clear();
        RkOutputFunctions table = DefaultOutputFunctions();
        table.reportError = &Record;
        SetOutputFunctions(&table);
    }
    ~ReportedErrors() {
        const RkOutputFunctions defaults = DefaultOutputFunctions();
        SetOutputFunctions(&defaults);
    }
    ReportedErrors(const ReportedErrors&) = delete;
    ReportedErrors& operator=(const ReportedErrors&) = delete;

    // Each report as (context was null, text).
    static std::vector<std::pair<bool, std::u16string>>& Calls() {
        // The slot takes a plain function pointer, so Record has no object to store into and the
        // list has to be reachable without one.
        static std::vector<std::pair<bool, std::u16string>> calls;
        return calls;
    }

private:
    // The text is formatted at once, because the variable arguments are valid only during this
    // call.
    static int Record(const RkWChar* context, const RkWChar* format, ...) {
        va_list args;
        va_start(args, format);
        Calls().emplace_back(context == nullptr, FormatWideV(format, args));
        va_end(args);
        return 0;
    }
};

// A serialization writing to memory, with writer data that has a write log.
struct LoggedWrite {
    LoggedWrite() {
        data.WriteLog = new RkWriteLogManager();
        stream.SetOutput(&out);
        stream.SetWriterData(&data);
    }
    // The stream lets go of the buffer before any member is destroyed, so its own destructor finds
    // no output bound.
    ~LoggedWrite() { stream.SetOutput(nullptr); }

    // The order of the members matters: the sink refers to `bytes` and the buffer points at the
    // sink, so each must be built after the one it uses. Destruction runs the other way, with the
    // stream first.
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out{&sink, 0, 0};
    RkModelFileWriterDataPrc data;
    RkSerialization stream;
};

// Compares whole lines, including the newline at the end, so a line with extra text does not count
// as found.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

// A stream without a context must still answer: it takes 8227 as its version, 0 as its second
// version, false for the options and 0.1 as the tolerance. Callers need no null check of their own
// before asking.
TEST(RkSerializationTest, WithoutWriteContextEveryQueryIsFalse) {
    RkSerialization stream;
    EXPECT_EQ(stream.GetVersion(), 8227u);
    EXPECT_EQ(stream.GetSecondVersion(), 0u);
    EXPECT_FALSE(stream.HasLegacyOption());
    EXPECT_FALSE(stream.HasItemBlocks());
    EXPECT_FALSE(stream.IsItemBlockMode());
    EXPECT_FALSE(stream.IsBrepCompressed());
    EXPECT_FALSE(stream.IsTessellationCompressed());
    EXPECT_FALSE(stream.AlwaysWriteTessellation());
    EXPECT_FALSE(stream.IsNoBrep());
    EXPECT_EQ(stream.GetCollectedGeometry(), nullptr);
    EXPECT_EQ(stream.GetModelFile(), nullptr);
    EXPECT_STREQ(stream.GetOutputKeyText(), "");
    EXPECT_DOUBLE_EQ(stream.GetBrepCompressionTolerance(), 0.1);
    // The inner serialization points back at the stream that holds it, which matters again when a
    // stream is copied.
    EXPECT_EQ(stream.XKSerialization().GetBitStream(), &stream);
}

TEST(RkSerializationTest, QueriesFollowTheWriteContext) {
    RkSerializationWriteContext byDefault;
    EXPECT_EQ(byDefault.FileInfo().Version, 8227u);
    EXPECT_EQ(byDefault.FileInfo().MinimalVersionForRead, 7094u);
    EXPECT_EQ(byDefault.FileInfo().SecondVersion, 8227u);

    RkSerializationWriteContext context(6150);
    // The minimal version does not follow the version passed in: it stays 7094 even for 6150.
    EXPECT_EQ(context.FileInfo().MinimalVersionForRead, 7094u);
    context.FileInfo().SecondVersion = 6100;
    RkSerialization stream;
    stream.SetWriteContext(&context);
    EXPECT_EQ(stream.GetVersion(), 6150u);
    EXPECT_EQ(stream.GetSecondVersion(), 6100u);

    // The options are changed after the context was bound, and the stream sees them. It reads
    // through the pointer at each query and keeps no copy, so the context has to outlive its use.
    RkSerializationFileInfo& info = context.FileInfo();
    info.SetLegacyOption(true);
    info.SetItemBlocks(true);
    info.SetBrepCompressed(true);
    info.SetNoBrep(true);
    // The mode is a field of the context itself and not one of the file info options, so
    // HasItemBlocks and IsItemBlockMode are set separately.
    context.ItemBlockMode = true;
    EXPECT_TRUE(stream.HasLegacyOption());
    EXPECT_TRUE(stream.HasItemBlocks());
    EXPECT_TRUE(stream.IsItemBlockMode());
    EXPECT_TRUE(stream.IsBrepCompressed());
    // The two tessellation queries stay false although four other flags are set, which shows that
    // no flag spills over into its neighbours.
    EXPECT_FALSE(stream.IsTessellationCompressed());
    EXPECT_FALSE(stream.AlwaysWriteTessellation());
    EXPECT_TRUE(stream.IsNoBrep());
    info.SetTessellationCompressed(true);
    info.SetAlwaysWriteTessellation(true);
    EXPECT_TRUE(stream.IsTessellationCompressed());
    EXPECT_TRUE(stream.AlwaysWriteTessellation());
}

TEST(RkSerializationTest, TheThirdVersionIsTheFieldTheReaderGatesOn) {
    RkSerialization bare;
    EXPECT_EQ(bare.GetThirdVersion(), 0u);

    struct Case {
        std::uint32_t version;
        std::uint32_t minimal;
        std::uint32_t third;
    };
    // The third field set apart from the other two, equal to the version,
    // and below it: each must come back alone on both sides.
    const Case cases[] = {{8227, 7094, 7084}, {6150, 6001, 6150}, {7085, 6300, 7090}, {4113, 4000, 3200}};
    for (const Case& c : cases) {
        RkSerializationWriteContext written(c.version);
        // A new context starts with this field equal to its version, so the test has to overwrite
        // it to tell the two apart.
        EXPECT_EQ(written.FileInfo().SecondVersion, c.version) << c.version;
        written.FileInfo().MinimalVersionForRead = c.minimal;
        // GetThirdVersion returns the field named SecondVersion, so the `third` value goes there
        // on both sides. For the first case it must give 7084, not 8227 or 7094.
        written.FileInfo().SecondVersion = c.third;
        RkSerialization stream;
        stream.SetWriteContext(&written);

        RkDeserializationContext read(c.version);
        read.FileInfo().MinimalVersionForRead = c.minimal;
        read.FileInfo().SecondVersion = c.third;
        RkDeserialization back;
        back.SetReadContext(&read);

        EXPECT_EQ(stream.GetThirdVersion(), c.third) << c.version;
        // Writer and reader must agree on this number: if one side gated a field that the other
        // did not, everything after it would be read from the wrong place.
        EXPECT_EQ(stream.GetThirdVersion(), back.GetThirdVersion()) << c.version;
        EXPECT_EQ(stream.GetVersion(), c.version) << c.version;
    }
}

TEST(RkSerializationTest, EndSectionStartsTheCurrentRecordsAgain) {
    // A second stream writes the same integer and supplies the expected return value and bytes, so
    // the test does not depend on fixed numbers for them.
    MemorySerialization probe(0, 0);
    probe.WriteUnsignedInteger(5);
    const std::uint32_t expected = probe.EndSection();

    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out(&sink, 0, 0);
    RkSerialization stream;
    stream.SetOutput(&out);
    stream.WriteUnsignedInteger(5);
    EXPECT_EQ(stream.EndSection(), expected);
    // After a section ends the name is empty, both indices are 0xFFFF and just the show bit is
    // set, so the next section does not inherit the current records of the last one.
    EXPECT_TRUE(stream.GetCurrentName().IsEmpty());
    const RkGraphics& graphics = stream.GetCurrentGraphics();
    EXPECT_EQ(graphics.GetLayerIndex(), 0xFFFF);
    EXPECT_EQ(graphics.GetLineStyleIndex(), 0xFFFF);
    EXPECT_EQ(graphics.GetBehaviour(), RkGraphics::kShowBit);
    EXPECT_EQ(ToVector(bytes), ToVector(probe.bytes));
    stream.SetOutput(nullptr);
}

// The status is set on the buffer directly, so each failure can be tested without causing a real
// one. Codes are coarser than messages: statuses 1, 4 and 5 all give -2099 but each has its own
// text.
TEST(RkSerializationTest, OutputStatusGivesResultCodeAndMessage) {
    struct Case {
        std::uint32_t status;
        std::int32_t code;
        const char16_t* message;
    };
    const Case cases[] = {
        {0, 0, nullptr},
        {1, -2099, u"Data are corrupted\n"},
        {2, -2004, u"Not enough memory to write PRC file\n"},
        {3, -2002, u"System error when writing file\n"},
        {4, -2099, u"File compression failed\n"},
        {5, -2099, u"Undocumented PRC write error\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // A new recorder for each case empties the list, so the count of 1 below belongs to this
        // status alone.
        ReportedErrors errors;
        LoggedWrite write;
        write.out.SetStatus(c.status);
        EXPECT_EQ(write.stream.GetWriteResultCode(), c.code);
        EXPECT_EQ(write.stream.IsInterrupted(), c.status != 0);
        ReportPrcWriteError(write.stream);
        if (c.message == nullptr) {
            EXPECT_TRUE(ReportedErrors::Calls().empty());
        } else {
            ASSERT_EQ(ReportedErrors::Calls().size(), 1u);
            // The report comes with a null context, which Record stores as true.
            EXPECT_TRUE(ReportedErrors::Calls()[0].first);
            EXPECT_EQ(ReportedErrors::Calls()[0].second, c.message);
        }
    }
}

TEST(RkSerializationTest, NoMessageWithoutLogOrWhenCancelled) {
    ReportedErrors errors;
    {
        RkgArray<std::uint8_t> bytes;
        RkgMemoryOutputSink sink{bytes};
        RkgOutputBuffer out(&sink, 0, 0);
        RkSerialization stream;
        stream.SetOutput(&out);
        out.SetStatus(3);
        // The status is already a failure here, so silence comes from the missing writer data, and
        // in the second call from the writer data having no log.
        ReportPrcWriteError(stream);  // no writer data
        RkModelFileWriterDataPrc data;
        stream.SetWriterData(&data);
        ReportPrcWriteError(stream);  // no write log
        stream.SetOutput(nullptr);
    }
    EXPECT_TRUE(ReportedErrors::Calls().empty());

    LoggedWrite write;
    std::int32_t cancel = 1;
    // Starts from the current table, which still holds the recorder's slot. With the default table
    // a wrongly sent message would go elsewhere and the test would pass unnoticed.
    RkOutputFunctions table = GetOutputFunctions();
    table.context = &cancel;
    write.stream.SetPrintFunctions(&table);
    write.out.SetStatus(3);
    ReportPrcWriteError(write.stream);
    EXPECT_TRUE(ReportedErrors::Calls().empty());
    // A cancel is not a failure of the write.
    EXPECT_TRUE(write.stream.IsCancelRequested());
    // The code still comes from the buffer status: the cancel silences the message but does not
    // hide the failure.
    EXPECT_EQ(write.stream.GetWriteResultCode(), -2002);
}

TEST(RkSerializationTest, CancelFlagOfTheObserverInterrupts) {
    // SetPrintFunctions below installs a table that points at a local variable. The recorder's
    // destructor brings the defaults back, so that pointer does not outlive the test.
    ReportedErrors restoresTheTable;
    RkSerialization stream;
    EXPECT_FALSE(stream.IsInterrupted());
    std::int32_t cancel = 0;
    RkOutputFunctions table = DefaultOutputFunctions();
    table.context = &cancel;
    stream.SetPrintFunctions(&table);
    // The stream keeps the address of the caller's table, while the same call also makes it the
    // current table of the process.
    EXPECT_EQ(stream.Progress().observer, &table);
    EXPECT_EQ(GetOutputFunctions().context, &cancel);
    EXPECT_FALSE(stream.IsInterrupted());
    // The flag is read anew at each query, so setting it through the caller's own variable is
    // enough to interrupt a running write.
    cancel = 1;
    EXPECT_TRUE(stream.IsInterrupted());
    // Being interrupted and having failed are separate: a cancel alone leaves the result code at
    // 0.
    EXPECT_EQ(stream.GetWriteResultCode(), 0);
    // Without a context there is no flag to read, and the stream counts as not cancelled.
    table.context = nullptr;
    EXPECT_FALSE(stream.IsInterrupted());
}

TEST(RkSerializationTest, WriteSettingsPrintTheOptions) {
    struct Case {
        const char* name;
        std::uint8_t options;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const std::string tessellated = "Tessellation compressed, tolerance (mm)\t: 0.010000\n";
    // The option byte is a set of bits. 0x40 alone gives "No Brep" with an uncompressed
    // tessellation; adding 0x08 makes 0x48 and turns the second line into the compressed one with
    // its tolerance. With 0x04 alone no tessellation line appears at all, and 0x20 switches the
    // attribute line from 0 to 1.
    const Case cases[] = {
        {"no brep", 0x40, {"No Brep\n", "Tessellation uncompressed\n", "Save Attributes\t: 0\n"},
         {"Brep uncompressed\n"}},
        {"no brep, tessellation compressed", 0x48, {"No Brep\n", tessellated}, {}},
        {"brep compressed", 0x04, {"Brep compressed, tolerance (mm)\t: 0.100000\n"},
         {"Tessellation uncompressed\n", tessellated}},
        {"brep uncompressed, always tessellation", 0x18, {"Brep uncompressed\n", tessellated}, {}},
        {"save attributes", 0x20, {"Brep uncompressed\n", "Save Attributes\t: 1\n"}, {"Save Attributes\t: 0\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        palvex::test::PrintedText printed;
        LoggedWrite write;
        RkSerializationWriteContext context;
        context.FileInfo().SetOptions(c.options);
        write.stream.SetWriteContext(&context);
        LogPrcWriteSettings(write.stream, RkString(u"model"));
        const std::vector<std::string> lines = printed.TakeCalls();
        for (const std::string& line : c.present) {
            EXPECT_TRUE(Contains(lines, line)) << line;
        }
        for (const std::string& line : c.absent) {
            EXPECT_FALSE(Contains(lines, line)) << line;
        }
        // A search from position 0 that must match at 0 tests for a prefix, so this finds the Brep
        // line whichever form it has.
        const auto option = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("Brep", 0) == 0 || line.rfind("No Brep", 0) == 0;
        });
        const auto saved = std::find(lines.begin(), lines.end(), c.options & 0x20 ? "Save Attributes\t: 1\n"
                                                                                    : "Save Attributes\t: 0\n");
        // The Brep line has to come before the attribute line. If it is missing, the search gives
        // the end of the list and this check fails too.
        EXPECT_LT(option, saved);
    }

    palvex::test::PrintedText printed;
    // This stream has a context but no writer data, so there is no log to print for and the output
    // stays empty.
    RkSerialization bare;
    RkSerializationWriteContext context;
    bare.SetWriteContext(&context);
    LogPrcWriteSettings(bare, RkString(u"model"));
    EXPECT_EQ(printed.Take(), "");
}

TEST(RkSerializationTest, WriteStatisticsOnlyAfterAGoodWrite) {
    palvex::test::PrintedText printed;
    LoggedWrite write;
    write.data.WriteLog->AddTypeCount(0, 1, 1);
    // The log already holds a count, so the silence below comes from the failed status and not
    // from having nothing to print.
    write.out.SetStatus(2);
    LogPrcWriteStatistics(write.stream);
    EXPECT_EQ(printed.Take(), "");

    LoggedWrite good;
    good.data.WriteLog->AddTypeCount(0, 1, 1);
    LogPrcWriteStatistics(good.stream);
    EXPECT_NE(printed.Take(), "");
}

TEST(RkSerializationTest, SubFileSerializationTakesTheParentsBinding) {
    RkModelFileWriterDataPrc data;
    RkSerializationWriteContext root;
    RkSerializationWriteContext child(6150);
    RkSerialization parent;
    parent.SetWriterData(&data);
    // The values set on the parent differ from the defaults, such as 0.25 against 0.1, so a sub
    // stream that merely kept its defaults would fail.
    parent.XKSerialization().Tolerance = 0.25;
    parent.Progress().phase = 3;
    parent.Progress().total = 40;
    parent.CodingBlock().Seed = 77;
    ASSERT_EQ(parent.CodingBlock().SetKeyText(RkString(u"key")), 0);
    parent.SetWriteContext(&root);

    RkSerialization sub;
    sub.InitFromParent(parent, &child);
    // The context is the one thing passed in separately: the sub stream uses the child's, while
    // writer data, root context, tolerance, progress and coding block come from the parent.
    EXPECT_EQ(sub.GetWriteContext(), &child);
    EXPECT_EQ(sub.GetWriterData(), &data);
    EXPECT_EQ(sub.GetRootWriteContext(), parent.GetRootWriteContext());
    EXPECT_DOUBLE_EQ(sub.GetBrepCompressionTolerance(), 0.25);
    // This link must not be taken from the parent, or the inner serialization would write into the
    // parent's stream.
    EXPECT_EQ(sub.XKSerialization().GetBitStream(), &sub);
    EXPECT_EQ(sub.Progress().phase, 3);
    EXPECT_EQ(sub.Progress().total, 40u);
    EXPECT_EQ(sub.CodingBlock().Seed, 77u);
    EXPECT_STREQ(sub.GetOutputKeyText(), "key");

    // A copy starts fresh.
    const RkSerialization copy(sub);
    EXPECT_EQ(copy.GetWriteContext(), nullptr);
    EXPECT_EQ(copy.GetWriterData(), nullptr);
    EXPECT_DOUBLE_EQ(copy.GetBrepCompressionTolerance(), 0.1);
    // The copy's inner serialization points at the copy. A member by member copy would leave it
    // pointing at `sub`.
    EXPECT_EQ(copy.XKSerialization().GetBitStream(), &copy);
}
