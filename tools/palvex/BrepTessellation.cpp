/*
 * Tessellates the B-rep models of a file and measures how far the triangles lie from the exact
 * surfaces. ForEachPart walks the product tree, BrepFigures picks the B-rep models out of each
 * part, and TessellateBrepModel fills one BrepTessellationFigures per model, which FiguresLine
 * turns into text. Within a model, faces and tessellation results are paired by index, and a face
 * is triangulated before MeasureFace reads it. Points come in model units while surfaces are
 * evaluated unscaled, so the model's scale goes along with each measurement. A file without such a
 * model gets a line of item counts instead.
 */
#include "BrepTessellation.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "FaceStripeUVs.h"
#include "ModelTreePrinter.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkRepresentationItem.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkStripe.h"
#include "meshgeometry/SurfaceProjection.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"

namespace palvex::host {

namespace {

// Compared with GetPRCType() before an item is cast to RkBrepModel; the static casts below rest on
// this test alone.
constexpr std::uint32_t kPrcBrepModel = 232;
// Well below any chord height a person asks for, so that the figures show
// the tessellation's deviation and not the projection's.
constexpr double kProjectionTolerance = 1e-10;

// Borrows everything it points to, so it must not outlive the face being measured. MeasureFace
// makes two that differ only in worst, which keeps corner and centroid distances apart while both
// add to one unprojected count. The scale is a divisor and must not be zero.
struct Measure {
    const RkgSurface& surface;
    double scale;
    double* worst;
    std::uint32_t* unprojected;

    // The distance of p (model units) from the surface, into *worst: the
    // nearest of the global projection's foot, the local one from the UV the
    // tessellation gave the point, and that UV itself. Each bounds the true
    // distance from above; the projection alone misses points that a float's
    // rounding puts just outside the domain.
    void Point(const Point3& p, const Point2* guess) const {
        // Into the surface's own units; the distance is multiplied back at the end. With scale 2,
        // x = 10 is looked up at 5, and a distance of 0.01 there counts as 0.02.
        const Point3 q(p.x / scale, p.y / scale, p.z / scale);
        // Negative means that no candidate has been evaluated yet, which a real distance cannot
        // be.
        double best = -1.0;
        const auto consider = [&](const Point2& uv) {
            Point3 foot;
            if (surface.EvaluatePoint(uv, foot) == 0) {
                const double d = std::hypot(q.x - foot.x, q.y - foot.y, q.z - foot.z);
                best = best < 0.0 ? d : std::min(best, d);
            }
        };
        // The null start asks for the global projection, the guess for the local one. The cast
        // gives both list entries one type, without which the list's type could not be deduced.
        for (const Point2* start : {static_cast<const Point2*>(nullptr), guess}) {
            RkgArray<Point2> feet;
            if (ProjectPointOnSurface(surface, q, kProjectionTolerance, start, feet, 0) == 0 && feet.size > 0) {
                consider(feet.data[0]);
            }
            // Without a guess the second round would only repeat the global projection.
            if (guess == nullptr) {
                break;
            }
        }
        // Also tried when both projections failed, so a point with a UV that evaluates is not
        // counted as unprojected.
        if (guess != nullptr) {
            consider(*guess);
        }
        // An unmeasured point leaves the worst distance as it was, so that figure speaks only for
        // the points that were measured.
        if (best < 0.0) {
            ++*unprojected;
            return;
        }
        *worst = std::max(*worst, best * scale);
    }
};

// The index is the position of the x coordinate in the flat float array, not a point number: the
// fourth point is at 9. The caller has checked the range.
Point3 PoolPoint(const RkPoolOfPoints& pool, std::uint32_t index) {
    const float* xyz = pool.Coordinates.data + index;
    return Point3(xyz[0], xyz[1], xyz[2]);
}

// The corners of one triangle measured, then its centroid; false for an
// index outside the pool.
bool MeasureTriangle(const RkPoolOfPoints& pool, const std::uint32_t (&corners)[3],
                     const std::unordered_map<std::uint32_t, Point2>& uvs, const Measure& vertices,
                     const Measure& centroids) {
    Point3 sum(0.0, 0.0, 0.0);
    for (const std::uint32_t index : corners) {
        // Tested by subtraction because index + 3 could wrap around; the first half keeps the
        // subtraction itself from wrapping. With 12 floats, index 9 passes with 3 left and index
        // 10 fails.
        if (index > pool.Coordinates.size || pool.Coordinates.size - index < 3) {
            return false;
        }
        const Point3 p = PoolPoint(pool, index);
        // A corner without a stripe UV is measured by the global projection alone. A point shared
        // by several triangles is measured for each of them, so the unprojected count is one of
        // uses, not of distinct points.
        const auto uv = uvs.find(index);
        vertices.Point(p, uv != uvs.end() ? &uv->second : nullptr);
        sum = Point3(sum.x + p.x, sum.y + p.y, sum.z + p.z);
    }
    // The centroid is no point of the tessellation and has no UV to start from. It shows the sag
    // of the flat triangle, which corners lying on the surface would not.
    centroids.Point(Point3(sum.x / 3.0, sum.y / 3.0, sum.z / 3.0), nullptr);
    return true;
}

// The face's triangles and strips measured; false when one cannot be read.
bool MeasureFace(const RkSolidFaceTessData& face, const RkgSurface& surface, double scale,
                 BrepTessellationFigures& figures) {
    const RkPoolOfPoints* pool = face.pool.GetPointer();
    if (pool == nullptr) {
        return false;
    }
    // The maxima continue from the faces measured before, with the -1 of an unmeasured model
    // raised to 0 for the comparison. They stay in locals so that a face that fails halfway does
    // not change the model's distances.
    double vertexWorst = std::max(figures.vertexDistance, 0.0);
    double centroidWorst = std::max(figures.centroidDistance, 0.0);
    const Measure vertices{surface, scale, &vertexWorst, &figures.unprojected};
    const Measure centroids{surface, scale, &centroidWorst, &figures.unprojected};
    const std::unordered_map<std::uint32_t, Point2> uvs = StripeUVs(face);
    std::uint32_t count = 0;
    for (std::uint32_t t = 0; t < face.triangles.size; ++t) {
        const TriangleIndices& triangle = face.triangles.data[t];
        const std::uint32_t corners[3] = {triangle.corners[0].point, triangle.corners[1].point,
                                          triangle.corners[2].point};
        if (!MeasureTriangle(*pool, corners, uvs, vertices, centroids)) {
            return false;
        }
        ++count;
    }
    for (std::uint32_t s = 0; s < face.triangleStrips.size; ++s) {
        const RkgArray<PointNormalIndex>& entries = face.triangleStrips.data[s].Indices;
        // Each entry from the third on closes a triangle with the two before it: five entries give
        // (0,1,2), (1,2,3) and (2,3,4). Starting at 2 also passes over strips too short for a
        // triangle. The alternating winding needs no care, as distances do not depend on corner
        // order.
        for (std::uint32_t k = 2; k < entries.size; ++k) {
            const std::uint32_t corners[3] = {entries.data[k - 2].point, entries.data[k - 1].point,
                                              entries.data[k].point};
            if (!MeasureTriangle(*pool, corners, uvs, vertices, centroids)) {
                return false;
            }
            ++count;
        }
    }
    // Reached only when the whole face could be read; the early returns skip its triangles and
    // distances, but the unprojected count was raised directly and keeps what it got.
    figures.triangles += count;
    // A face without triangles must not turn the -1 into a 0, which would read as a perfect fit.
    if (count > 0) {
        figures.vertexDistance = vertexWorst;
        figures.centroidDistance = centroidWorst;
    }
    return true;
}

// Gives null both for a missing item and for one of another type, so the caller has a single case
// to test.
RkSolidFaceTessData* AsFaceData(RkTessData* item) {
    if (item == nullptr || !item->IsOfType(kRkSolidFaceTessDataType)) {
        return nullptr;
    }
    return static_cast<RkSolidFaceTessData*>(item);
}

std::string Significant(double value) {
    char text[32];
    // Three significant digits: 0.0123456 becomes 0.0123 and 1234.5 becomes 1.23e+03.
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

// Each part definition of the tree once, in the order the tree prints them:
// depth first, sons in their order, an occurrence met again passed over. An
// explicit stack: a file's tree is as deep as its writer made it.
template <typename Visit>
void ForEachPart(RkModelFile& model, Visit&& visit) {
    std::vector<RkProductOccurence*> stack;
    std::unordered_set<const RkProductOccurence*> seenOccurrences;
    std::unordered_set<const RkPartDefinition*> seenParts;
    const auto pushSons = [&](const RkProductOccurenceList& sons) {
        // Pushed last to first, so that the first son is popped first: sons A, B, C go on as C, B,
        // A. The decrement inside the condition lets the unsigned index stop at 0 and handles an
        // empty list.
        for (std::uint32_t i = sons.size; i-- > 0;) {
            RkProductOccurence* son = sons.data[i].GetPointer();
            // This only keeps the stack small. An occurrence can be pushed twice before it is
            // visited, so the insert after the pop is what decides.
            if (son != nullptr && seenOccurrences.count(son) == 0) {
                stack.push_back(son);
            }
        }
    };
    pushSons(model.ProductOccurences());
    while (!stack.empty()) {
        RkProductOccurence* occurrence = stack.back();
        stack.pop_back();
        // Also ends the walk on a tree that refers back to itself.
        if (!seenOccurrences.insert(occurrence).second) {
            continue;
        }
        // Different occurrences may share one part definition, so parts have their own set; a part
        // already seen is skipped, but the occurrence's sons are still walked.
        if (RkPartDefinition* part = occurrence->GetPartDefinition();
            part != nullptr && seenParts.insert(part).second) {
            visit(*part);
        }
        pushSons(occurrence->Sons());
    }
}

struct KindWords {
    std::uint32_t prcType;
    const char* one;
    const char* many;
};

// The kinds the tree prints, as the line names them; the poly B-rep models
// are the file's meshes, the poly wires its wires.
constexpr KindWords kKindWords[] = {
    {237, "mesh", "meshes"},
    {238, "wire", "wires"},
    {233, "curve", "curves"},
    {236, "point set", "point sets"},
    {235, "plane", "planes"},
    {234, "direction", "directions"},
    {239, "set", "sets"},
    {240, "coordinate system", "coordinate systems"},
};

// Only a count of exactly 1 takes the singular.
std::string Counted(std::uint32_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::map<std::uint32_t, std::uint32_t> CountItemKinds(RkModelFile& model) {
    std::map<std::uint32_t, std::uint32_t> kinds;
    ForEachPart(model, [&kinds](RkPartDefinition& part) {
        const RkPartDefinition::ItemList& items = part.RepresentationItems();
        for (std::uint32_t i = 0; i < items.size; ++i) {
            // Empty slots are passed over; a kind met for the first time starts from the 0 that
            // the map creates.
            if (const RkRepresentationItem* item = items.data[i].GetPointer()) {
                ++kinds[item->GetPRCType()];
            }
        }
    });
    return kinds;
}

std::string NoBrepModelLine(const std::map<std::uint32_t, std::uint32_t>& kinds) {
    std::string held;
    // The first loop only adds up the kinds that have no words; the second goes through
    // kKindWords, so the line follows that table's order and not the numeric order of the map.
    // Counts {237: 2, 238: 1, 999: 3} give "2 meshes, 1 wire, 3 other items".
    std::uint32_t others = 0;
    for (const auto& [kind, count] : kinds) {
        // The kind is copied by an init capture because C++17 lambdas cannot capture a structured
        // binding by its name.
        const bool named = std::any_of(std::begin(kKindWords), std::end(kKindWords),
                                       [kind = kind](const KindWords& words) { return words.prcType == kind; });
        others += named ? 0 : count;
    }
    const auto add = [&held](const std::string& part) { held += (held.empty() ? "" : ", ") + part; };
    for (const KindWords& words : kKindWords) {
        if (const auto found = kinds.find(words.prcType); found != kinds.end()) {
            add(Counted(found->second, words.one, words.many));
        }
    }
    if (others != 0) {
        add(Counted(others, "other item", "other items"));
    }
    return "no B-rep model to tessellate: " + (held.empty() ? std::string("no representation items") : held);
}

namespace {

// The figures of each B-rep model of the parts it is given, a line each.
class BrepFigures {
public:
    // The stream is borrowed: lines are written to it as the parts come in, and it is not closed
    // here.
    BrepFigures(std::FILE* out, bool keep) : out_(out), keep_(keep) {}

    void Part(RkPartDefinition& part) {
        const RkPartDefinition::ItemList& items = part.RepresentationItems();
        for (std::uint32_t i = 0; i < items.size; ++i) {
            RkRepresentationItem* item = items.data[i].GetPointer();
            if (item != nullptr && item->GetPRCType() == kPrcBrepModel) {
                Model(static_cast<RkBrepModel&>(*item));
            }
        }
    }

    // Starts true and can only fall, so it is also true when no model was met; AnyModel tells the
    // two apart.
    bool AllGood() const { return good_; }
    bool AnyModel() const { return models_ != 0; }

private:
    void Model(RkBrepModel& model) {
        // Counted before the attempt, so a model whose tessellation fails still counts as one that
        // was there.
        ++models_;
        const BrepTessellationFigures figures = TessellateBrepModel(model, keep_);
        std::fprintf(out_, "%s\n", FiguresLine(Printable(Utf8(model.GetNameCopy())), figures).c_str());
        if (figures.status != 0 || figures.failed != 0 || figures.unprojected != 0) {
            good_ = false;
        }
    }

    std::FILE* out_;
    bool keep_;
    bool good_ = true;
    std::uint32_t models_ = 0;
};

}  // namespace

namespace {

// The measured face tessellations gathered into the model's stored
// tessellation, with the parameters they were made with; false when the
// gathering refuses them.
bool KeepTessellation(RkBrepModel& model, RkGraphicParameters& parameters) {
    RkgCountedPtr<RkCalcArrayOfSolidFaceTessData> stored(new RkCalcArrayOfSolidFaceTessData);
    // Refusal comes before the model is touched, so its earlier stored tessellation stays, and the
    // counted pointer frees the new array.
    if (stored->SetFromArrayOfTessData(*parameters.Results) != 0) {
        return false;
    }
    // The parameters are copied first and then Results and Auxiliary are released on the copy
    // alone, leaving the caller's parameters as they are. The face data itself was already
    // gathered above.
    stored->parameters = parameters;
    stored->parameters.Results.Release();
    stored->parameters.Auxiliary.Release();
    model.SetStoredTessellation(stored.GetPointer());
    return true;
}

}  // namespace

BrepTessellationFigures TessellateBrepModel(RkBrepModel& model, bool keep) {
    BrepTessellationFigures figures;
    RkBrepData* data = model.GetBrepData();
    if (data == nullptr) {
        // The status for failures found in this function rather than returned by GetTessellation;
        // FiguresLine prints it as 4294967295.
        figures.status = 0xFFFFFFFF;
        return figures;
    }
    RkGraphicParameters parameters;
    parameters.Options = RkGraphicParameters::kFirstPass | RkGraphicParameters::kSecondPass;
    // The figures are declared outside the try block, so that a failed assertion anywhere in
    // tessellating, triangulating, measuring or keeping still returns them with a failure status.
    try {
        figures.status = model.GetTessellation(parameters);
        // The remaining figures keep their defaults here, which is why readers must look at the
        // status first.
        if (figures.status != 0) {
            return figures;
        }
        figures.chordHeight = parameters.ChordHeight;
        RkgArray<RkFace*> faces;
        (void)data->GetFaces(faces, nullptr);
        figures.faces = faces.size;
        const RkgArray<RkgCountedPtr<RkTessData>>& items = parameters.Results->Items;
        const double scale = model.CurrentScale();
        // Result i belongs to face i. If there are fewer results than faces, the faces left over
        // get a null and count as failed instead of reading past the end.
        for (std::uint32_t i = 0; i < faces.size; ++i) {
            RkSolidFaceTessData* face = i < items.size ? AsFaceData(items.data[i].GetPointer()) : nullptr;
            const RkgSurface* surface = faces.data[i] != nullptr ? faces.data[i]->Surface().GetPointer() : nullptr;
            // The order matters: the null tests protect the calls after them, and the triangles
            // are measured only once Triangulate has succeeded. A failing face is counted and the
            // loop goes on, so tessellated plus failed equals faces.
            if (face == nullptr || surface == nullptr || face->Triangulate(surface, 0) != 0 ||
                !MeasureFace(*face, *surface, scale, figures)) {
                ++figures.failed;
                continue;
            }
            ++figures.tessellated;
        }
        // One failed face is enough to leave the model's stored tessellation alone. The status
        // then stays 0, and the failed count alone reports the trouble.
        if (keep && figures.failed == 0 && !KeepTessellation(model, parameters)) {
            figures.status = 0xFFFFFFFF;
        }
    } catch (const RkStrongAssertFailed&) {
        // Damaged data that a read let through: a failure, not a crash.
        figures.status = 0xFFFFFFFF;
    }
    return figures;
}

std::string FiguresLine(const std::string& name, const BrepTessellationFigures& figures) {
    std::string line = "brep model";
    if (!name.empty()) {
        line += " \"" + name + "\"";
    }
    // Tested before anything else, because the counts and distances mean nothing after a failure.
    if (figures.status != 0) {
        return line + ": tessellation failed (status " + std::to_string(figures.status) + ")";
    }
    line += ": " + std::to_string(figures.tessellated) + " faces tessellated, " + std::to_string(figures.failed) +
            " failed, " + std::to_string(figures.triangles) + " triangles, chord height " +
            Significant(figures.chordHeight);
    // The distance is still -1 when no triangle was measured; printing it would look like a
    // figure.
    if (figures.vertexDistance < 0.0) {
        return line + ", nothing measured";
    }
    line += ", vertex distance " + Significant(figures.vertexDistance) + ", centroid distance " +
            Significant(figures.centroidDistance);
    if (figures.unprojected != 0) {
        line += ", " + std::to_string(figures.unprojected) + " points not projected";
    }
    return line;
}

// Parts are visited once even if several occurrences share them, so visit does not get a model
// again through a second occurrence of its part.
void ForEachBrepModel(RkModelFile& model, const std::function<void(RkBrepModel&)>& visit) {
    ForEachPart(model, [&visit](RkPartDefinition& part) {
        const RkPartDefinition::ItemList& items = part.RepresentationItems();
        for (std::uint32_t i = 0; i < items.size; ++i) {
            RkRepresentationItem* item = items.data[i].GetPointer();
            if (item != nullptr && item->GetPRCType() == kPrcBrepModel) {
                visit(static_cast<RkBrepModel&>(*item));
            }
        }
    });
}

bool PrintBrepTessellations(RkModelFile& model, std::FILE* out, bool keep) {
    BrepFigures figures(out, keep);
    // Each model's line is printed during this walk; the tree is walked a second time, for the
    // item counts, only if no model turned up.
    ForEachPart(model, [&figures](RkPartDefinition& part) { figures.Part(part); });
    if (!figures.AnyModel()) {
        // Asked for and not done: say so, and what there is instead.
        std::fprintf(out, "%s\n", NoBrepModelLine(CountItemKinds(model)).c_str());
    }
    // Also true for a file without B-rep models: the line printed above is the only sign of that
    // case.
    return figures.AllGood();
}

}  // namespace palvex::host
