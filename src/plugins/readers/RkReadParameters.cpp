#include "plugins/readers/RkReadParameters.h"

RkReadParameters::~RkReadParameters() = default;

std::uint32_t RkReadParameters::GetReaderType() const { return 0; }
