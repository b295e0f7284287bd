#include "model/options/RkReadIdeasParameters.h"

#include "model/options/ReaderParametersRules.h"

RkReadIdeasParameters::~RkReadIdeasParameters() = default;

std::uint32_t RkReadIdeasParameters::GetReaderType() const { return 19; }

std::int32_t RkReadIdeasParameters::CopyFrom(const RkReadParameters& source) {
    return palvex::detail::CopyReaderParameters(*this, source, [this](const RkReadIdeasParameters& own) {
        Flag1 = own.Flag1;
        Flag2 = own.Flag2;
    });
}
