#include "markup/RkMarkupTextProperties.h"

RkMarkupTextProperties::~RkMarkupTextProperties() = default;
