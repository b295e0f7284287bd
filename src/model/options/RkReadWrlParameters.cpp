#include "model/options/RkReadWrlParameters.h"

#include "model/options/ReaderParametersRules.h"

RkReadWrlParameters::~RkReadWrlParameters() = default;

std::uint32_t RkReadWrlParameters::GetReaderType() const { return 13; }

std::int32_t RkReadWrlParameters::CopyFrom(const RkReadParameters& source) {
    return palvex::detail::CopyReaderParameters(*this, source, [this](const RkReadWrlParameters& own) {
        DetailLevel = own.DetailLevel;
        Number1 = own.Number1;
        Flag1 = own.Flag1;
    });
}

void RkReadWrlParameters::PrintOptions() const {
    PrintStandardReadOptions(false, false, false, false, false);
    palvex::detail::PrintDetailLevelLine(DetailLevel, {u"RWRL:140", u"RWRL:141", u"RWRL:142"}, u"RWRL:143");
}

RkReadSTLParameters::~RkReadSTLParameters() = default;

std::uint32_t RkReadSTLParameters::GetReaderType() const { return 12; }
