#include "tessellation/containers/RkTessDataTriangulated.h"

namespace {

// Any element at all: a sum of the sizes could wrap or turn negative.
bool SumAboveZero(std::uint32_t a, std::uint32_t b, std::uint32_t c) { return a != 0 || b != 0 || c != 0; }

}  // namespace

RkBaseTessDataTriangulated::~RkBaseTessDataTriangulated() = default;

bool RkBaseTessDataTriangulated::HasEntities() const { return false; }

bool RkBaseTessDataTriangulated::IsWithNormals() const { return false; }

bool RkBaseTessDataTriangulated::IsWithOneNormal() const { return false; }

// Members go in reverse of their declaration: fans, strips, triangles.
RkTessDataTriangulated::~RkTessDataTriangulated() = default;

bool RkTessDataTriangulated::HasEntities() const { return SumAboveZero(Triangles.size, Strips.size, Fans.size); }

bool RkTessDataTriangulated::IsWithNormals() const { return true; }

bool RkTessDataTriangulated::IsWithOneNormal() const { return false; }

RkTessDataTriangulatedNoNormal::~RkTessDataTriangulatedNoNormal() = default;

bool RkTessDataTriangulatedNoNormal::HasEntities() const {
    return SumAboveZero(Triangles.size, Strips.size, Fans.size);
}

bool RkTessDataTriangulatedNoNormal::IsWithNormals() const { return false; }

bool RkTessDataTriangulatedNoNormal::IsWithOneNormal() const { return true; }
