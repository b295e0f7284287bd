#include "model/options/RkReadCv5Parameters.h"

#include "model/options/ReaderParametersRules.h"

RkReadCv5Parameters::~RkReadCv5Parameters() = default;

std::uint32_t RkReadCv5Parameters::GetReaderType() const { return 3; }

std::int32_t RkReadCv5Parameters::CopyFrom(const RkReadParameters& source) {
    return palvex::detail::CopyReaderParameters(*this, source, [this](const RkReadCv5Parameters& own) {
        OptionValue = own.OptionValue;
        OptionFlag = own.OptionFlag;
        OptionText = own.OptionText;
    });
}
