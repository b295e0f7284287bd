/*
 * Places a picture of the session table in a drawing by storing the table index and a size. Both
 * factories check the format, have RkPicture enter the data in the table, and only then build the
 * entity on the index they got back. Later reads go through GetPicture, which resolves the index
 * again on each call.
 */
#include "visual/drawing/RkDrwPicture.h"


#include "base/hooks/RkLoadTimeGlobal.h"
#include "base/util/RkNumericHelpers.h"
#include "base/RkTypeIds.h"
#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "visual/materials/RkPicture.h"
#include "visual/materials/RkPictures.h"

namespace {

constexpr std::uint32_t kBadArgument = 20;
constexpr std::uint32_t kMissing = 200;
constexpr std::uint32_t kRefused = 0xFFFFFFFF;
constexpr std::uint32_t kRgbFormat = 4;

// Constant-initialized, so no constructor runs at load time; GetPicture builds the picture when it
// first needs it.
constinit palvex::detail::LoadTimeGlobal<RkPicture> defaultPicture;

bool IsPixelFormat(std::uint32_t format) { return format >= 4 && format <= 7; }

}  // namespace

RkDrwPicture::~RkDrwPicture() = default;

RKG_DEFINE_KIND(RkDrwPicture, kRkDrwPictureType)

std::uint32_t RkDrwPicture::MakeEntity(std::uint32_t index, const Point2& size, RkDrwPicture*& out) {
    RkDrwPicture* const entity = new RkDrwPicture();
    if (entity == nullptr) {
        return kMissing;
    }
    entity->pictureIndex = index;
    entity->size = size;
    out = entity;
    return 0;
}

std::uint32_t RkDrwPicture::Create(std::uint32_t format, const RkgArray<std::uint8_t>& data, const Point2& size,
                                   RkDrwPicture*& out) {
    // Cleared before the first check, so a refused format or a failed picture leaves the caller
    // with null and not an old pointer.
    out = nullptr;
    if (IsPixelFormat(format)) {
        return kBadArgument;
    }
    std::uint32_t index = kNoPicture;
    if (const std::uint32_t status = RkPicture::Create(format, data, index); status != 0) {
        return status;
    }
    return MakeEntity(index, size, out);
}

std::uint32_t RkDrwPicture::CreateFromPixels(std::uint32_t format, const RkgArray<std::uint8_t>& pixels,
                                             std::uint32_t width, std::uint32_t height, const Point2& size,
                                             RkDrwPicture*& out) {
    out = nullptr;
    if (format != kRgbFormat) {
        return kBadArgument;
    }
    // Only a shortage is refused: 2 x 2 pixels need 12 bytes, and a longer array passes.
    if (std::uint64_t{width} * height * 3 > pixels.size) {
        return kRefused;
    }
    std::uint32_t index = kNoPicture;
    if (const std::uint32_t status = RkPicture::Create(format, pixels, width, height, index); status != 0) {
        return status;
    }
    return MakeEntity(index, size, out);
}

const RkPicture& RkDrwPicture::GetPicture() const {
    const RkPictures& pictures = palvex::detail::SessionPictures();
    // The default index kNoPicture is the largest 32-bit value, so it fails this test and leads to
    // the shared picture.
    if (pictureIndex < pictures.Count()) {
        return *pictures.Entries().data[pictureIndex];
    }
    return defaultPicture.GetOrBuild();
}

// The indices and the second points are not compared, so entities on different table entries can
// still be the same.
bool RkDrwPicture::IsSame(const RkDrwPicture& other) const {
    return AreDoublesEqual(size.x, other.size.x) && AreDoublesEqual(size.y, other.size.y) &&
           GetPicture().IsSame(other.GetPicture(), true);
}

std::uint32_t RkDrwPicture::ComputeBoundingBox(Box3& box, const RkMatrix* matrix) const {
    Box3InitEmpty(box);
    const Point3 corners[4] = {Point3(0, 0, 0), Point3(size.x, 0, 0), Point3(size.x, size.y, 0),
                               Point3(0, size.y, 0)};
    if (matrix == nullptr) {
        Box3Set(box, corners[0], corners[2]);
        return 0;
    }
    // A rotation can make any corner the extreme one, so two opposite corners are not enough. A 2
    // x 2 picture turned by 45 degrees about its origin has its diagonal upright, and only the
    // other two corners give the box its width.
    for (const Point3& corner : corners) {
        Box3AddPoint(box, TransformPointUnscaled(*matrix, corner), true);
    }
    return 0;
}
