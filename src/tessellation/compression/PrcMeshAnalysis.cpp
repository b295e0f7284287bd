#include "tessellation/compression/PrcMeshAnalysis.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <type_traits>
#include <vector>

#include "base/util/PrefetchLines.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "base/util/ReservedPush.h"
#include "tessellation/compression/PrcCompressionMesh.h"
#include "tessellation/compression/PrcMeshAdjacency.h"
#include "tessellation/compression/PrcNormalCoding.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkTessDataIterator.h"

namespace {

// FLT_MAX: the box starts empty.
constexpr double kBoxStart = 3.4028234663852886e+38;

PrcPt Widen(const float* v) {
    return v == nullptr ? PrcPt(0, 0, 0) : PrcPt(v[0], v[1], v[2]);
}

double Norm(const PrcPt& v) {
    return std::sqrt(PrcPt::Dot(v, v));
}

// The written style of session line style s: 0 for none, else the written
// index + 1.
std::uint16_t WrittenStyle(std::uint16_t s, const RkgArray<std::uint32_t>& remap) {
    if (s == 0xFFFF || s >= remap.size) {
        return 0;
    }
    const auto written = static_cast<std::int16_t>(remap.data[s] & 0xFFFFu);
    return static_cast<std::uint16_t>(written + 1);
}

}  // namespace

PrcMeshAnalysis::PrcMeshAnalysis() {
    boxMin.x = boxMin.y = boxMin.z = kBoxStart;
    boxMax.x = boxMax.y = boxMax.z = -kBoxStart;
    boxMin.tag = boxMax.tag = 0;
}

PrcMeshAnalysis::~PrcMeshAnalysis() {
    if (mesh != nullptr) {
        PrcMeshRecordPool* current = GetCurrentMeshPools();
        SetCurrentMeshPools(meshPools);
        // Every edge the vertices list came from our pool, which goes with
        // them: clearing each edge's ends first would walk every list of the
        // mesh for nothing.
        FreeMeshVertices(*mesh);
        mesh->vertexCount = 0;
        ReleaseCompressionMesh(*mesh);
        // Another run's context stays in force; ours is gone either way.
        SetCurrentMeshPools(current == meshPools ? nullptr : current);
        delete mesh;
        mesh = nullptr;
    }
    delete[] triangleCounts;
    triangleCounts = nullptr;
}

namespace {

// How many triangles ahead the face walk asks for the points and normals of
// their corners.
constexpr std::uint32_t kLookAhead = 8;

// A vector whose float components' magnitudes sum to 2e-12 or more is no
// shorter than kShortestLength in double precision: its length is at least
// the sum over root 3, some 1.15e-12 after the float roundings of the sum
// and of the components (a few parts in 10^7), with no NaN among them.
// Only a vector below it needs its length taken; the test holds for any
// float components, infinities and differences of floats included.
[[gnu::always_inline]] inline bool LongInFloats(float x, float y, float z) {
    return std::fabs(x) + std::fabs(y) + std::fabs(z) >= 2e-12f;
}
static_assert(PrcMeshAnalysis::kShortestLength == 1e-12, "LongInFloats bounds lengths of 1e-12");

// The points and normals of a mesh in no particular order are met at
// random: those of the triangle whose six entries start at `at` are asked
// for now, where a face of plain triangles keeps it (a normal and a point
// entry a corner). For a face laid out otherwise these are hints that miss;
// nothing read here is used. The addresses are formed as integers and not
// checked against the arrays: a prefetch never faults, and an entry past
// its array (which the walk refuses later) only asks for a line in vain.
[[gnu::always_inline]] inline void PrefetchCorners(const std::uint32_t* entries, std::uint64_t entryLimit,
                                                   std::uint64_t at, const float* normals, const float* points) {
    if (at + 6 > entryLimit) {
        return;
    }
    const auto normalBase = reinterpret_cast<std::uintptr_t>(normals);
    const auto pointBase = reinterpret_cast<std::uintptr_t>(points);
    for (std::uint32_t k = 0; k < 6; k += 2) {
        const std::uintptr_t normal = normalBase + sizeof(float) * std::uintptr_t{entries[at + k]};
        const std::uintptr_t point = pointBase + sizeof(float) * std::uintptr_t{entries[at + k + 1]};
        palvex::detail::PrefetchLine(reinterpret_cast<const void*>(normal));
        palvex::detail::PrefetchLine(reinterpret_cast<const void*>(point));
    }
}

// Point i as the analysis holds it, from the tessellation's own floats: a
// third of the bytes of the analysis's copy, so that the face walk's random
// reads miss the caches less. Each value widens exactly as in the copy.
PrcPt PointAt(const float* coordinates, std::uint32_t i) {
    const float* c = coordinates + 3 * std::size_t{i};
    return PrcPt(c[0], c[1], c[2]);
}

// Kind bits the triangle iterator walks (not the polyface ones), and the
// plain triangle kind: a normal entry then a point entry per corner.
constexpr std::uint16_t kWalkedKinds = 0xEEEE;
constexpr std::uint16_t kPlainTriangles = 0x0002;

// The triangles of a face whose only walked kind is the plain triangle and
// which has no texture sets, the layout the library's own tessellations
// take, read straight from the entries: the triangle iterator's values,
// pointers and colours with its checks, a face it raises on refused (-1).
// Six entries and three colours a triangle need none of its general walk.
class PlainTriangles {
public:
    PlainTriangles(const Rk3DTessData& tessellation, const RkFaceTessData& face, bool coloured, std::uint8_t alpha)
        : entries(tessellation.triangulatedIndices.data),
          entryLimit(tessellation.triangulatedIndices.size),
          at(face.startTriangulated),
          remaining(face.triangulatedSizes.size != 0 ? face.triangulatedSizes.data[0] & FaceTessSizeMask : 0),
          points(tessellation.Coordinates().data),
          pointLimit(tessellation.Coordinates().size),
          normals(tessellation.normals.data),
          normalLimit(tessellation.normals.size) {
        if (coloured) {
            colours = face.vertexColors.data;
            colourLimit = face.vertexColors.size;
            components = alpha != 0 ? 4 : 3;
        }
    }

    // Each point entry is checked against the coordinates: a point index is
    // then below their count.
    static constexpr bool kPointsChecked = true;

    // 0 with a triangle, 1 after the last, -1 on entries, values or colours
    // past their arrays. The corners' normals, null without normals.
    [[gnu::always_inline]] std::int32_t Next(const float* cornerNormals[3], const std::uint8_t* cornerColours[3]) {
        if (remaining == 0) {
            return 1;
        }
        --remaining;
        ++current;
        if (entries == nullptr || at + 6 > entryLimit) {
            return -1;
        }
        const std::uint32_t* e = entries + at;
        last = e;
        at += 6;
        if (colours != nullptr) {
            // The colour of the triangle's last corner inside the bytes.
            if (colourAt + 3 * std::uint64_t{components} > colourLimit) {
                return -1;
            }
            for (int i = 0; i < 3; ++i) {
                cornerColours[i] = colours + colourAt + std::size_t{components} * static_cast<std::uint32_t>(i);
            }
            colourAt += 3 * std::uint64_t{components};
        } else {
            cornerColours[0] = cornerColours[1] = cornerColours[2] = nullptr;
        }
        for (int i = 0; i < 3; ++i) {
            // Without coordinates (limit 0) every point entry is refused, as
            // the face walk refuses its point index then.
            if (std::uint64_t{e[2 * i + 1]} + 3 > pointLimit) {
                return -1;
            }
            cornerNormals[i] = nullptr;
            if (normals != nullptr) {
                if (std::uint64_t{e[2 * i]} + 3 > normalLimit) {
                    return -1;
                }
                cornerNormals[i] = normals + e[2 * i];
            }
        }
        return 0;
    }
    // The point value of corner k of the triangle just delivered.
    std::uint32_t PointValue(int k) const noexcept { return last[2 * k + 1]; }
    // The triangle's number in the face, as the iterator counts a list.
    std::uint32_t GetCurrentIndex() const noexcept { return current; }
    // Asks for the corners of the triangle kLookAhead past the one just
    // delivered.
    [[gnu::always_inline]] void Prefetch() const {
        PrefetchCorners(entries, entryLimit, at + 6 * std::uint64_t{kLookAhead - 1}, normals, points);
    }

private:
    const std::uint32_t* entries;
    std::uint64_t entryLimit;
    std::uint64_t at;
    std::uint32_t remaining;
    std::uint32_t current = ~std::uint32_t{0};
    // The entries of the triangle just delivered: normal then point values.
    const std::uint32_t* last = nullptr;
    const float* points;
    std::uint64_t pointLimit;
    const float* normals;
    std::uint64_t normalLimit;
    // Null without vertex colours; the first colour follows the flag byte.
    const std::uint8_t* colours = nullptr;
    std::uint64_t colourLimit = 0;
    std::uint64_t colourAt = 1;
    std::uint32_t components = 3;
};

// Every other face, through the triangle iterator (which raises on a layout
// that does not fit its arrays).
struct IteratorTriangles {
    RkTessDataIteratorTriangleNormal& iterator;
    RkgArray<const float*>& texturePointers;
    const Rk3DTessData& tessellation;
    const RkFaceTessData& face;
    std::uint32_t delivered = 0;

    static constexpr bool kPointsChecked = false;

    std::int32_t Next(const float* cornerNormals[3], const std::uint8_t* cornerColours[3]) {
        const float* pointers[6];
        if (iterator.GetNext(pointers, texturePointers, cornerColours) != 0) {
            return 1;
        }
        for (int k = 0; k < 3; ++k) {
            cornerNormals[k] = pointers[2 * k + 1];
        }
        return 0;
    }
    std::uint32_t PointValue(int k) const noexcept { return iterator.GetTriangle()[2 * k]; }
    std::uint32_t GetCurrentIndex() const { return iterator.GetCurrentIndex(); }
    // Where a face of plain triangles would keep the corners kLookAhead
    // triangles on.
    void Prefetch() {
        const RkgArray<std::uint32_t>& entries = tessellation.triangulatedIndices;
        const std::uint64_t at = std::uint64_t{face.startTriangulated} + 6 * std::uint64_t{delivered++ + kLookAhead};
        PrefetchCorners(entries.data, entries.size, at, tessellation.normals.data, tessellation.Coordinates().data);
    }
};

}  // namespace

std::int32_t PrcMeshAnalysis::Extract(const Rk3DTessData& tessellation,
                                      const RkgArray<std::uint32_t>& lineStyleRemap) {
    if (triangleCounts != nullptr || mesh != nullptr) {
        return -1;
    }
    try {
        if (ExtractFaces(tessellation, lineStyleRemap) != 0) {
            return -1;
        }
        return BuildMesh();
    } catch (const RkStrongAssertFailed&) {
    } catch (const std::bad_alloc&) {
    }
    return -1;
}

std::int32_t PrcMeshAnalysis::ExtractFaces(const Rk3DTessData& tessellation,
                                           const RkgArray<std::uint32_t>& lineStyleRemap) {
    const RkgArray<float>& coordinates = tessellation.Coordinates();
    const std::uint32_t n = coordinates.size / 3;
    points.Reserve(points.size + n);
    {
        // Into the room just made, the box in locals: stores through the
        // array would reload the box and the cursor each point.
        PrcTessPt* out = points.data + points.size;
        double lo[3] = {boxMin.x, boxMin.y, boxMin.z};
        double hi[3] = {boxMax.x, boxMax.y, boxMax.z};
        for (std::uint32_t i = 0; i < n; ++i) {
            PrcTessPt point;
            point.x = coordinates.data[3 * std::size_t{i}];
            point.y = coordinates.data[3 * std::size_t{i} + 1];
            point.z = coordinates.data[3 * std::size_t{i} + 2];
            point.tag = 2 * i;
            point.mark = 0;
            out[i] = point;
            const double c[3] = {point.x, point.y, point.z};
            for (int k = 0; k < 3; ++k) {
                if (c[k] < lo[k]) {
                    lo[k] = c[k];
                }
                if (c[k] > hi[k]) {
                    hi[k] = c[k];
                }
            }
        }
        points.size += n;
        boxMin.x = lo[0];
        boxMin.y = lo[1];
        boxMin.z = lo[2];
        boxMax.x = hi[0];
        boxMax.y = hi[1];
        boxMax.z = hi[2];
    }

    const RkgArray<RkFaceTessData>& faces = tessellation.faceRecords;
    const std::uint32_t faceCount = faces.size;
    severalStyles = RkgArray<std::uint8_t>(faceCount);
    hasColours = RkgArray<std::uint8_t>(faceCount);
    flat = RkgArray<std::uint8_t>(faceCount);
    textureSetCounts = RkgArray<std::uint32_t>(faceCount);
    behaviours = RkgArray<std::uint8_t>(faceCount);
    triangleCounts = new std::uint32_t[faceCount]();
    triangleCountSize = faceCount;
    hasFaces = (tessellation.GetFlags() & 1u) != 0 ? 1 : 0;
    if (hasFaces == 0 && faceCount != 1) {
        return -1;
    }
    anyBehaviour = 0;
    // A triangle corner takes at least two index entries (normal, point):
    // room for every corner at once instead of growing through copies.
    const std::uint32_t corners = tessellation.triangulatedIndices.size / 2;
    triangleIndices.Reserve(corners);
    cornerNormals.Reserve(corners);

    for (std::uint32_t f = 0; f < faceCount; ++f) {
        const RkFaceTessData& face = faces.data[f];
        const std::uint32_t sets = face.textureIndexCount;
        textureSetCounts.data[f] = sets;
        behaviours.data[f] = static_cast<std::uint8_t>(face.behaviour & 0xFFu);
        if (behaviours.data[f] != 0) {
            anyBehaviour = 1;
        }
        const std::uint32_t lineCount = face.lineAttributes.size;
        std::uint8_t alpha = 0;
        const bool coloured = face.GetVertexColorMode(alpha);
        colours.Append(alpha);

        PrcPt reference(0, 0, 0);
        bool referenceSet = false;
        std::uint8_t flatCandidate = 1;
        std::uint32_t kept = 0;
        // Walks the face's triangles through `walk`: 0, or -1 to refuse.
        const auto keepTriangles = [&](auto& walk, const RkgArray<const float*>& texturePointers) -> std::int32_t {
            const std::uint8_t* cornerColours[3];
            const float* givenNormals[3];
            // The indices and given normals go through local cursors into
            // room checked once a triangle; the arrays take their sizes back
            // however the walk ends.
            struct Cursors {
                RkgArray<std::uint32_t>& indices;
                PrcCornerNormals& normals;
                std::uint32_t* index;
                PrcCornerNormal* normal;
                std::uint32_t room;
                explicit Cursors(RkgArray<std::uint32_t>& i, PrcCornerNormals& c) : indices(i), normals(c) { Load(); }
                ~Cursors() { Store(); }
                Cursors(const Cursors&) = delete;
                Cursors& operator=(const Cursors&) = delete;
                void Load() {
                    index = indices.data + indices.size;
                    normal = normals.data + normals.size;
                    room = std::min(indices.capacity - indices.size, normals.capacity - normals.size) / 3;
                }
                void Store() {
                    indices.size = static_cast<std::uint32_t>(index - indices.data);
                    normals.size = static_cast<std::uint32_t>(normal - normals.data);
                }
                // Room for one more triangle, grown by half when out.
                void MakeRoom() {
                    if (room != 0) {
                        return;
                    }
                    Store();
                    const std::uint64_t slots = std::uint64_t{std::max(indices.size, normals.size)} * 3 / 2 + 96;
                    if (slots > 0xFFFFFFFFu) {
                        throw std::bad_alloc();
                    }
                    indices.Reserve(static_cast<std::uint32_t>(slots));
                    normals.Reserve(static_cast<std::uint32_t>(slots));
                    Load();
                }
                // A normal that may not fit floats, through the array's own
                // test. The room stays as counted: the triangle's own slots
                // were made before its first corner, and a count taken
                // again between its corners would offer what they still owe.
                void PushWide(const PrcPt& n) {
                    const std::uint32_t triangles = room;
                    Store();
                    normals.Push(n);
                    Load();
                    room = triangles;
                }
            } out(triangleIndices, cornerNormals);
            for (;;) {
                const std::int32_t next = walk.Next(givenNormals, cornerColours);
                if (next != 0) {
                    return next > 0 ? 0 : -1;
                }
                walk.Prefetch();
                const std::uint32_t index[3] = {walk.PointValue(0) / 3, walk.PointValue(1) / 3, walk.PointValue(2) / 3};
                if constexpr (!std::remove_reference_t<decltype(walk)>::kPointsChecked) {
                    if (index[0] >= n || index[1] >= n || index[2] >= n) {
                        return -1;
                    }
                }
                if (index[0] == index[1] || index[1] == index[2] || index[0] == index[2]) {
                    ++degenerateTriangles;
                    continue;
                }
                const float* c0 = coordinates.data + 3 * std::size_t{index[0]};
                const float* c1 = coordinates.data + 3 * std::size_t{index[1]};
                if (!LongInFloats(c1[0] - c0[0], c1[1] - c0[1], c1[2] - c0[2]) &&
                    Norm(PointAt(coordinates.data, index[1]) - PointAt(coordinates.data, index[0])) <
                        kShortestLength) {
                    ++degenerateTriangles;
                    continue;
                }
                out.MakeRoom();
                out.index[0] = index[0];
                out.index[1] = index[1];
                out.index[2] = index[2];
                out.index += 3;
                --out.room;
                for (int k = 0; k < 3; ++k) {
                    const float* given = givenNormals[k];
                    PrcPt normal;
                    if (given != nullptr && LongInFloats(given[0], given[1], given[2])) {
                        // Long enough and no NaN: floats hold it exactly,
                        // its own floats are what Push would keep.
                        *out.normal++ = PrcCornerNormal{given[0], given[1], given[2]};
                        if (referenceSet && (hasFaces == 0 || flatCandidate == 0)) {
                            continue;
                        }
                        normal = Widen(given);
                    } else {
                        normal = Widen(given);
                        const double norm = Norm(normal);
                        if (norm < kShortestLength) {
                            const PrcPt p0 = PointAt(coordinates.data, index[0]);
                            const PrcPt e = PointAt(coordinates.data, index[1]) - p0;
                            normal = Cross(e / Norm(e), PointAt(coordinates.data, index[2]) - p0);
                            const double l = Norm(normal);
                            if (l > 0) {
                                normal = normal / l;
                            }
                            out.PushWide(normal);
                        } else if (norm == norm) {
                            *out.normal++ = PrcCornerNormal{given[0], given[1], given[2]};
                        } else {
                            out.PushWide(normal);
                        }
                    }
                    if (!referenceSet) {
                        reference = normal;
                        referenceSet = true;
                    }
                    if (hasFaces != 0 && flatCandidate != 0) {
                        double angle = 0;
                        if (AngleBetween(reference, normal, angle) != 0) {
                            return -1;
                        }
                        if (angle > kFlatAngle) {
                            flatCandidate = 0;
                        }
                    }
                }
                if (sets > 0) {
                    const std::uint32_t slots = texturePointers.size / 3;
                    if (slots < sets) {
                        return -1;
                    }
                    for (std::uint32_t s = 0; s < sets; ++s) {
                        for (std::uint32_t k = 0; k < 3; ++k) {
                            const float* uv = texturePointers.data[k * slots + s];
                            if (uv == nullptr) {
                                return -1;
                            }
                            textureCoordinates.Append(uv[0]);
                            textureCoordinates.Append(uv[1]);
                        }
                    }
                }
                // One style for a face of at most one line attribute (the mesh
                // builder reads one entry for it), one per triangle otherwise.
                if (lineCount > 1) {
                    const std::uint32_t entity = walk.GetCurrentIndex();
                    if (entity >= lineCount) {
                        return -1;
                    }
                    styles.Append(WrittenStyle(face.lineAttributes.data[entity], lineStyleRemap));
                } else if (kept == 0) {
                    styles.Append(lineCount == 0 ? std::uint16_t{0}
                                                 : WrittenStyle(face.lineAttributes.data[0], lineStyleRemap));
                }
                if (coloured) {
                    for (const std::uint8_t* c : cornerColours) {
                        if (c == nullptr) {
                            return -1;
                        }
                        for (int b = 0; b < (alpha != 0 ? 4 : 3); ++b) {
                            colours.Append(c[b]);
                        }
                    }
                }
                ++kept;
            }
        };
        if ((face.usedEntities & kWalkedKinds) == kPlainTriangles && sets == 0) {
            PlainTriangles walk(tessellation, face, coloured, alpha);
            if (keepTriangles(walk, RkgArray<const float*>()) != 0) {
                return -1;
            }
        } else {
            // Every slot, so that no style is looked up in the session; one
            // walk gives the point and normal of each corner with its colour
            // and texture coordinates.
            RkTessDataIteratorTriangleNormal iterator(face, tessellation, RkTessDataIterator::kNoStyle, 1);
            // The walk fills its three texture pointers per slot in place.
            RkgArray<const float*> texturePointers;
            texturePointers.Reserve(iterator.GetTextureBufferSize());
            texturePointers.size = iterator.GetTextureBufferSize();
            IteratorTriangles walk{iterator, texturePointers, tessellation, face};
            if (keepTriangles(walk, texturePointers) != 0) {
                return -1;
            }
        }
        if (kept == 0) {
            styles.Append(0);
        }
        flat.data[f] = flatCandidate;
        severalStyles.data[f] = lineCount > 1 ? 1 : 0;
        hasColours.data[f] = coloured ? 1 : 0;
        triangleCounts[f] = kept;
    }
    return 0;
}

std::int32_t PrcMeshAnalysis::BuildMesh() {
    if (mesh != nullptr) {
        return -1;
    }
    PrcMesh* built = nullptr;
    const std::int32_t result =
        BuildCompressionMesh(points, triangleIndices, nullptr, textureSetCounts, textureCoordinates,
                             triangleCounts, hasFaces, severalStyles, styles, hasColours, colours, built);
    if (built != nullptr) {
        mesh = built;
        meshPools = GetCurrentMeshPools();
    }
    return result;
}

namespace {

// The state one region walk shares: the mesh, the corner normals and the
// running flat test against the region's reference normal.
struct RegionWalk {
    const PrcMesh& mesh;
    const RkgArray<std::uint32_t>& indices;
    const PrcCornerNormals& normals;
    PrcPt reference{0, 0, 0};
    std::uint8_t flatCandidate = 0;

    PrcMeshVertex* Corner(std::uint32_t t, std::uint32_t k) const {
        const std::uint64_t at = std::uint64_t{3} * t + k;
        if (at >= indices.size || indices.data[at] >= mesh.vertexCount) {
            return nullptr;
        }
        return mesh.vertices + indices.data[at];
    }
    static PrcMeshEdge* Between(PrcMeshVertex* p, PrcMeshVertex* q) {
        return p == nullptr || q == nullptr ? nullptr : FindEdge(&p->edges, p, q);
    }
    // Gives t's side of e the region: false when t is on neither side.
    static bool Claim(PrcMeshEdge& e, std::uint32_t t, std::uint32_t region) {
        for (int s = 0; s < 2; ++s) {
            if (e.triangle[s] == t) {
                e.faceId[s] = region;
                return true;
            }
        }
        return false;
    }
    bool NormalAt(const PrcMeshEdge& e, const PrcMeshVertex* v, std::uint32_t t, PrcPt& out) const {
        std::uint32_t corner = 0;
        if (CornerOfVertex(e, v, t, corner) != 0 || corner >= normals.size) {
            return false;
        }
        out = normals.At(corner);
        return true;
    }
    // A normal that cannot be had or measured clears the flat test too: one
    // normal for the whole region is only written when it is known to fit.
    void Compare(const PrcMeshEdge& e, const PrcMeshVertex* v, std::uint32_t t) {
        if (flatCandidate == 0) {
            return;
        }
        PrcPt n;
        double angle = 0;
        if (!NormalAt(e, v, t, n) || AngleBetween(reference, n, angle) != 0 ||
            angle > PrcMeshAnalysis::kFlatAngle) {
            flatCandidate = 0;
        }
    }
    std::uint32_t Other(const PrcMeshEdge& e, std::uint32_t t) const {
        return e.triangle[0] == t ? e.triangle[1] : e.triangle[0];
    }
};

}  // namespace

std::int32_t PrcMeshAnalysis::GrowRegions(double creaseDegrees) {
    if (hasFaces != 0 || mesh == nullptr || triangleCountSize != 1 || severalStyles.size != 1 ||
        hasColours.size != 1) {
        return -1;
    }
    try {
        RkgArray<std::uint32_t> counts;
        const bool oneRegion = hasColours.data[0] != 0 || severalStyles.data[0] != 0;
        if ((oneRegion ? GrowSingleRegion(counts) : GrowCreaseRegions(creaseDegrees, counts)) != 0) {
            return -1;
        }
        auto* replaced = new std::uint32_t[counts.size];
        std::copy(counts.data, counts.data + counts.size, replaced);
        delete[] triangleCounts;
        triangleCounts = replaced;
        triangleCountSize = counts.size;
        return 0;
    } catch (const RkStrongAssertFailed&) {
    } catch (const std::bad_alloc&) {
    }
    return -1;
}

std::int32_t PrcMeshAnalysis::GrowSingleRegion(RkgArray<std::uint32_t>& counts) {
    RegionWalk walk{*mesh, triangleIndices, cornerNormals};
    const std::uint32_t triangleCount = triangleIndices.size / 3;
    flat = RkgArray<std::uint8_t>();
    for (std::uint32_t t = 0; t < triangleCount; ++t) {
        PrcMeshVertex* v[3] = {walk.Corner(t, 0), walk.Corner(t, 1), walk.Corner(t, 2)};
        for (std::uint32_t k = 0; k < 3; ++k) {
            PrcMeshEdge* e = RegionWalk::Between(v[k], v[(k + 1) % 3]);
            if (e == nullptr || !RegionWalk::Claim(*e, t, 0)) {
                return -1;
            }
            if (t == 0 && k == 0) {
                walk.flatCandidate = walk.NormalAt(*e, e->lo, t, walk.reference) ? 1 : 0;
            }
            walk.Compare(*e, v[k], t);
        }
    }
    counts.Append(triangleCount);
    flat.Append(walk.flatCandidate);
    return 0;
}

std::int32_t PrcMeshAnalysis::GrowCreaseRegions(double creaseDegrees, RkgArray<std::uint32_t>& counts) {
    RegionWalk walk{*mesh, triangleIndices, cornerNormals};
    const std::uint32_t triangleCount = triangleIndices.size / 3;
    std::vector<std::uint8_t> visited(triangleCount, 0);
    PrcGateList stack;
    std::uint32_t region = kPrcNone;
    std::uint32_t size = 0;
    flat = RkgArray<std::uint8_t>();
    // A non-crease edge is a way into the triangle on its other side.
    auto notCrease = [&](PrcMeshEdge& e, bool& out) {
        std::uint8_t crease = 1;
        if (IsCreaseEdge(e, cornerNormals, &creaseDegrees, crease) != 0) {
            return false;
        }
        out = crease == 0;
        return true;
    };
    std::uint64_t k = 0;
    while (k < std::uint64_t{3} * triangleCount) {
        PrcMeshEdge* g = nullptr;
        if (stack.Pop(g) != 0) {
            const auto t = static_cast<std::uint32_t>(k / 3);
            if (visited[t] != 0) {
                k += 3;
                continue;
            }
            if (k > 0) {
                counts.Append(size);
                flat.Append(walk.flatCandidate);
            }
            size = 0;
            ++region;
            walk.flatCandidate = 1;
            visited[t] = 1;
            PrcMeshVertex* a = walk.Corner(t, 0);
            PrcMeshVertex* b = walk.Corner(t, 1);
            PrcMeshVertex* c = walk.Corner(t, 2);
            PrcMeshEdge* edges[3] = {RegionWalk::Between(a, b), RegionWalk::Between(b, c),
                                     RegionWalk::Between(c, a)};
            for (PrcMeshEdge* e : edges) {
                if (e == nullptr || !RegionWalk::Claim(*e, t, region)) {
                    return -1;
                }
            }
            if (!walk.NormalAt(*edges[0], edges[0]->lo, t, walk.reference)) {
                walk.flatCandidate = 0;
            }
            walk.Compare(*edges[0], edges[0]->hi, t);
            walk.Compare(*edges[1], c, t);
            for (PrcMeshEdge* e : edges) {
                bool open = false;
                if (!notCrease(*e, open)) {
                    return -1;
                }
                if (open && stack.Push(e) != 0) {
                    return -1;
                }
            }
            ++size;
            k += 3;
            continue;
        }
        const std::uint32_t t0 = g->triangle[0];
        const std::uint32_t t1 = g->triangle[1];
        if (t0 >= triangleCount || t1 >= triangleCount) {
            return -1;
        }
        if (visited[t0] == visited[t1]) {
            continue;
        }
        const std::uint32_t u = visited[t0] == 0 ? t0 : t1;
        PrcMeshVertex* x = nullptr;
        if (!RegionWalk::Claim(*g, u, region) || ThirdVertexOfTriangle(*mesh, *g, u, x) != 0) {
            return -1;
        }
        PrcMeshEdge* g0 = RegionWalk::Between(g->lo, x);
        PrcMeshEdge* g1 = RegionWalk::Between(g->hi, x);
        if (g0 == nullptr || g1 == nullptr || !RegionWalk::Claim(*g0, u, region) ||
            !RegionWalk::Claim(*g1, u, region)) {
            return -1;
        }
        walk.Compare(*g0, g->lo, u);
        walk.Compare(*g0, x, u);
        walk.Compare(*g1, g->hi, u);
        for (PrcMeshEdge* e : {g0, g1}) {
            if ((e->flags & 2u) != 0) {
                continue;
            }
            bool open = false;
            if (!notCrease(*e, open)) {
                return -1;
            }
            const std::uint32_t beyond = walk.Other(*e, u);
            if (open && beyond < triangleCount && visited[beyond] == 0 && stack.Push(e) != 0) {
                return -1;
            }
        }
        visited[u] = 1;
        ++size;
    }
    counts.Append(size);
    flat.Append(walk.flatCandidate);
    return 0;
}
