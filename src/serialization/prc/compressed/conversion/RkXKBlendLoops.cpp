#include "serialization/prc/compressed/conversion/RkXKBlendLoops.h"

std::int32_t UnwrapBlendFaceLoops(const double* /*tolerance*/, RkgCountedPtr<RkFace>* /*face*/,
                                  std::uint8_t& closed, double* /*interval*/) {
    closed = 0;
    return -1;
}
