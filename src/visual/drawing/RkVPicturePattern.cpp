/*
 * Repeats a line picture over an area, taking the picture either from constant tables or from the
 * caller. A built-in pattern goes through a table lookup that yields item counts, points and tile
 * size, then a builder that turns these into markup data, and finally a size check. A caller's
 * picture skips the building but passes the same check. Both creators clear the result first and
 * hand out a pattern only after every step has succeeded.
 */
#include "visual/drawing/RkVPicturePattern.h"

#include <iterator>

#include "base/util/RkNumericHelpers.h"
#include "base/RkTypeIds.h"
#include "markup/RkMarkupTessData.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

constexpr std::uint32_t kBadArgument = 20;
constexpr std::uint32_t kMissing = 200;
constexpr std::uint32_t kRefused = 0xFFFFFFFF;
constexpr std::uint32_t kStandardKinds = 9;
constexpr double kInch = 25.4;

// The built-in pictures: per kind its items' point counts (1 a point, 2 or
// more a polyline) and their x, y coordinates, items one after another.
constexpr std::uint32_t kKind7Counts[] = {2, 2, 2, 2, 2, 2, 2, 6, 2, 6, 2, 2, 2, 6, 7, 5, 2};
// The builder steps through the point table by these counts with no other bound, so they must add
// up to its rows: 10 + 10 + 6 + 6 + 5 + 5 + 2 + 2 = 46. The counts of kind 7 add up to 54 in the
// same way.
constexpr std::uint32_t kKind8Counts[] = {10, 10, 6, 6, 5, 5, 2, 2};
constexpr double kKind7Points[54][2] = {
    {1.4632, 12.2428}, {1.9712, 16.3780}, {3.6184, 8.3098}, {2.1055, 5.9536},
    {3.9406, 13.6912}, {5.1058, 11.1451}, {4.7220, 18.0693}, {7.4940, 17.6742},
    {6.5956, 22.2918}, {8.4258, 24.4109}, {9.1904, 3.3493}, {8.3961, 6.0343},
    {11.4722, 9.4647}, {8.7837, 10.2471}, {12.6947, 15.8884}, {11.4828, 16.6702},
    {10.6549, 15.4893}, {10.5838, 14.0488}, {12.0204, 13.9223}, {13.3035, 14.5810},
    {13.0854, 21.5872}, {13.4928, 18.8170}, {13.6366, 26.1945}, {13.4300, 24.7672},
    {14.8484, 24.5059}, {16.1878, 25.0406}, {15.7050, 26.3996}, {14.5721, 27.2922},
    {15.1931, 6.3472}, {17.5425, 7.8704}, {17.6753, 11.1000}, {17.6629, 13.9000},
    {20.1526, 16.9561}, {17.7898, 18.4585}, {21.6989, 23.4042}, {20.7538, 24.4935},
    {19.6289, 23.5909}, {19.1581, 22.2277}, {20.5022, 21.7049}, {21.9182, 21.9787},
    {22.2441, 5.3887}, {20.9772, 5.3593}, {20.8846, 4.0955}, {21.1952, 2.8669},
    {22.4479, 3.0578}, {23.5766, 3.6340}, {23.1117, 4.8129}, {22.6384, 10.2803},
    {22.1849, 8.6655}, {23.8288, 8.3328}, {25.1449, 9.3727}, {24.0104, 10.6081},
    {1.3708, 14.4545}, {4.0523, 15.2606},
};
// Row order matters, because items have no start index of their own. The first ten rows are one
// polyline from (25.4003, 27.7468) to (2.7252, 6.1587), and the next ten start at (6.1000,
// 8.9622).
constexpr double kKind8Points[46][2] = {
    {25.4003, 27.7468}, {23.4064, 27.0102}, {19.5252, 24.0587}, {17.1252, 21.1587},
    {14.7252, 19.0587}, {12.3252, 16.1587}, {9.9252, 14.0587}, {7.5252, 11.1587},
    {5.1252, 9.0587}, {2.7252, 6.1587}, {6.1000, 8.9622}, {7.0000, 9.0639},
    {7.9000, 7.9117}, {8.8000, 6.5648}, {9.7000, 6.2616}, {10.6000, 7.2809},
    {11.5000, 8.6855}, {12.4000, 9.1840}, {13.3000, 8.3182}, {14.2000, 6.8840},
    {9.2000, 13.7639}, {10.1000, 12.6117}, {11.0000, 11.2648}, {11.9000, 10.9616},
    {12.8000, 11.9809}, {13.7000, 13.3855}, {12.3000, 17.3117}, {13.2000, 15.9648},
    {14.1000, 15.6616}, {15.0000, 16.6809}, {15.9000, 18.0855}, {16.8000, 18.5840},
    {15.4000, 20.6648}, {16.3000, 20.3616}, {17.2000, 21.3809}, {18.1000, 22.7855},
    {19.0000, 23.2840}, {18.5000, 3.0616}, {19.4000, 4.0809}, {20.3000, 5.4855},
    {21.2000, 5.9840}, {22.1000, 5.1182}, {21.6000, 8.7809}, {22.5000, 10.1855},
    {5.7000, 14.8855}, {6.6000, 15.3840},
};

// Describes one built-in picture by pointing into the constant tables, so it owns nothing and can
// be returned by value.
struct StandardPicture {
    const std::uint32_t* counts;
    std::uint32_t itemCount;
    const double (*points)[2];
    Point2 size;
};

StandardPicture StandardPictureOf(std::uint32_t kind) {
    switch (kind) {
        case 7:
            return {kKind7Counts, std::size(kKind7Counts), kKind7Points, Point2(kInch, kInch)};
        case 8:
            return {kKind8Counts, std::size(kKind8Counts), kKind8Points, Point2(kInch, kInch)};
        // For a kind with no table, the zero count tells BuildStandardPicture that there is
        // nothing to build, and the negative size makes CheckSize refuse the pattern.
        default:
            return {nullptr, 0, nullptr, Point2(-1.0, -1.0)};
    }
}

}  // namespace

// The negative size makes a new pattern fail CheckSize until a real size is set.
RkVPicturePattern::RkVPicturePattern() noexcept : size(-1.0, -1.0) {}

RkVPicturePattern::RkVPicturePattern(const RkVPicturePattern& other)
    : RkPattern(other), kind(other.kind), size(other.size), picture(other.picture) {}

RkVPicturePattern::~RkVPicturePattern() = default;

RKG_DEFINE_KIND(RkVPicturePattern, kRkVPicturePatternType)

std::uint32_t RkVPicturePattern::GetPRCType() const { return 726; }

bool RkVPicturePattern::IsSame(const RkPattern& other) const {
    if (other.GetType() != GetType()) {
        return false;
    }
    const auto& pictured = static_cast<const RkVPicturePattern&>(other);
    if (pictured.kind != kind) {
        return false;
    }
    // Built-in pictures come from constant tables, so equal kinds are enough and the markup data
    // need not be read.
    if (kind != kGivenPicture) {
        return true;
    }
    // Both pictures are dereferenced next, so a missing one has to be caught here.
    if (picture.IsNull() || pictured.picture.IsNull()) {
        RaiseStrongAssert();
    }
    const RkgArray<float>& a = picture->Floats();
    const RkgArray<float>& b = pictured.picture->Floats();
    // Equal lengths are needed before the loop, which uses one index for both arrays.
    if (a.size != b.size) {
        return false;
    }
    for (std::uint32_t i = 0; i < a.size; ++i) {
        const double x = a.data[i];
        const double y = b.data[i];
        if (!AreDoublesEqual(x, y)) {
            return false;
        }
    }
    return true;
}

std::uint32_t RkVPicturePattern::SplitPRCBase(const RkUuid* fileStructureId, RkPattern** copy,
                                              RkPRCBaseWithFileStructure& record) const {
    RkVPicturePattern* bare = nullptr;
    if (copy != nullptr) {
        bare = new RkVPicturePattern();
        bare->kind = kind;
        bare->size = size;
        // The copy refers to the same markup data; only the reference is duplicated.
        bare->picture = picture;
    }
    return SplitInto(bare, fileStructureId, copy, record);
}

RKG_DEFINE_CLONE(RkVPicturePattern, RkPattern)

std::uint32_t RkVPicturePattern::CheckSize() const { return size.x > 0.0 && size.y > 0.0 ? 0 : kRefused; }

// Sets only the picture; kind and size are left to the caller, as CreateStandard does.
std::uint32_t RkVPicturePattern::BuildStandardPicture(std::uint32_t standardKind) {
    const StandardPicture standard = StandardPictureOf(standardKind);
    // Returns success with the picture as it was, which in a new pattern is null.
    if (standard.itemCount == 0) {
        return 0;
    }
    // The picture is assembled in a local pointer and assigned only when complete, so a failed
    // allocation leaves the pattern's own picture in place.
    RkgCountedPtr<RkMarkupTessData> built(new RkMarkupTessData());
    if (built.IsNull()) {
        return kMissing;
    }
    const double(*point)[2] = standard.points;
    for (std::uint32_t item = 0; item < standard.itemCount; ++item) {
        const std::uint32_t count = standard.counts[item];
        if (count == 1) {
            built->BeginPoints();
            built->AddPoint(Point3((*point)[0], (*point)[1], 0.0));
            built->EndPoints();
        } else if (count >= 2) {
            built->BeginPolyLine();
            for (std::uint32_t i = 0; i < count; ++i) {
                built->AddPolyLinePoint(Point3(point[i][0], point[i][1], 0.0));
            }
            built->EndPolyLine();
        }
        // Moves to the first row of the next item, whichever branch ran. In kind 8 the first two
        // items take 20 rows, so the third starts at (9.2000, 13.7639).
        point += count;
    }
    picture = built;
    return 0;
}

std::uint32_t RkVPicturePattern::CreateStandard(std::uint32_t standardKind, RkVPicturePattern*& out) {
    out = nullptr;
    // Kinds 0 to 6 pass this test although they have no table; they are turned down later by the
    // size check.
    if (standardKind >= kStandardKinds) {
        return kBadArgument;
    }
    // The counted pointer frees the pattern on each early return below.
    RkgCountedPtr<RkVPicturePattern> pattern(new RkVPicturePattern());
    if (pattern.IsNull()) {
        return kMissing;
    }
    if (const std::uint32_t status = pattern->BuildStandardPicture(standardKind); status != 0) {
        return status;
    }
    pattern->kind = standardKind;
    pattern->size = StandardPictureOf(standardKind).size;
    // Kind 3, for example, builds no picture and gets size (-1, -1), so it ends here with
    // 0xFFFFFFFF, while kinds 7 and 8 pass with 25.4 by 25.4.
    if (const std::uint32_t status = pattern->CheckSize(); status != 0) {
        return status;
    }
    // Detach gives up the local hold without deleting the pattern, which now belongs to the
    // caller.
    out = pattern.Detach();
    return 0;
}

std::uint32_t RkVPicturePattern::CreateFromPicture(const RkgCountedPtr<RkMarkupTessData>& given, const Point2& size,
                                                   RkVPicturePattern*& out) {
    out = nullptr;
    if (given.IsNull()) {
        return kMissing;
    }
    RkVPicturePattern* const pattern = new RkVPicturePattern();
    if (pattern == nullptr) {
        return kMissing;
    }
    pattern->kind = kGivenPicture;
    pattern->size = size;
    pattern->picture = given;
    // The check reads the pattern's own size, so it has to follow the assignments. A size of 10 by
    // 0 is refused, as both sides must be positive.
    if (pattern->CheckSize() != 0) {
        // Held by a plain pointer here, so it must be deleted by hand; the caller's picture lives
        // on through the caller's own reference.
        delete pattern;
        return kRefused;
    }
    out = pattern;
    return 0;
}
