#include "model/options/RkReadDxfParameters.h"

#include "model/logs/LogLines.h"
#include "model/options/ReaderParametersRules.h"

RkReadDxfParameters::~RkReadDxfParameters() = default;

std::uint32_t RkReadDxfParameters::GetReaderType() const { return 14; }

std::int32_t RkReadDxfParameters::CopyFrom(const RkReadParameters& source) {
    return palvex::detail::CopyReaderParameters(*this, source, [this](const RkReadDxfParameters& own) {
        FirstNames = own.FirstNames;
        Flag = own.Flag;
        SecondNames = own.SecondNames;
    });
}

void RkReadDxfParameters::PrintOptions() const {}

RkReadIfcParameters::~RkReadIfcParameters() = default;

std::uint32_t RkReadIfcParameters::GetReaderType() const { return 34; }

std::int32_t RkReadIfcParameters::CopyFrom(const RkReadParameters& source) {
    return palvex::detail::CopyReaderParameters(*this, source, [](const RkReadIfcParameters&) {});
}

void RkReadIfcParameters::PrintOptions() const { PrintStandardReadOptions(true, false, false, false, false); }

RkReadJtParameters::~RkReadJtParameters() = default;

std::uint32_t RkReadJtParameters::GetReaderType() const { return 20; }

std::int32_t RkReadJtParameters::CopyFrom(const RkReadParameters& source) {
    return palvex::detail::CopyReaderParameters(*this, source, [this](const RkReadJtParameters& own) {
        DetailLevel = own.DetailLevel;
        Flag = own.Flag;
        Factor = own.Factor;
    });
}

void RkReadJtParameters::PrintOptions() const {
    PrintStandardReadOptions(true, false, false, false, false);
    palvex::detail::PrintDetailLevelLine(DetailLevel, {u"RJT:14", u"RJT:15", u"RJT:16"}, u"RJT:17");
}
