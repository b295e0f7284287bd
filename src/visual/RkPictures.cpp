/*
 * Gives the picture table its out-of-line destructor, adding no cleanup.
 */
#include "visual/RkPictures.h"

RkPictures::~RkPictures() = default;
