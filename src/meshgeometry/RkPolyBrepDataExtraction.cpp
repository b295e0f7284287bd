// Extraction of one entity of poly B-rep data, or of one of its edges, as
// stand-alone representation items: a member of RkPolyBrepData defined on
// this floor because it builds B-rep and poly B-rep models and curves.

#include <cstdint>

#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPolyBrepModel.h"
#include "legacy/RkBrepExtractParameters.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "meshgeometry/PolyBrepEntityBrepModels.h"
#include "meshgeometry/PolyBrepEntityPolyBrepModels.h"
#include "tessellation/polybrep/PolyBrepEntityBoxes.h"
#include "tessellation/polybrep/PolyBrepEntityEdgeCurves.h"

namespace {

using Items = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

// What a producer made, in the order the items are handed out.
struct Extracted {
    // A request fills just one of these four members, by its mode and the entity's kind. The
    // others stay empty, so ExtractEntity can test them in turn without knowing which producer
    // ran.
    RkgCountedPtr<RkgCurve> curve;
    RkgCountedPtr<RkBrepModel> model;
    RkBrepModelList triangles;
    RkgCountedPtr<RkPolyBrepModel> polyModel;
};

// Edge B of loop or sub-entity A, through the entity's own edge-curve
// producer; a negative edge index names no edge.
std::int32_t EdgeOf(const TriangleIndices& t, const RkgCountedPtr<RkPoolOfPoints>& points, std::int32_t,
                    std::int32_t edge, RkgCountedPtr<RkgCurve>& out) {
    // A triangle has no loops, so the sub-index is dropped. The sign is tested before the cast,
    // which would turn -1 into 4294967295.
    return edge < 0 ? -1 : CreateEdgeCurve(t, points, static_cast<std::uint32_t>(edge), out);
}
std::int32_t EdgeOf(const TriangleOneNormal& t, const RkgCountedPtr<RkPoolOfPoints>& points, std::int32_t,
                    std::int32_t edge, RkgCountedPtr<RkgCurve>& out) {
    return edge < 0 ? -1 : CreateEdgeCurve(t, points, static_cast<std::uint32_t>(edge), out);
}
// Serves the entity types other than the two triangle records, which match the overloads above
// exactly and are preferred by overload resolution.
template <class Entity>
std::int32_t EdgeOf(const Entity& e, const RkgCountedPtr<RkPoolOfPoints>& points, std::int32_t sub,
                    std::int32_t edge, RkgCountedPtr<RkgCurve>& out) {
    // Fans and strips do not read the sub-index; a poly face without a loop
    // number (-1) names no loop.
    if (edge < 0) {
        return -1;
    }
    // A sub-index of -1 becomes 4294967295 in this cast, a loop number beyond those of a real
    // face.
    return CreateEdgeCurve(e, points, static_cast<std::uint32_t>(sub), static_cast<std::uint32_t>(edge), out);
}

// The four overloads differ only in the producer they call. The raw result goes into the counted
// member before the status is judged, so a model that came with a failure is dropped together with
// made.
std::int32_t SingleFace(const RkPolyFace& e, const RkgCountedPtr<RkPoolOfPoints>& p, Extracted& made) {
    RkBrepModel* out = nullptr;
    const std::int32_t status = CreateFromPolyFace(e, p, out);
    made.model = out;
    return status;
}
std::int32_t SingleFace(const RkPolyFaceNoNormal& e, const RkgCountedPtr<RkPoolOfPoints>& p, Extracted& made) {
    RkBrepModel* out = nullptr;
    const std::int32_t status = CreateFromPolyFace(e, p, out);
    made.model = out;
    return status;
}
std::int32_t SingleFace(const TriangleIndices& e, const RkgCountedPtr<RkPoolOfPoints>& p, Extracted& made) {
    RkBrepModel* out = nullptr;
    const std::int32_t status = CreateFromTriangle(e, p, out);
    made.model = out;
    return status;
}
std::int32_t SingleFace(const TriangleOneNormal& e, const RkgCountedPtr<RkPoolOfPoints>& p, Extracted& made) {
    RkBrepModel* out = nullptr;
    const std::int32_t status = CreateFromTriangle(e, p, out);
    made.model = out;
    return status;
}

// Runs write straight into the list of models, since one entity can give several.
std::int32_t PerTriangle(const RkTriangleFan& e, const RkgCountedPtr<RkPoolOfPoints>& p, Extracted& made) {
    return CreateFromTriangleFan(e, p, made.triangles);
}
std::int32_t PerTriangle(const RkTriangleFanNoNormal& e, const RkgCountedPtr<RkPoolOfPoints>& p, Extracted& made) {
    return CreateFromTriangleFan(e, p, made.triangles);
}
std::int32_t PerTriangle(const RkTriangleStripe& e, const RkgCountedPtr<RkPoolOfPoints>& p, Extracted& made) {
    return CreateFromTriangleStripe(e, p, made.triangles);
}
std::int32_t PerTriangle(const RkTriangleStripeNoNormal& e, const RkgCountedPtr<RkPoolOfPoints>& p,
                         Extracted& made) {
    return CreateFromTriangleStripe(e, p, made.triangles);
}

// The only producer that needs the tolerance; the others work from the entity and the points
// alone.
template <class Entity>
std::int32_t AsPolyModel(const Entity& entity, const RkgCountedPtr<RkPoolOfPoints>& points, double tolerance,
                         Extracted& made) {
    RkPolyBrepModel* out = nullptr;
    const std::int32_t status = CreatePolyBrepModelFromEntity(entity, points, tolerance, out);
    made.polyModel = out;
    return status;
}

enum class Mode { Edge, Whole };

// Holds references to the caller's parameters and to the data's pool, so it must not outlive the
// ExtractEntity call that fills it.
struct Request {
    const RkBrepExtractParameters& parameters;
    Mode mode;
    const RkgCountedPtr<RkPoolOfPoints>& points;
    double tolerance;
};

// For poly faces and triangles. An edge request wins over the flag; after that, a nonzero
// WholeFaces gives a poly B-rep model and zero gives a B-rep model.
template <class Entity>
std::int32_t ProduceFace(const Entity& entity, const Request& r, Extracted& made) {
    if (r.mode == Mode::Edge) {
        return EdgeOf(entity, r.points, r.parameters.LoopIndex, r.parameters.EdgeIndex, made.curve);
    }
    if (r.parameters.WholeFaces != 0) {
        return AsPolyModel(entity, r.points, r.tolerance, made);
    }
    return SingleFace(entity, r.points, made);
}

// For fans and strips, which read SingleItemPerFace and not WholeFaces. With a fan of four
// triangles, a nonzero flag asks for one poly B-rep model and zero asks for B-rep models per
// triangle.
template <class Entity>
std::int32_t ProduceRun(const Entity& entity, const Request& r, Extracted& made) {
    if (r.mode == Mode::Edge) {
        return EdgeOf(entity, r.points, r.parameters.LoopIndex, r.parameters.EdgeIndex, made.curve);
    }
    if (r.parameters.SingleItemPerFace != 0) {
        return AsPolyModel(entity, r.points, r.tolerance, made);
    }
    return PerTriangle(entity, r.points, made);
}

// Assigns the coordinate system, if there is one, before the item joins the list. The list entry
// holds a counted reference to the item.
void Hand(RkRepresentationItem* item, RkCoordinateSystem* system, Items& items) {
    if (system != nullptr) {
        (void)item->AssignCoordinateSystem(system);
    }
    items.Append(RkgCountedPtr<RkRepresentationItem>(item));
}

}  // namespace

// Picks the entity by FaceIndex, lets one producer fill made, then hands the results out. Returns
// 0 or -1, and items is filled only on success.
std::int32_t RkPolyBrepData::ExtractEntity(const RkBrepExtractParameters& parameters, RkCoordinateSystem* system,
                                           RkgArray<RkgCountedPtr<RkRepresentationItem>>& items) const {
    // Cleared before the first check, so that a failed call leaves an empty list and not the items
    // of an earlier one.
    items = Items();
    if (parameters.FaceIndex == -1) {
        return -1;
    }
    std::uint8_t kind = 0;
    std::uint32_t local = 0;
    // Splits the index over the whole data into an entity kind and a position within that kind's
    // array.
    if (LocateEntity(parameters.FaceIndex, kind, local) != 0) {
        return -1;
    }
    Mode mode = Mode::Whole;
    // Every value but -1 selects edge mode. An index of -2 therefore gets as far as EdgeOf, which
    // refuses it, and does not fall back to the whole entity.
    if (parameters.EdgeIndex != -1) {
        mode = Mode::Edge;
    } else if (parameters.LoopIndex != -1) {
        // A loop alone cannot be extracted: loop 0 with edge -1 ends here, while loop 0 with edge
        // 2 goes on in edge mode.
        return -1;
    }
    const Request request{parameters, mode, pool, Tolerance};
    Extracted made;
    // Starts as failure, so a kind that no case handles ends in -1.
    std::int32_t status = -1;
    const auto at = static_cast<std::int32_t>(local);
    switch (kind) {
        case kPolyBrepPolyFaces: status = ProduceFace(PolyFaces[at], request, made); break;
        case kPolyBrepTriangles: status = ProduceFace(Triangles[at], request, made); break;
        case kPolyBrepFans: status = ProduceRun(Fans[at], request, made); break;
        case kPolyBrepStrips: status = ProduceRun(Strips[at], request, made); break;
        case kPolyBrepPolyFacesOneNormal: status = ProduceFace(PolyFacesOneNormal[at], request, made); break;
        case kPolyBrepTrianglesOneNormal: status = ProduceFace(TrianglesOneNormal[at], request, made); break;
        case kPolyBrepFansOneNormal: status = ProduceRun(FansOneNormal[at], request, made); break;
        case kPolyBrepStripsOneNormal: status = ProduceRun(StripsOneNormal[at], request, made); break;
        default: break;
    }
    // Whatever code a producer failed with, the caller sees -1. Nothing has been handed out yet,
    // so items is still empty.
    if (status != 0) {
        return -1;
    }
    // A bare curve is not a representation item, so it is wrapped in one first.
    if (made.curve) {
        Hand(new RkCurve(made.curve.GetPointer()), system, items);
    }
    if (made.model) {
        Hand(made.model.GetPointer(), system, items);
    }
    // The models keep the order in which the producer listed them.
    for (std::uint32_t i = 0; i < made.triangles.size; ++i) {
        Hand(made.triangles.data[i].GetPointer(), system, items);
    }
    if (made.polyModel) {
        Hand(made.polyModel.GetPointer(), system, items);
    }
    return 0;
}
