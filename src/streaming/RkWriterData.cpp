/*
 * Builds and copies the settings handed to a writer and answers the numeric type that tells one
 * writer's settings from another's. The general class carries the texts, numbers, callbacks and
 * log; the PRC class adds its own options, and the remaining classes change only the type they
 * answer. One hand-written assignment serves both the copy constructor and operator=.
 */
#include "streaming/RkWriterData.h"

RkWriterData::~RkWriterData() = default;

RkModelFileWriterData::RkModelFileWriterData() : OutputFunctions(DefaultOutputFunctions()) {}

// WriterNumber2, WriterText4 and WriteLog keep their declared defaults, so a caller that wants a
// log sets WriteLog afterwards.
RkModelFileWriterData::RkModelFileWriterData(const RkString& text1, const RkString& fileName, const RkString& text2,
                                             const RkString& text3, std::uint32_t number1)
    : FileName(fileName),
      WriterText2(text2),
      WriterText3(text3),
      WriterText1(text1),
      WriterNumber1(number1),
      OutputFunctions(DefaultOutputFunctions()) {}

RkModelFileWriterData::RkModelFileWriterData(const RkModelFileWriterData& other)
    : RkWriterData(other), OutputFunctions(other.OutputFunctions) {
    *this = other;
}

// RootValue stays as it is in the target. A field added to the class must be added here too, or
// both kinds of copy leave it out.
RkModelFileWriterData& RkModelFileWriterData::operator=(const RkModelFileWriterData& other) {
    if (this == &other) {
        return *this;
    }
    FileName = other.FileName;
    WriterText2 = other.WriterText2;
    WriterText3 = other.WriterText3;
    WriterText1 = other.WriterText1;
    WriterNumber1 = other.WriterNumber1;
    WriterNumber2 = other.WriterNumber2;
    WriterText4 = other.WriterText4;
    OutputFunctions = other.OutputFunctions;
    WriteLog = other.WriteLog;
    return *this;
}

RkModelFileWriterData::~RkModelFileWriterData() = default;

std::uint32_t RkModelFileWriterData::GetWriterType() const { return 0; }

RkModelFileWriterDataPrc::RkModelFileWriterDataPrc()
    : RkModelFileWriterData(RkString(u""), RkString(u""), RkString(u""), RkString(u""), 0) {}

// The write context is kept as a bare pointer that nothing here deletes, so it must outlive its
// use through this object.
RkModelFileWriterDataPrc::RkModelFileWriterDataPrc(const RkString& text1, const RkString& fileName,
                                                   const RkString& text2, const RkString& text3,
                                                   RkSerializationWriteContext* writeContext, std::uint32_t number1,
                                                   bool flag1, bool flag2)
    : RkModelFileWriterData(text1, fileName, text2, text3, number1),
      PrcFlag1(flag1),
      PrcFlag2(flag2),
      WriteContext(writeContext) {}

RkModelFileWriterDataPrc::~RkModelFileWriterDataPrc() = default;

std::uint32_t RkModelFileWriterDataPrc::GetWriterType() const { return 24; }

std::uint32_t RkModelFileWriterDataIgs::GetWriterType() const { return 9; }
std::uint32_t RkModelFileWriterDataStep::GetWriterType() const { return 18; }
std::uint32_t RkModelFileWriterDataU3d::GetWriterType() const { return 33; }
std::uint32_t RkModelFileWriterDataWrl::GetWriterType() const { return 13; }
std::uint32_t RkModelFileWriterDataXt::GetWriterType() const { return 6; }
