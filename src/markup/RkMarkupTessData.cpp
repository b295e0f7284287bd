/*
 * Builds and copies a markup's tessellation, kept as a list of 32-bit codes beside a list of float
 * coordinates. Each Begin for a primitive appends its code and zeroes a float counter, the Add
 * calls append coordinates and raise the counter, and the End appends the count to the codes. One
 * counter serves all primitives, so each must be ended before the next begins. BeginFont writes
 * its words complete and leaves the counter alone.
 */
#include "markup/RkMarkupTessData.h"
#include "markup/tessellation/MarkupTessWalk.h"

#include <new>

#include "base/RkTypeIds.h"
#include "fontmgr/RkFontKey.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

constexpr std::uint32_t kPolyLineCode = 0x00000000;
constexpr std::uint32_t kPointsCode = 0x05E00000;
constexpr std::uint32_t kTrianglesCode = 0x04400000;
constexpr std::uint32_t kQuadsCode = 0x04600000;
constexpr std::uint32_t kPolygonCode = 0x06000000;
constexpr std::uint32_t kFontCode = 0x05A00002;
constexpr std::uint32_t kAllocationFailed = 200;

}  // namespace

RkMarkupTessData::RkMarkupTessData(const RkMarkupTessData& other)
    : RkBaseTessData(),
      codes(other.codes),
      texts(other.texts),
      label(other.label),
      behaviour(other.behaviour),
      anchor(other.anchor),
      anchorFlag(other.anchorFlag),
      secondAnchor(other.secondAnchor),
      pendingFloatCount(other.pendingFloatCount),
      openBlockMask(other.openBlockMask),
      preparedCodeCount(other.preparedCodeCount) {
    // The base is built empty above, so the coordinates are copied here; without them the counts
    // in the codes would refer to floats that are not there.
    Coordinates() = other.Coordinates();
    for (int i = 0; i < 8; ++i) {
        openBlocks[i] = other.openBlocks[i];
    }
}

RkMarkupTessData& RkMarkupTessData::operator=(const RkMarkupTessData& other) {
    // Without this test, Clear would empty the source before anything was copied from it.
    if (&other == this) {
        return *this;
    }
    Clear();
    Coordinates() = other.Coordinates();
    codes = other.codes;
    texts = other.texts;
    label = other.label;
    behaviour = other.behaviour;
    anchor = other.anchor;
    anchorFlag = other.anchorFlag;
    secondAnchor = other.secondAnchor;
    pendingFloatCount = other.pendingFloatCount;
    for (int i = 0; i < 8; ++i) {
        openBlocks[i] = other.openBlocks[i];
    }
    // Must come after Clear, which zeroes the mask.
    openBlockMask = other.openBlockMask;
    preparedCodeCount = other.preparedCodeCount;
    return *this;
}

RkMarkupTessData::~RkMarkupTessData() = default;

RKG_DEFINE_KIND(RkMarkupTessData, kRkMarkupTessDataType)

std::uint32_t RkMarkupTessData::Clone(RkMarkupTessData*& out) const {
    out = nullptr;
    // The class operator answers null for a block it cannot get; the arrays
    // raise when theirs fail, and the new-expression then frees the object.
    try {
        // Only the two failures caught below become a status; any other exception passes on to the
        // caller.
        out = new RkMarkupTessData(*this);
    } catch (const std::bad_alloc&) {
        out = nullptr;
    } catch (const RkStrongAssertFailed&) {
        out = nullptr;
    }
    return out != nullptr ? 0 : kAllocationFailed;
}

// Dropping the sizes leaves the arrays their storage for refilling. Label, behaviour and both
// anchors keep their values.
void RkMarkupTessData::Clear() {
    Coordinates().size = 0;
    codes.size = 0;
    // The strings let go of their text; the slots stay for the next texts.
    for (std::uint32_t i = 0; i < texts.size; ++i) {
        texts.data[i] = RkString();
    }
    texts.size = 0;
    openBlockMask = 0;
}

bool RkMarkupTessData::IsBlockOpen(std::uint32_t slot) const noexcept {
    // The range test comes first because shifting by 32 or more is undefined. A mask of 5 means
    // slots 0 and 2 are open; slots from 4 up answer false.
    return slot < 4 && (openBlockMask & (1u << slot)) != 0;
}

void RkMarkupTessData::OpenPrimitive(std::uint32_t code) {
    codes.Append(code);
    pendingFloatCount = 0;
}

// The count is in floats, not points: a polyline of three points closes with 9, an empty one with
// 0.
void RkMarkupTessData::ClosePrimitive() {
    codes.Append(pendingFloatCount);
    pendingFloatCount = 0;
}

void RkMarkupTessData::AppendFloats(const float* values, std::uint32_t count) {
    RkgArray<float>& floats = Coordinates();
    // Written as a subtraction because size + count could itself wrap around and slip past the
    // test.
    if (count > 0xFFFFFFFFu - floats.size) {
        RaiseStrongAssert();
    }
    // One growth to the new size, then the writes.
    palvex::detail::ReserveMore(floats, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Writes past the current size into the reserved room; the size is raised only after the
        // loop.
        floats.data[floats.size + i] = values[i];
    }
    floats.size += count;
    pendingFloatCount += count;
}

// Returns the index of the point's first float, not a point number: with two points already
// stored, the next one returns 6.
std::uint32_t RkMarkupTessData::AppendPoint(float x, float y, float z) {
    const std::uint32_t first = Coordinates().size;
    const float values[3] = {x, y, z};
    AppendFloats(values, 3);
    return first;
}

std::uint32_t RkMarkupTessData::AppendPoint(const Point3& point) {
    return AppendPoint(static_cast<float>(point.x), static_cast<float>(point.y), static_cast<float>(point.z));
}

void RkMarkupTessData::BeginPoints() { OpenPrimitive(kPointsCode); }
void RkMarkupTessData::AddPoint(const Point3& point) { AppendPoint(point); }
void RkMarkupTessData::EndPoints() { ClosePrimitive(); }

void RkMarkupTessData::BeginPolyLine() { OpenPrimitive(kPolyLineCode); }
void RkMarkupTessData::AddPolyLinePoint(const Point3& point) { AppendPoint(point); }
std::uint32_t RkMarkupTessData::AddPolyLinePoint(float x, float y, float z) { return AppendPoint(x, y, z); }
void RkMarkupTessData::EndPolyLine() { ClosePrimitive(); }

void RkMarkupTessData::BeginTriangles() { OpenPrimitive(kTrianglesCode); }
void RkMarkupTessData::AddTriangle(const Point3& a, const Point3& b, const Point3& c) {
    const float values[9] = {static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z),
                             static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.z),
                             static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)};
    // One append for all nine floats, so the array grows at most once per triangle.
    AppendFloats(values, 9);
}
void RkMarkupTessData::EndTriangles() { ClosePrimitive(); }

void RkMarkupTessData::BeginQuads() { OpenPrimitive(kQuadsCode); }
void RkMarkupTessData::AddQuad(const Point3& a, const Point3& b, const Point3& c, const Point3& d) {
    const Point3* const corners[4] = {&a, &b, &c, &d};
    float values[12];
    for (int i = 0; i < 4; ++i) {
        // Corners keep the order given; the third one, c, fills values 6 to 8.
        values[3 * i] = static_cast<float>(corners[i]->x);
        values[3 * i + 1] = static_cast<float>(corners[i]->y);
        values[3 * i + 2] = static_cast<float>(corners[i]->z);
    }
    AppendFloats(values, 12);
}
void RkMarkupTessData::EndQuads() { ClosePrimitive(); }

void RkMarkupTessData::BeginPolygon() { OpenPrimitive(kPolygonCode); }
void RkMarkupTessData::AddPolygonPoint(const Point3& point) { AppendPoint(point); }
void RkMarkupTessData::EndPolygon() { ClosePrimitive(); }

void RkMarkupTessData::BeginFont(const RkFontKey& key) {
    codes.Append(kFontCode);
    // This 0 sits where the other primitives carry their float count, as a font appends no
    // coordinates.
    codes.Append(0);
    codes.Append(static_cast<std::uint32_t>(key.FontFamilyIndex()));
    // The attribute byte sign-extended into bits 0-11.
    const auto attributes = static_cast<std::uint32_t>(static_cast<std::int32_t>(
                                static_cast<signed char>(key.GetAttributes()))) &
                            0xFFFu;
    // The style takes bits 24-31, the size bits 12-23 and the attributes the rest: style 1, size 2
    // and attributes 3 give 0x01002003. The masks keep an oversized index from spilling into its
    // neighbour, at the price of its high bits; a size of 4096 would be stored as 0.
    codes.Append((static_cast<std::uint32_t>(key.FontStyleIndex()) & 0xFFu) << 24 |
                 (static_cast<std::uint32_t>(key.FontSizeIndex()) << 12 & 0xFFF000u) | attributes);
}
