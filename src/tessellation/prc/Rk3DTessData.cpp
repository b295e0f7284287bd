/*
 * Holds a triangulated model as face records over one shared array of entries, plus a wire index
 * array, and checks, measures and merges it. Points sit in the base class, normals and texture
 * coordinates here. Point and normal entries are offsets of a first float, not element numbers:
 * entry 6 means element 2, floats 6 to 8. The routines that read triangles go through the face
 * layout walk, which tells point, normal and texture entries apart. Merging rewrites coordinates
 * first and renumbers the entries straight after, so it refuses beforehand whatever could stop it
 * between the two.
 */
#include "tessellation/prc/Rk3DTessData.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/RkTypeIds.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/prc/Rk3DTessDataColorAndTextureMap.h"

Rk3DTessData::~Rk3DTessData() {
    // The base lets go of borrowed points; normals and texture coordinates
    // come from the same lender.
    if ((GetBorrowed() & kBorrowedStorage) != 0) {
        // This body runs before the arrays' own destructors, so letting go here keeps them from
        // releasing storage that belongs to the lender.
        ForgetStorage(normals);
        ForgetStorage(textureCoordinates);
    }
}

RKG_DEFINE_KIND(Rk3DTessData, kRk3DTessDataType)

std::uint32_t Rk3DTessData::GetPRCType() const { return 172; }

std::uint32_t Rk3DTessData::GetNumberOfTriangles() const {
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < faceRecords.size; ++i) {
        total += faceRecords.data[i].GetNumberOfTriangles();
    }
    return total;
}

std::uint32_t Rk3DTessData::GetNumberOfTriangulatedEntries() const {
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < faceRecords.size; ++i) {
        total += faceRecords.data[i].GetNumberOfTriangulatedEntities();
    }
    return total;
}

std::uint32_t Rk3DTessData::GetFaceCount() const { return faceRecords.size; }

// The pointer leads into the record array itself, so changes through it reach the model and it
// lasts only as long as that array is not cleared or resized.
RkFaceTessData* Rk3DTessData::GetFaceTessData(std::uint32_t index) {
    if (index >= faceRecords.size) {
        RaiseStrongAssert();
    }
    return &faceRecords[static_cast<std::int32_t>(index)];
}

RkFaceTessData* Rk3DTessData::GetFaceTessDatas(std::uint32_t& count) {
    count = faceRecords.size;
    return faceRecords.data;
}

const RkFaceTessData* Rk3DTessData::GetFaceTessDatas(std::uint32_t& count) const {
    count = faceRecords.size;
    return faceRecords.data;
}

// This and the getters below hand out the stored arrays without copying. Fetch the pointers and
// sizes again after ReleaseData or MergePoints.
float* Rk3DTessData::GetNormals() { return normals.data; }

std::uint32_t Rk3DTessData::GetNormalsSize() const { return normals.size; }

std::uint32_t* Rk3DTessData::GetTriangulatedIndices() { return triangulatedIndices.data; }

std::uint32_t* Rk3DTessData::GetWireIndices() { return wireIndices.data; }

float* Rk3DTessData::GetTextureCoordinates() { return textureCoordinates.data; }

std::uint32_t Rk3DTessData::GetTextureCoordinatesSize() const { return textureCoordinates.size; }

void Rk3DTessData::ReleaseData() {
    RkBaseTessData::ReleaseData();
    DropArray(normals);
    wireIndices.Clear();
    triangulatedIndices.Clear();
    // The records go together with the index arrays, since their start offsets point into them.
    faceRecords.Clear();
}

// The maps are looked up by old element number, but the value found is stored as it is, so it must
// already be a float offset. Wire index 12 is point 4; if pointMap[4] is 6, the index becomes 6. A
// raise part way leaves earlier indices renumbered, which is why MergePoints checks them all
// beforehand.
void Rk3DTessData::RenumberIndices(const RkgArray<std::uint32_t>& pointMap, const RkgArray<std::uint32_t>& normalMap) {
    for (std::uint32_t i = 0; i < wireIndices.size; ++i) {
        std::uint32_t& w = wireIndices.data[i];
        if (w / 3 >= pointMap.size) {
            RaiseStrongAssert();
        }
        w = pointMap.data[w / 3];
    }
    for (std::uint32_t i = 0; i < faceRecords.size; ++i) {
        faceRecords.data[i].RemapIndices(pointMap, normalMap, triangulatedIndices);
    }
}

std::uint32_t Rk3DTessData::GetNumberOfWireIndices() const { return wireIndices.size; }

// ---------------------------------------------------------------------------
// Validation

namespace {

// The start is reset as well, because a face without wires still ends at startWire and could
// otherwise lie past the wire array.
void DropWires(RkFaceTessData& face) {
    face.wireSizes.Clear();
    face.startWire = 0;
}

// Clears the contents but keeps the record in its place, so the numbers of the other faces do not
// shift.
void EmptyFace(RkFaceTessData& face) {
    face.lineAttributes.Clear();
    DropWires(face);
    face.triangulatedSizes.Clear();
    face.vertexColors.Clear();
    face.startTriangulated = 0;
    face.usedEntities = 0;
    face.textureIndexCount = 0;
}

// Takes 64-bit values so that index + 2 cannot wrap for a 32-bit index. With 9 floats, 6 passes, 7
// is not the start of a point and 9 lies past the end.
bool NamesAPoint(std::uint64_t index, std::uint64_t floats) { return index % 3 == 0 && index + 2 < floats; }

}  // namespace

namespace {

// The dimension of the first texture among the face's styles; 2, the
// published default, when none of them names one.
std::uint32_t FaceTextureDimension(const RkFaceTessData& face) {
    for (std::uint32_t i = 0; i < face.lineAttributes.size; ++i) {
        // A dimension of 0 means the style settles nothing, so the search moves on to the next
        // one.
        if (const std::uint32_t dimension = TextureLineStyleDimension(face.lineAttributes.data[i]); dimension != 0) {
            return dimension;
        }
    }
    return 2;
}

}  // namespace

// Checks against the stored normals and repairs as it goes. False says that something was wrong on
// entry, even if the repair has since removed it.
bool Rk3DTessData::ValidateIndices(RkgArray<std::uint32_t>& indices, bool normalsAbsent, std::string* problem) {
    return CheckIndices(indices, normalsAbsent, normals.size, problem, true);
}

// The same checks without changing anything, for a normal count supplied by the caller in place of
// the stored one.
bool Rk3DTessData::IndicesReadBack(RkgArray<std::uint32_t>& indices, bool normalsAbsent,
                                   std::uint64_t normalFloats, std::string* problem) {
    return CheckIndices(indices, normalsAbsent, normalFloats, problem, false);
}

bool Rk3DTessData::CheckIndices(RkgArray<std::uint32_t>& indices, bool normalsAbsent, std::uint64_t normalFloats,
                                std::string* problem, bool repair) {
    std::string first;
    // Only the first problem is kept as text; later ones still count for the repair.
    const auto note = [&](const std::string& text) {
        if (first.empty()) {
            first = text;
        }
    };
    const std::uint64_t pointFloats = Coordinates().size;
    // Points and normals are 3D; the texture coordinates' dimension is the
    // texture's, so their count is checked face by face.
    for (const auto& [count, name] : {std::pair<std::uint64_t, const char*>{pointFloats, "point"},
                                      std::pair<std::uint64_t, const char*>{normalFloats, "normal"}}) {
        if (count % 3 != 0) {
            note(std::to_string(count) + " " + name + " coordinates, not a multiple of 3");
        }
    }
    for (std::uint32_t i = 0; i < wireIndices.size; ++i) {
        if (!NamesAPoint(wireIndices.data[i], pointFloats)) {
            note("wire index " + std::to_string(i) + " is " + std::to_string(wireIndices.data[i]) +
                 ", which names no whole point of the " + std::to_string(pointFloats) + " coordinates");
            // One bad index gives up the whole wire array. The faces' wire sizes then refer to
            // nothing and are dropped in the next loop, which therefore has to follow this one.
            if (repair) {
                wireIndices.Clear();
            }
            break;
        }
    }
    // Wire sizes pointing into an emptied or too short wire array would have
    // the wire walks and writers read entries that are not there.
    for (std::uint32_t f = 0; f < faceRecords.size; ++f) {
        RkFaceTessData& face = faceRecords.data[f];
        // Summed in 64 bits so that large sizes cannot wrap back into range. A start of 4 with
        // sizes 3 and 5 ends at 12, which fits 12 wire indices but not 11.
        std::uint64_t end = face.startWire;
        for (std::uint32_t w = 0; w < face.wireSizes.size; ++w) {
            end += face.wireSizes.data[w] & FaceTessWireSizeMask;
        }
        if (end > wireIndices.size) {
            note("face " + std::to_string(f) + ": its wires end at " + std::to_string(end) + ", past the " +
                 std::to_string(wireIndices.size) + " wire indices");
        }
        // With no wire indices left, even a face whose wires end at 0 loses its sizes.
        if (repair && (wireIndices.size == 0 || end > wireIndices.size)) {
            DropWires(face);
        }
    }
    std::uint32_t missing = 0;
    for (std::uint32_t f = 0; f < faceRecords.size; ++f) {
        RkFaceTessData& face = faceRecords.data[f];
        std::string faceProblem;
        // The validation stands first in the condition so that it runs in both modes; only the
        // emptying depends on repair.
        if (!ValidateFaceTriangulation(face, *this, indices, normalsAbsent, missing, &faceProblem,
                                       FaceTextureDimension(face), repair) &&
            repair) {
            EmptyFace(face);
        }
        if (!faceProblem.empty()) {
            note("face " + std::to_string(f) + ": " + faceProblem);
            // When only reporting, the first problem settles the answer. When repairing, the
            // remaining faces still have to be visited.
            if (!repair) {
                break;
            }
        }
    }
    // Written on success too, where it clears whatever text the caller's string held.
    if (problem != nullptr) {
        *problem = first;
    }
    return first.empty();
}

// ---------------------------------------------------------------------------
// Edges and merging

namespace {

// Calls corner(p0, p1, p2) with the point indices of every triangle of the
// face, in the winding of the triangle decoding. Stops at the first entry
// outside `indices` (the rest of the face is not readable).
template <class Corner>
void ForEachTriangleCorners(const RkFaceTessData& face, const RkgArray<std::uint32_t>& indices, Corner&& corner) {
    using palvex::detail::FaceTessEntry;
    using palvex::detail::FaceTessRun;
    const std::uint64_t first = face.startTriangulated;
    // pivot keeps the first point of a run for fans, and previous slides along with the last two
    // points. Both hold float offsets, as the entries do.
    std::uint32_t pivot = 0;
    std::uint32_t previous[2] = {0, 0};
    palvex::detail::WalkFaceTessEntries(
        face, [&](const FaceTessRun& run, std::uint32_t, std::uint32_t v, FaceTessEntry what, std::uint64_t entry) {
            if (what != FaceTessEntry::Point) {
                return true;
            }
            const std::uint64_t at = first + entry;
            // Returning false ends the walk over the whole face, whereas the true returned above
            // merely skips a normal or texture entry.
            if (at >= indices.size) {
                return false;
            }
            const std::uint32_t p = indices.data[at];
            if (palvex::detail::IsFaceTessTriangleKind(run.kind)) {
                if (v == 2) {
                    corner(previous[0], previous[1], p);
                }
                previous[0] = previous[1];
                previous[1] = p;
                return true;
            }
            if (v == 0) {
                pivot = p;
            } else if (v >= 2) {
                // Points A B C D as a fan give (A, B, C) and (A, C, D). As a strip they give (A,
                // B, C) and then (D, C, B): each added point flips the winding of a strip, so
                // every second triangle is passed on in reverse to face the same way.
                if (palvex::detail::IsFaceTessFanKind(run.kind)) {
                    corner(pivot, previous[1], p);
                } else if ((v - 2) % 2 == 0) {
                    corner(previous[0], previous[1], p);
                } else {
                    corner(p, previous[1], previous[0]);
                }
            }
            previous[0] = previous[1];
            previous[1] = p;
            return true;
        });
}

}  // namespace

// Returns false and leaves length untouched when no edge long enough to measure was found.
// degenerate is set either way, so it can be true beside either result.
bool Rk3DTessData::GetMinimumEdgeLength(double& length, bool& degenerate) const {
    degenerate = false;
    double smallest = DBL_MAX;
    const RkgArray<float>& xyz = Coordinates();
    const std::uint64_t floats = xyz.size;
    // Takes float offsets and reads three floats from each, so the caller must have checked offset
    // + 2 first.
    const auto squared = [&](std::uint32_t a, std::uint32_t b) {
        const double dx = static_cast<double>(xyz.data[b]) - static_cast<double>(xyz.data[a]);
        const double dy = static_cast<double>(xyz.data[b + 1]) - static_cast<double>(xyz.data[a + 1]);
        const double dz = static_cast<double>(xyz.data[b + 2]) - static_cast<double>(xyz.data[a + 2]);
        return dx * dx + dy * dy + dz * dz;
    };
    for (std::uint32_t f = 0; f < faceRecords.size; ++f) {
        ForEachTriangleCorners(faceRecords.data[f], triangulatedIndices,
                               [&](std::uint32_t p0, std::uint32_t p1, std::uint32_t p2) {
                                   // Widened before adding, since a 32-bit offset near its maximum
                                   // would wrap and pass the test.
                                   if (std::uint64_t{p0} + 2 >= floats || std::uint64_t{p1} + 2 >= floats ||
                                       std::uint64_t{p2} + 2 >= floats) {
                                       return;
                                   }
                                   for (const double d : {squared(p0, p1), squared(p1, p2), squared(p0, p2)}) {
                                       // An edge shorter than 1e-6 raises the flag but stays out
                                       // of the minimum, so a collapsed triangle does not pull the
                                       // result to 0. An edge of 5e-7 squares to 2.5e-13 and is
                                       // flagged; one of 0.01 squares to 1e-4 and is measured.
                                       if (std::fabs(d) < 1e-12) {
                                           degenerate = true;
                                       } else if (d < smallest) {
                                           smallest = d;
                                       }
                                   }
                               });
    }
    if (!(smallest < DBL_MAX)) {
        return false;
    }
    length = std::sqrt(smallest);
    return true;
}

namespace {

// True when no entry belongs to two faces. Faces sharing entries would have
// them renumbered twice, and a point or normal of one face renumbered in
// place of another face's texture entry.
bool FaceRunsAreDisjoint(const Rk3DTessData& tess) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> runs;
    runs.reserve(tess.faceRecords.size);
    for (std::uint32_t f = 0; f < tess.faceRecords.size; ++f) {
        const RkFaceTessData& face = tess.faceRecords.data[f];
        const std::uint64_t entries = palvex::detail::CountFaceTessLayout(face).entries;
        // A face without entries shares nothing, yet its start could fall inside another face's
        // run and look like an overlap.
        if (entries != 0) {
            runs.emplace_back(face.startTriangulated, face.startTriangulated + entries);
        }
    }
    // Once sorted by start, an overlap between two runs shows up in some neighbouring pair, so
    // comparing neighbours is enough. Ends are exclusive: 0 to 6 and 6 to 12 are disjoint, while 0
    // to 6 and 4 to 10 are not, as 4 < 6.
    std::sort(runs.begin(), runs.end());
    for (std::size_t i = 1; i < runs.size(); ++i) {
        if (runs[i].first < runs[i - 1].second) {
            return false;
        }
    }
    return true;
}

// True when every wire index and every point and normal entry of the faces
// lies inside the arrays, so that renumbering cannot stop half way.
bool EveryIndexNamesAnElement(const Rk3DTessData& tess) {
    const std::uint64_t points = tess.Coordinates().size / 3;
    const std::uint64_t normalCount = tess.normals.size / 3;
    for (std::uint32_t i = 0; i < tess.wireIndices.size; ++i) {
        // Divides as RenumberIndices does, so an offset of 7 counts as point 2 here. That is
        // looser than NamesAPoint, which also asks for a multiple of 3.
        if (tess.wireIndices.data[i] / 3 >= points) {
            return false;
        }
    }
    using palvex::detail::FaceTessEntry;
    for (std::uint32_t f = 0; f < tess.faceRecords.size; ++f) {
        const RkFaceTessData& face = tess.faceRecords.data[f];
        const std::uint64_t first = face.startTriangulated;
        const bool inside = palvex::detail::WalkFaceTessEntries(
            face, [&](const palvex::detail::FaceTessRun&, std::uint32_t, std::uint32_t, FaceTessEntry what,
                      std::uint64_t entry) {
                // Merging makes no map for texture coordinates, so their entries need no check
                // here.
                if (what == FaceTessEntry::Texture) {
                    return true;
                }
                const std::uint64_t at = first + entry;
                if (at >= tess.triangulatedIndices.size) {
                    return false;
                }
                const std::uint64_t number = tess.triangulatedIndices.data[at] / 3;
                return number < (what == FaceTessEntry::Normal ? normalCount : points);
            });
        if (!inside) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::int32_t Rk3DTessData::MergePoints(float tolerance, bool limitByEdge) {
    // Merging rewrites the arrays in place: a lender's arrays are not ours to
    // rewrite (nor to free, which the merge does with the old storage).
    if ((GetBorrowed() & kBorrowedStorage) != 0 || !EveryIndexNamesAnElement(*this) || !FaceRunsAreDisjoint(*this)) {
        return -1;
    }
    // A negative value means no edge limit. It stays so when no limit is asked for, or when the
    // model has no edge that can be measured.
    double smallestEdge = -1.0;
    if (limitByEdge) {
        double found = 0.0;
        bool degenerate = false;
        if (GetMinimumEdgeLength(found, degenerate)) {
            smallestEdge = found;
        }
    }
    RkgArray<std::uint32_t> pointMap;
    if (MergeCoordinateArray(tolerance, Coordinates(), pointMap, smallestEdge) != 0) {
        return -1;
    }
    RkgArray<std::uint32_t> normalMap;
    // The normal status is held back until the indices are renumbered: the points have already
    // been merged, and returning early would leave the entries naming their old places. Normals
    // get no edge limit, as edge lengths concern points alone.
    const std::uint32_t status = MergeCoordinateArray(tolerance, normals, normalMap, -1.0);
    RenumberIndices(pointMap, normalMap);
    return status == 0 ? 0 : -1;
}

std::uint32_t Rk3DTessData::Dump(std::FILE* /*file*/) const { return 0xFFFFFFFF; }

std::uint32_t Rk3DTessData::ReservedOperation(void* /*first*/, void* /*second*/, std::uint32_t /*flags*/) { return 0; }
