#include "legacy/extraction/RkCanonicFaceAxe.h"

RkCanonicFaceAxe::RkCanonicFaceAxe(std::uint32_t faceIndex, const double point[3], const double direction[3],
                                   const double xDirection[3], double length, double radius) noexcept
    : FaceIndex(faceIndex), Length(length), Radius(radius) {
    for (int i = 0; i < 3; ++i) {
        Point[i] = point[i];
        Direction[i] = direction[i];
        XDirection[i] = xDirection[i];
    }
}

RkCanonicFaceAxe::~RkCanonicFaceAxe() = default;
