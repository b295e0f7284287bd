#include "legacy/RkExtractParameters.h"

RkExtractParameters::~RkExtractParameters() = default;
