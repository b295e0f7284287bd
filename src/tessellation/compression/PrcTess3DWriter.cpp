#include "tessellation/compression/PrcTess3DWriter.h"

#include <bit>
#include <cmath>
#include <exception>

#include "base/util/RkXKTolerances.h"
#include "tessellation/TessellationFaultHooks.h"
#include "base/util/ReservedPush.h"
#include "tessellation/compression/PrcMeshAnalysis.h"
#include "tessellation/prc/Rk3DTessData.h"

namespace {

palvex::detail::PreparationProbe preparationProbe = nullptr;

constexpr double kSmallestFactor = 1e-12;

enum class Attempt { kDone, kFailed };

// Whether the mesh still spans the box it was decoded with on a grid of its
// own: then that grid codes each of its points to the point itself.
bool OnReadGrid(const Rk3DTessData& tess, const PrcMeshAnalysis& analysis) {
    const double t = tess.readGridTolerance;
    if (!(t > 0) || !std::isfinite(t)) {
        return false;
    }
    const float* box = tess.readGridBox;
    return analysis.boxMin.x == box[0] && analysis.boxMin.y == box[1] && analysis.boxMin.z == box[2] &&
           analysis.boxMax.x == box[3] && analysis.boxMax.y == box[4] && analysis.boxMax.z == box[5];
}

// One attempt at the tolerance `override` gives, or on the grid the mesh was
// read on when `readGridAllowed` and it still holds (onReadGrid set), or at
// the base.
Attempt PrepareAttempt(XKRk3DTessDataWriter& writer, const CompressedTessParameters& parameters,
                       const double* override, bool readGridAllowed, double& base, double& used, bool& onReadGrid) {
    const double a = writer.unitFactor;
    const double b = writer.scaleFactor;
    SetNormalQuantisationBits(10);
    PrcMeshAnalysis analysis;
    if (parameters.recalculateNormals != 0 && parameters.creaseAngle != nullptr) {
        analysis.creaseAngle = static_cast<float>(*parameters.creaseAngle);
    }
    static const RkgArray<std::uint32_t> noRemap;
    const Rk3DTessData& tess = *writer.tessData;
    if (analysis.Extract(tess, writer.lineStyleRemap != nullptr ? *writer.lineStyleRemap : noRemap) != 0) {
        return Attempt::kFailed;
    }
    // The stream marks a face textured or not: one layer is all it can say.
    for (std::uint32_t f = 0; f < analysis.textureSetCounts.size; ++f) {
        if (analysis.textureSetCounts.data[f] > 1) {
            return Attempt::kFailed;
        }
    }
    const std::uint8_t flags = tess.GetFlags();
    writer.flagsBit1 = (flags & 2u) != 0 ? 1 : 0;
    writer.hasFaces = (flags & 1u) != 0 ? 1 : 0;
    if (writer.hasFaces == 0 && analysis.GrowRegions(10.0) != 0) {
        return Attempt::kFailed;
    }
    if (!(a >= kSmallestFactor) || !(b >= kSmallestFactor)) {
        return Attempt::kFailed;
    }
    double t = 0.01 / (a * b);
    const PrcPt diagonal = analysis.boxMax - analysis.boxMin;
    const auto d = static_cast<float>(std::sqrt(PrcPt::Dot(diagonal, diagonal)));
    if (static_cast<float>(t) >= d / 1000.0f) {
        t = d / 1000.0f;
    }
    base = t;
    writer.centre = (analysis.boxMin + analysis.boxMax) / 2;
    // A grid chosen afresh from the decoded box would differ from the read
    // one by the quantisation's own error and move the points at each save.
    const bool readGrid = override == nullptr && readGridAllowed && OnReadGrid(tess, analysis);
    onReadGrid = readGrid;
    if (override != nullptr) {
        t = *override;
    } else if (readGrid) {
        t = tess.readGridTolerance;
        writer.centre = PrcPt(tess.readGridOrigin[0], tess.readGridOrigin[1], tess.readGridOrigin[2]);
    }
    used = t;
    SetXKToleranceState(t);
    if (preparationProbe != nullptr) {
        preparationProbe(writer.attempts, t);
    }
    ++writer.attempts;
    writer.degenerateTriangles = analysis.degenerateTriangles;
    // Every triangle of three points is written, short edges included: the
    // walk keeps the ends of each edge apart on the grid, so nothing needs
    // collapsing and no finer grid is ever needed.
    RkgArray<PrcPt> residuals;
    if (analysis.EncodeTraversal(parameters.recalculateNormals, &t, writer.centre, residuals, writer.reuseFlags,
                                 writer.reusedPointIndices, writer.triangleCodes, writer.faceIndices,
                                 writer.normalBits, writer.normalAngleCodes, writer.triangleNormalBits,
                                 writer.cornerColours, writer.triangleStyles, writer.textureCoordinates) != 0) {
        return Attempt::kFailed;
    }
    writer.faceNormalBits = analysis.flat;
    if (SplitPointResiduals(residuals, writer.pointWidths, writer.pointValues) != 0) {
        return Attempt::kFailed;
    }
    writer.faceStyleFlags = analysis.severalStyles;
    writer.faceColourFlags = analysis.hasColours;
    writer.faceTextureFlags = analysis.textureSetCounts;
    writer.hasFaceBehaviours = analysis.anyBehaviour;
    writer.faceBehaviours = analysis.behaviours;
    writer.creaseAngle = parameters.creaseAngle != nullptr ? *parameters.creaseAngle : -1.0;
    writer.normalFlags = 0;
    writer.tolerance = t;
    return Attempt::kDone;
}

}  // namespace

namespace palvex::detail {
void SetCompressedTessPreparationProbe(PreparationProbe probe) noexcept { preparationProbe = probe; }
}  // namespace palvex::detail

XKRk3DTessDataWriter::XKRk3DTessDataWriter(RkXKSerialization* xk, Rk3DTessData* tessellation)
    : tessData(tessellation), xkSerialization(xk) {}

XKRk3DTessDataWriter::~XKRk3DTessDataWriter() { ResetCodedDoubleArray(textureCoordinates); }

namespace {

// 2^(w-2) >= m first holds at w - 2 = the bit width of m - 1 (0 for m 0),
// the highest bit of 2m - 1 (of 1 for m 0), which is never 0: one bit scan
// without a test for zero.
[[gnu::always_inline]] inline std::uint32_t WidthOfMagnitude(std::uint64_t magnitude) {
    const std::uint64_t odd = magnitude == 0 ? 1 : 2 * magnitude - 1;
    return 2u + (63u ^ static_cast<std::uint32_t>(__builtin_clzll(odd)));
}

[[gnu::always_inline]] inline std::uint32_t WidthOf32(std::uint32_t v) {
    // The magnitude of v read as signed, 2^31 for its lowest value.
    const std::uint32_t sign = 0u - (v >> 31);
    return WidthOfMagnitude((v ^ sign) - sign);
}

}  // namespace

std::uint32_t ResidualWidth(std::int64_t v) {
    return WidthOfMagnitude(v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v));
}

std::int32_t SplitPointResiduals(const RkgArray<PrcPt>& points, RkgArray<char>& widths,
                                 RkgArray<std::uint32_t>& values) {
    const double* tolerance = GetXKTolerance();
    if (tolerance == nullptr || !(*tolerance > 0)) {
        return -1;
    }
    const double step = *tolerance;
    widths.size = 0;
    values.size = 0;
    // Three entries a point must fit a count.
    if (points.size > 0xFFFFFFFFu / 3) {
        return -1;
    }
    widths.Reserve(3 * points.size);
    values.Reserve(3 * points.size);
    // Written through local cursors into the room reserved: a char store
    // may alias anything, so stores through the arrays would reload them.
    char* width = widths.data;
    std::uint32_t* value = values.data;
    std::uint32_t written = 0;
    std::int32_t status = 0;
    const PrcPt* point = points.data;
    const std::uint32_t count = points.size;
    for (std::uint32_t i = 0; i < count && status == 0; ++i) {
        const PrcPt& p = point[i];
        for (const double c : {p.x, p.y, p.z}) {
            // A field of 32 bits or more holds a multiple past 2^29, the
            // floor of a rounded ratio of 2^29 + 1 or more: one test refuses
            // it, a ratio past 2^30 and NaN alike.
            const double rounded = std::fabs(c) / step + 0.5;
            if (!(rounded < double{(1u << 29) + 1})) {
                status = -1;
                break;
            }
            // rounded is positive: truncation is the floor.
            const auto q = static_cast<std::uint32_t>(rounded);
            const std::uint32_t w = WidthOfMagnitude(q);
            width[written] = static_cast<char>(w);
            value[written] = c < 0 ? 0u - q : q;
            ++written;
        }
    }
    widths.size = written;
    values.size = written;
    return status;
}

std::int32_t DeltaCodeWidths(RkgArray<std::uint32_t>& values, RkgArray<char>& widths) {
    widths.size = 0;
    if (values.size == 0) {
        return 0;
    }
    // One pass: each value becomes its difference in place beside its width
    // change. A width past 32 sums the differences back, so the values are
    // left as they were.
    widths.Reserve(values.size);
    char* change = widths.data;
    std::uint32_t* v = values.data;
    const std::uint32_t count = values.size;
    std::uint32_t previous = 0;
    std::uint32_t previousWidth = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t value = v[i];
        const std::uint32_t delta = value - previous;
        const std::uint32_t w = WidthOf32(delta);
        if (w > 32) {
            for (std::uint32_t j = 1; j < i; ++j) {
                v[j] += v[j - 1];
            }
            return -1;
        }
        v[i] = delta;
        previous = value;
        change[i] = static_cast<char>(static_cast<std::int32_t>(w) - static_cast<std::int32_t>(previousWidth));
        previousWidth = w;
    }
    widths.size = count;
    return 0;
}

void ResetTess3DWriter(XKRk3DTessDataWriter& writer) {
    writer.pointWidths.size = 0;
    writer.pointValues.size = 0;
    writer.triangleCodes.size = 0;
    writer.faceIndices.size = 0;
    writer.reuseFlags.size = 0;
    writer.reusedPointIndices.size = 0;
    writer.normalBits.bytes.size = 0;
    writer.normalBits.bitPos = 0;
    writer.normalBits.byteIndex = 0;
    writer.normalBits.lastBits = 0;
    writer.normalBits.current = nullptr;
    writer.normalAngleCodes.size = 0;
    writer.triangleNormalBits.size = 0;
    writer.cornerColours.size = 0;
    writer.triangleStyles.size = 0;
    ResetCodedDoubleArray(writer.textureCoordinates);
}

std::int32_t PrepareCompressedTess3D(XKRk3DTessDataWriter& writer, const CompressedTessParameters& parameters) {
    if (writer.tessData == nullptr) {
        return -1;
    }
    writer.recalculateNormals = parameters.recalculateNormals;
    writer.attempts = 0;
    writer.degenerateTriangles = 0;
    const double* override = parameters.toleranceOverride;
    try {
        for (const bool readGridAllowed : {true, false}) {
            double base = 0.0;
            double used = 0.0;
            bool onReadGrid = false;
            if (PrepareAttempt(writer, parameters, override, readGridAllowed, base, used, onReadGrid) ==
                Attempt::kDone) {
                if (parameters.degenerateTriangles != nullptr) {
                    *parameters.degenerateTriangles = writer.degenerateTriangles;
                }
                return 0;
            }
            // A read grid the mesh cannot be coded on (a file's odd
            // tolerance) leaves the choice to this save; a grid of the
            // save's own that fails would fail finer too.
            if (!onReadGrid) {
                break;
            }
            ResetTess3DWriter(writer);
        }
    } catch (...) {
        // Every exception of the preparation, std::bad_alloc included, asks
        // for the plain form; the analysis has released its pool by now.
    }
    ResetTess3DWriter(writer);
    return -1;
}
