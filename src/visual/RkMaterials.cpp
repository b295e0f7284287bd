/*
 * Gives the material table its out-of-line destructor, adding no cleanup.
 */
#include "visual/RkMaterials.h"

RkMaterials::~RkMaterials() = default;
