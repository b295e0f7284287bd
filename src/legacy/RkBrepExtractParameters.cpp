#include "legacy/RkBrepExtractParameters.h"

RkBrepExtractParameters::~RkBrepExtractParameters() = default;
