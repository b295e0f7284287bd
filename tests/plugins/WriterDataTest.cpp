/*
 * The tests check how writer data is copied, what its PRC form starts with, which type number each
 * class reports and what the write log prints. Copies share texts and the log by reference, which
 * the tests prove with equal text pointers and with the log's reference count, while RootValue
 * stays with each object. The log tests capture the printed calls and drain them after each step,
 * so every comparison sees only the output since the last one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/logs/RkWriteLogManager.h"
#include "streaming/RkWriterData.h"
#include "support/PrintedText.h"

namespace {

using Strings = std::vector<std::string>;

bool SameCallbacks(const RkOutputFunctions& a, const RkOutputFunctions& b) {
    return a.print == b.print && a.reportError == b.reportError && a.reportWarning == b.reportWarning &&
           a.context == b.context;
}

}  // namespace

TEST(WriterData, CopiesShareTextsAndLogButNotTheRootValue) {
    RkModelFileWriterData source(RkString("t1"), RkString("out.x"), RkString("t2"), RkString("t3"), 5);
    // Set so that the difference shows: the copy starts at 0, and the assigned object below keeps
    // its own 9.
    source.RootValue = 77;
    source.WriterNumber2 = 3;
    // The raw pointer is kept only for the checks. The counted WriteLog members own the log, so
    // nothing deletes it here.
    RkWriteLogManager* const log = new RkWriteLogManager();
    source.WriteLog = log;
    source.OutputFunctions.print = nullptr;
    {
        RkModelFileWriterData copy(source);
        EXPECT_EQ(copy.RootValue, 0u);
        // GetText returns a pointer, so this checks that both objects use the same buffer and not
        // just the same letters.
        EXPECT_EQ(copy.FileName.GetText(), source.FileName.GetText());
        EXPECT_EQ(copy.WriterText1.GetText(), source.WriterText1.GetText());
        EXPECT_EQ(copy.WriterNumber1, 5u);
        EXPECT_EQ(copy.WriterNumber2, 3u);
        EXPECT_EQ(copy.OutputFunctions.print, nullptr);
        EXPECT_EQ(copy.WriteLog.GetPointer(), log);
        EXPECT_EQ(log->GetReferenceCount(), 2u);

        RkModelFileWriterData assigned;
        assigned.RootValue = 9;
        assigned = source;
        EXPECT_EQ(assigned.RootValue, 9u);
        EXPECT_EQ(assigned.WriterText3.GetText(), source.WriterText3.GetText());
        // The three holders are now the source, the copy and the assigned object.
        EXPECT_EQ(log->GetReferenceCount(), 3u);
        // Assigns the object to itself through a second reference. If assignment let go of its own
        // log or texts before taking them again, the count or the text pointer would change.
        const auto& self = assigned;
        assigned = self;
        EXPECT_EQ(log->GetReferenceCount(), 3u);
        EXPECT_EQ(assigned.WriterText2.GetText(), source.WriterText2.GetText());
    }
    // Both inner objects are gone and have returned their references, which leaves the source's.
    EXPECT_EQ(log->GetReferenceCount(), 1u);
}

TEST(WriterData, ThePrcWriterDataStartsAtItsDefaultsFromBothConstructors) {
    int context = 0;
    const RkModelFileWriterDataPrc made;
    // The address of a plain int stands in for a context. It is only stored and compared, so it
    // must never be used as a real one.
    const RkModelFileWriterDataPrc given(RkString("t1"), RkString("f.prc"), RkString("t2"), RkString("t3"),
                                         reinterpret_cast<RkSerializationWriteContext*>(&context), 4, true, false);
    // Both constructors must agree on every field that their arguments don't cover.
    for (const RkModelFileWriterDataPrc* data : {&made, &given}) {
        EXPECT_EQ(data->AttributeSource, nullptr);
        EXPECT_EQ(data->ApplicationUuid, (std::array<std::uint8_t, 16>{}));
        EXPECT_EQ(data->PrcDouble1, 1.0);
        EXPECT_EQ(data->PrcDouble2, 1.0);
        EXPECT_EQ(data->PrcDouble3, 0.1);
        // An unset text has a null pointer, whereas the default FileName below is a real empty
        // string. Only the latter can be turned into a u16string, which needs a pointer that is
        // not null.
        EXPECT_EQ(data->PrcText.GetText(), nullptr);
        EXPECT_EQ(data->ModelText.GetText(), nullptr);
        EXPECT_EQ(data->WriterText4.GetText(), nullptr);
        EXPECT_EQ(data->WriteLog.GetPointer(), nullptr);
        EXPECT_EQ(data->WriterNumber2, 0u);
        EXPECT_TRUE(SameCallbacks(data->OutputFunctions, DefaultOutputFunctions()));
    }
    EXPECT_EQ(std::u16string(made.FileName.GetText()), u"");
    EXPECT_FALSE(made.PrcFlag1);
    EXPECT_EQ(made.WriteContext, nullptr);
    EXPECT_EQ(std::u16string(given.FileName.GetText()), u"f.prc");
    EXPECT_EQ(std::u16string(given.WriterText1.GetText()), u"t1");
    EXPECT_EQ(given.WriterNumber1, 4u);
    EXPECT_TRUE(given.PrcFlag1);
    EXPECT_FALSE(given.PrcFlag2);
    EXPECT_EQ(given.WriteContext, reinterpret_cast<RkSerializationWriteContext*>(&context));
}

TEST(WriterData, EachClassAnswersItsWriterType) {
    // The objects are deleted through the base class, which therefore needs a virtual destructor.
    std::vector<std::unique_ptr<RkWriterData>> data;
    data.emplace_back(new RkModelFileWriterData());
    data.emplace_back(new RkModelFileWriterDataIgs());
    data.emplace_back(new RkModelFileWriterDataPrc());
    data.emplace_back(new RkModelFileWriterDataStep());
    data.emplace_back(new RkModelFileWriterDataU3d());
    data.emplace_back(new RkModelFileWriterDataWrl());
    data.emplace_back(new RkModelFileWriterDataXt());
    std::vector<std::uint32_t> types;
    for (const auto& item : data) {
        types.push_back(item->GetWriterType());
    }
    // The plain writer data answers 0. The other numbers are the same as the type numbers of the
    // matching readers, such as 24 for PRC and 18 for STEP.
    EXPECT_EQ(types, (std::vector<std::uint32_t>{0, 9, 24, 18, 33, 13, 6}));
}

TEST(WriteLog, PrintsItsPages) {
    RkWriteLogManager log;
    palvex::test::PrintedText printed;
    log.PrintWriterHeader(RkString("PRC"), RkString("m"), RkString("f"));
    EXPECT_EQ(printed.TakeCalls(),
              (Strings{"\n", "PRC file writer\n", "Exporting model : m\n", "In file         : f\n", "\n"}));
    // Silent suppresses the statistics and the format options entirely, but the headings of the
    // options and of the writing phase are still printed.
    log.Silent = 1;
    log.PrintWriterOptions();
    EXPECT_EQ(printed.TakeCalls(),
              (Strings{"\n", "---------- Writer options    --------------------------------------\n", "\n"}));
    log.PrintWriterStatistics();
    log.PrintFormatOptions();
    EXPECT_TRUE(printed.TakeCalls().empty());
    log.PrintWritingPhase();
    EXPECT_EQ(printed.TakeCalls(),
              (Strings{"\n", "---------- Writing phase     --------------------------------------\n", "\n"}));
    log.Silent = 0;
    // One count is added, and the statistics then print eight lines. The size is asserted before
    // the first of them is read.
    log.AddCount(6, 0, 1);
    log.PrintWriterStatistics();
    const Strings lines = printed.TakeCalls();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Standard:\n");
}
