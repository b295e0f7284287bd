// Face items of stored tessellations: the faceted items of requested faces,
// or the curve of one edge of a face. A calculated tessellation holds one
// record per face, or (flag 0x10, one record) one record for all faces, as
// the raw form always does; then a face is one entity of that record.

#include "geometry/RkCurve.h"
#include "geometry/RkPolyBrepModel.h"
#include "geometry/RkRepresentationItem.h"
#include "legacy/RkBrepExtractParameters.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "tessellation/stored/RkStoredW2DTessData.h"
#include "tessellation/stored/StoredFaceArrayChecks.h"

namespace {

constexpr std::uint32_t kFailure = 0xFFFFFFFFu;
using Items = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

// What one request makes, kept apart so that it is handed out in one order:
// the edge curve, the triangles, the per-face items, the single face item.
struct Made {
    RkgCountedPtr<RkRepresentationItem> edge;
    Items triangles;
    Items faces;
    RkgCountedPtr<RkRepresentationItem> single;
    bool succeeded = false;
};

void Place(const RkgCountedPtr<RkRepresentationItem>& item, RkCoordinateSystem* system, Items& output) {
    if (!item) {
        return;
    }
    if (system != nullptr) {
        item->AssignCoordinateSystem(system);
    }
    output.Append(item);
}

// The curve of wire edge `edge` of loop `loop`; no item when the edge has too
// few points for a curve, which still counts as an answer.
bool EdgeCurve(const RkAnySolidFaceTessData& record, const RkStoredSTessData& tessellation, std::int32_t loop,
               std::int32_t edge, Made& made) {
    RkgCurve* curve = nullptr;
    if (record.MakeWireEdgeCurve(tessellation.coordinates.data, tessellation.wireIndices.data, loop, edge, curve) !=
        0) {
        return false;
    }
    if (curve != nullptr) {
        made.edge = RkgCountedPtr<RkRepresentationItem>(new RkCurve(curve));
    }
    return true;
}

// Triangle items or one faceted item of a record of one face.
bool WholeRecord(const RkAnySolidFaceTessData& record, const RkStoredSTessData& tessellation,
                 const RkBrepExtractParameters& parameters, Items& triangles,
                 RkgCountedPtr<RkRepresentationItem>& item) {
    if (parameters.WholeFaces == 0 && parameters.SingleItemPerFace == 0) {
        return record.MakeTriangleFaces(tessellation, triangles) == 0;
    }
    RkPolyBrepModel* const model = record.MakeFacePolyBrepModel(tessellation, parameters.FaceItemForm != 0);
    if (model == nullptr) {
        return false;
    }
    item = RkgCountedPtr<RkRepresentationItem>(model);
    return true;
}

// The same for entity `face` of a record shared by all faces.
bool EntityOfRecord(const RkAnySolidFaceTessData& record, const RkStoredSTessData& tessellation,
                    const RkBrepExtractParameters& parameters, std::int32_t face, Items& triangles, Items& faces) {
    if (face < 0 || static_cast<std::uint32_t>(face) >= record.GetNumberOfTriangulatedEntities()) {
        return false;
    }
    if (parameters.WholeFaces == 0 && parameters.SingleItemPerFace == 0) {
        const std::uint32_t before = triangles.size;
        return record.MakeEntityTriangleFaces(tessellation, face, triangles) == 0 && triangles.size > before;
    }
    RkPolyBrepModel* const model = record.MakeEntityPolyBrepModel(tessellation, face);
    if (model == nullptr) {
        return false;
    }
    faces.Append(RkgCountedPtr<RkRepresentationItem>(model));
    return true;
}

bool AsksEdge(const RkBrepExtractParameters& p) { return p.FaceIndex != -1 && p.EdgeIndex != -1; }
bool AsksFace(const RkBrepExtractParameters& p) {
    return p.FaceIndex != -1 && p.LoopIndex == -1 && p.EdgeIndex == -1;
}

// One record for all faces: faces are its entities.
void FromSharedRecord(const RkAnySolidFaceTessData& record, const RkStoredSTessData& tessellation,
                      const RkBrepExtractParameters& parameters, Made& made) {
    if (!palvex::detail::StoredFaceFitsArrays(record, tessellation)) {
        return;
    }
    if (AsksEdge(parameters)) {
        made.succeeded = EdgeCurve(record, tessellation, parameters.LoopIndex, parameters.EdgeIndex, made);
    } else if (AsksFace(parameters)) {
        made.succeeded =
            EntityOfRecord(record, tessellation, parameters, parameters.FaceIndex, made.triangles, made.faces);
    } else if (parameters.FaceList != nullptr) {
        const RkgArray<std::uint32_t>& list = *parameters.FaceList;
        for (std::uint32_t i = 0; i < list.size; ++i) {
            // Entities the record lacks are skipped like faces that give nothing.
            if (list.data[i] <= 0x7FFFFFFFu &&
                EntityOfRecord(record, tessellation, parameters, static_cast<std::int32_t>(list.data[i]),
                               made.triangles, made.faces)) {
                made.succeeded = true;
            }
        }
    }
}

std::uint32_t HandOut(Made& made, RkCoordinateSystem* system, Items& output) {
    if (!made.succeeded) {
        output.Clear();
        return kFailure;
    }
    Place(made.edge, system, output);
    for (std::uint32_t i = 0; i < made.triangles.size; ++i) {
        Place(made.triangles.data[i], system, output);
    }
    for (std::uint32_t i = 0; i < made.faces.size; ++i) {
        Place(made.faces.data[i], system, output);
    }
    Place(made.single, system, output);
    return 0;
}

}  // namespace

std::uint32_t RkAnyTessData::ExtractFaceItems(const RkBrepExtractParameters&, RkCoordinateSystem*, Items&) {
    return kFailure;
}

std::uint32_t RkStoredW2DTessData::ExtractFaceItems(const RkBrepExtractParameters&, RkCoordinateSystem*, Items&) {
    return 0;
}

std::uint32_t RkStoredSCalcTessData::ExtractFaceItems(const RkBrepExtractParameters& parameters,
                                                      RkCoordinateSystem* coordinateSystem, Items& output) {
    output.Clear();
    if (parameters.FaceIndex == -1 && parameters.FaceList == nullptr) {
        return kFailure;
    }
    Made made;
    if (IsFlag0x10() && faces.size == 1) {
        FromSharedRecord(faces.data[0], *this, parameters, made);
        return HandOut(made, coordinateSystem, output);
    }
    if (parameters.FaceIndex < -1 ||
        (parameters.FaceIndex != -1 && static_cast<std::uint32_t>(parameters.FaceIndex) >= faces.size)) {
        return kFailure;
    }
    if (AsksEdge(parameters) || AsksFace(parameters)) {
        const RkAnySolidFaceTessData& record = faces.data[parameters.FaceIndex];
        if (palvex::detail::StoredFaceFitsArrays(record, *this)) {
            made.succeeded = AsksEdge(parameters)
                                 ? EdgeCurve(record, *this, parameters.LoopIndex, parameters.EdgeIndex, made)
                                 : WholeRecord(record, *this, parameters, made.triangles, made.single);
        }
        return HandOut(made, coordinateSystem, output);
    }
    // A list of faces: each face's item is handed out as it is made.
    if (parameters.FaceList != nullptr) {
        const RkgArray<std::uint32_t>& list = *parameters.FaceList;
        for (std::uint32_t i = 0; i < list.size; ++i) {
            if (list.data[i] >= faces.size || !palvex::detail::StoredFaceFitsArrays(faces.data[list.data[i]], *this)) {
                continue;
            }
            RkgCountedPtr<RkRepresentationItem> item;
            if (WholeRecord(faces.data[list.data[i]], *this, parameters, made.triangles, item)) {
                made.succeeded = true;
                Place(item, coordinateSystem, output);
            }
        }
    }
    if (!made.succeeded) {
        output.Clear();
        return kFailure;
    }
    for (std::uint32_t i = 0; i < made.triangles.size; ++i) {
        Place(made.triangles.data[i], coordinateSystem, output);
    }
    return 0;
}

std::uint32_t RkStoredSRawTessData::ExtractFaceItems(const RkBrepExtractParameters& parameters,
                                                     RkCoordinateSystem* coordinateSystem, Items& output) {
    output.Clear();
    if (parameters.FaceIndex == -1 && parameters.FaceList == nullptr) {
        return kFailure;
    }
    Made made;
    const RkAnySolidFaceTessData* const record = GetFace(0);
    if (record != nullptr) {
        FromSharedRecord(*record, *this, parameters, made);
    }
    return HandOut(made, coordinateSystem, output);
}

std::uint32_t RkStoredSRawTessData::ComputeTessellation(const RkExtractParameters& parameters, double /*value*/,
                                                        Items& items) {
    const auto* selection = dynamic_cast<const RkBrepExtractParameters*>(&parameters);
    if (selection == nullptr) {
        items.Clear();
        return kFailure;
    }
    return ExtractFaceItems(*selection, nullptr, items);
}
