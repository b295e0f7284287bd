#include "model/options/RkReadPdfParameters.h"

#include "model/logs/LogLines.h"
#include "model/options/ReaderParametersRules.h"

RkReadPdfParameters::RkReadPdfParameters(const RkReadPdfParameters& other)
    : RkReadParameters(other),
      Datum(other.Datum),
      SecondFlag(other.SecondFlag),
      ThirdFlag(other.ThirdFlag),
      OptionValue(other.OptionValue) {}

RkReadPdfParameters::~RkReadPdfParameters() = default;

std::uint32_t RkReadPdfParameters::GetReaderType() const { return 32; }

std::int32_t RkReadPdfParameters::CopyFrom(const RkReadParameters& source) {
    return palvex::detail::CopyReaderParameters(*this, source,
                                                [this](const RkReadPdfParameters& own) { Datum = own.Datum; });
}

void RkReadPdfParameters::PrintOptions() const {
    using namespace palvex::detail;
    PrintSpecificOptionsStart(*this);
    PrintLogLine(u"STEP:1121", u"Datum                         : %s\n", YesNoText(Datum));
    if (Datum) {
        PrintLogLine(u"STEP:1122", u"Display visible datum         : %s\n", YesNoText(DisplaySetting == 1));
    }
    PrintAssemblyReadOptions(false, true, false, true);
}

RkPDFInfoFastCheck::~RkPDFInfoFastCheck() = default;
