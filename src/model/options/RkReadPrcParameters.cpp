#include "model/options/RkReadPrcParameters.h"

namespace {

constexpr std::uint32_t kPrcReaderType = 24;

}  // namespace

RkReadPrcParameters::~RkReadPrcParameters() = default;

std::uint32_t RkReadPrcParameters::GetReaderType() const { return kPrcReaderType; }

std::int32_t RkReadPrcParameters::CopyFrom(const RkReadParameters& source) {
    RkReadParameters::CopyFrom(source);
    // A module's own class may answer 24 too: only a PRC set has the flags.
    const auto* const prc = dynamic_cast<const RkReadPrcParameters*>(&source);
    if (prc != nullptr && prc != this && source.GetReaderType() == kPrcReaderType) {
        Flag1 = prc->Flag1;
        Flag2 = prc->Flag2;
        InflatedByteBudget = prc->InflatedByteBudget;
        SectionInflatedByteBudget = prc->SectionInflatedByteBudget;
    }
    return 0;
}
