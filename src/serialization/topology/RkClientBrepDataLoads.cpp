// What client B-rep data answers before its content is loaded, and the
// client's on-demand reads and retessellation.

#include <cmath>

#include "legacy/brep/RkOldPureBrep.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "topology/RkClientBrepData.h"
#include "triangulation/face/TriangulateFace.h"
#include "triangulation/fill/BuildFillStripes.h"
#include "triangulation/fill/BuildIsoCurves.h"

namespace {

constexpr std::uint32_t kOldPureBrepType = 1000031;
// This ratio and the angle below stand in when TessellateStoredFaces is passed 0 for them.
constexpr std::uint32_t kDefaultRatio = 50;
constexpr std::uint32_t kDefaultAngle = 40;
constexpr std::uint32_t kRetessellationOptions = 6;

// Shared by every instance while its topology is not loaded.
RkBrepData::ConnexList& EmptyConnexes() {
    // Connexes has to return a reference even with nothing loaded. Callers must not append to this
    // list: every unloaded instance would then show the entry.
    static RkBrepData::ConnexList empty;
    return empty;
}

// The type test is what makes the static_cast valid. An absent owner and an owner of another type
// both give null, which callers take as "no scale and no faces to rebuild".
RkOldPureBrep* PureBrepOwner(const RkBrepData& data) {
    RkRepresentationItem* const owner = data.GetOwner();
    return owner != nullptr && owner->IsOfType(kOldPureBrepType) ? static_cast<RkOldPureBrep*>(owner) : nullptr;
}

// The pool of the first entry that has one.
template <typename Entry>
RkPoolOfPoints* FirstPool(const RkgArray<RkgCountedPtr<Entry>>& items) {
    // Null entries and entries without a pool are passed over. The pointer returned is borrowed;
    // the entry it came from goes on holding the pool.
    for (std::uint32_t i = 0; i < items.size; ++i) {
        if (items.data[i] && items.data[i]->pool) {
            return items.data[i]->pool.GetPointer();
        }
    }
    return nullptr;
}

// Fill pass, iso-curve pass when band counts are asked, triangulation; a
// face the stripe tessellator cannot prepare is left as it is rather than
// triangulated from nothing.
void RetessellateFace(RkSolidFaceTessData& face, const RkgSurface& surface, RkGraphicParameters& parameters,
                      bool bands) {
    if (BuildFillStripesForFace(face, surface, parameters) != 0) {
        return;
    }
    if (bands && BuildIsoCurves(face, surface, parameters) != 0) {
        return;
    }
    TriangulateFace(&face, surface, 0, 0, nullptr, nullptr, nullptr);
}

}  // namespace

// False in every load state, so a body whose content has not been read yet is not taken for an
// empty one.
bool RkClientBrepData::IsEmpty() const { return false; }

RkBrepData::ConnexList& RkClientBrepData::Connexes() {
    return topologyLoaded != 0 ? RkBrepData::Connexes() : EmptyConnexes();
}

const RkBrepData::ConnexList& RkClientBrepData::Connexes() const noexcept {
    return topologyLoaded != 0 ? RkBrepData::Connexes() : EmptyConnexes();
}

bool RkClientBrepData::IsSolid() const { return topologyLoaded != 0 && RkBrepData::IsSolid(); }

bool RkClientBrepData::HasSingleConnex() const { return topologyLoaded != 0 && RkBrepData::HasSingleConnex(); }

// The answer depends on how much has been read: the topology's own count, else the number of
// surfaces read, else 0. The count from the delayed record, faceCount, is not consulted here.
std::uint32_t RkClientBrepData::FaceCount() const {
    if (topologyLoaded != 0) {
        return RkBrepData::FaceCount();
    }
    return surfacesLoaded != 0 ? surfaces.size : 0;
}

// Before the topology is loaded the answer is -1 and the base is not called. The queries below
// that return a status follow the same pattern and leave their output list as the caller passed
// it, except GetFaces, which may clear it.
std::int32_t RkClientBrepData::BuildVertices() { return topologyLoaded != 0 ? RkBrepData::BuildVertices() : -1; }

std::int32_t RkClientBrepData::ComputeCoEdgeOrientations() {
    return topologyLoaded != 0 ? RkBrepData::ComputeCoEdgeOrientations() : -1;
}

std::int32_t RkClientBrepData::GetCurves(RkgArray<RkgCurve*>& curves) {
    return topologyLoaded != 0 ? RkBrepData::GetCurves(curves) : -1;
}

std::int32_t RkClientBrepData::GetSurfaces(RkgArray<RkgSurface*>& out) {
    return topologyLoaded != 0 ? RkBrepData::GetSurfaces(out) : -1;
}

// The caller's list is not filled even once the topology is loaded, because the base is given null
// in its place.
bool RkClientBrepData::IsManifold(RkgArray<RkTopoItemReference>*) {
    return topologyLoaded != 0 && RkBrepData::IsManifold(nullptr);
}

std::int32_t RkClientBrepData::GetFaces(RkgArray<RkFace*>& faces, RkgArray<std::uint8_t>*) const {
    if (topologyLoaded != 0) {
        return RkBrepData::GetFaces(faces, nullptr);
    }
    // With neither topology nor surfaces the list is emptied as well. When only the surfaces are
    // loaded it keeps what the caller had in it, so -1 must be tested before the list is used.
    if (surfacesLoaded == 0) {
        faces.Clear();
    }
    return -1;
}

std::int32_t RkClientBrepData::GetFaces(FaceList& faces, RkgArray<std::uint8_t>*) {
    if (topologyLoaded != 0) {
        return RkBrepData::GetFaces(faces, nullptr);
    }
    if (surfacesLoaded == 0) {
        faces.Clear();
    }
    return -1;
}

// The two optional outputs are ignored: the base gets null for both, so a caller cannot rely on
// them being set.
RkFace* RkClientBrepData::GetFace(std::uint32_t number, std::uint8_t*, RkShell**) const {
    return topologyLoaded != 0 ? RkBrepData::GetFace(number, nullptr, nullptr) : nullptr;
}

RkFace* RkClientBrepData::GetFace(std::uint32_t number, std::uint8_t*, RkShell**) {
    return topologyLoaded != 0 ? RkBrepData::GetFace(number, nullptr, nullptr) : nullptr;
}

std::int32_t RkClientBrepData::GetVertices(RkgArray<RkgCountedPtr<RkVertex>>& vertices, RkTopoContext::PathList*) {
    return topologyLoaded != 0 ? RkBrepData::GetVertices(vertices, nullptr) : -1;
}

std::int32_t RkClientBrepData::GetEdges(RkgArray<RkgCountedPtr<RkEdge>>& edges, RkTopoContext::PathList*) {
    return topologyLoaded != 0 ? RkBrepData::GetEdges(edges, nullptr) : -1;
}

std::int32_t RkClientBrepData::GetCoEdges(RkgArray<RkgCountedPtr<RkCoEdge>>& coedges, RkTopoContext::PathList*) {
    return topologyLoaded != 0 ? RkBrepData::GetCoEdges(coedges, nullptr) : -1;
}

std::int32_t RkClientBrepData::ReservedQuery(std::uint8_t, void*) { return -1; }

// A result of 0 guarantees that the stream has a read context, and the readers below dereference
// GetReadContext on the strength of it.
std::int32_t RkClientBrepData::SelectOwnContext(RkDeserialization& stream) const {
    RkDeserializationContext* const context = stream.GetReadContext();
    if (context == nullptr) {
        return -1;
    }
    // A body whose record named no context leaves the current selection as it is.
    if (contextIndex != kNoIndex) {
        context->TopoContexts().SelectCurrentTopoContext(static_cast<std::int32_t>(contextIndex));
    }
    return 0;
}

// Reads the type id and a Boolean only to move past them, then the full topology into this body's
// own context. After a failure topologyLoaded is 0 again, so the accessors go back to their
// unloaded answers.
std::int32_t RkClientBrepData::ReadTopology(RkDeserialization& stream) {
    std::uint32_t type = 0;
    std::uint32_t flag = 0;
    if (stream.ReadTypeId(type) == 0 || stream.ReadBoolean(flag) == 0) {
        return -1;
    }
    // Raised before the read because this class's accessors answer empty or -1 while it is 0, and
    // the base would get those answers if it called one during the read. Each failure below has to
    // lower it again.
    topologyLoaded = 1;
    if (SelectOwnContext(stream) != 0) {
        topologyLoaded = 0;
        return -1;
    }
    TopoContextTables& tables = stream.GetReadContext()->TopoContexts();
    // The topology itself, not the delayed description this class reads.
    if (RkBrepData::Deserialize(stream) == 0) {
        topologyLoaded = 0;
        // The selection is dropped on failure as on success, so that what is read next does not
        // land in this body's context.
        tables.SetCurrentTopoContext(nullptr);
        return -1;
    }
    // The owner rebuilds its faces while this body's context is still the selected one.
    if (RkOldPureBrep* const owner = PureBrepOwner(*this)) {
        owner->RebuildFaces(0xFFFFFFFFu);
    }
    tables.SetCurrentTopoContext(nullptr);
    return 0;
}

// Takes the same base read as ReadTopology but raises only surfacesLoaded. The topology queries
// therefore still answer as unloaded, while FaceCount and TessellateStoredFaces can use the
// surfaces.
std::int32_t RkClientBrepData::ReadSurfaces(RkDeserialization& stream) {
    std::int32_t value = 0;
    std::uint32_t type = 0;
    std::uint32_t flag = 0;
    if (stream.ReadInteger(value) == 0 || stream.ReadTypeId(type) == 0 || stream.ReadBoolean(flag) == 0) {
        return -1;
    }
    if (SelectOwnContext(stream) != 0) {
        return -1;
    }
    TopoContextTables& tables = stream.GetReadContext()->TopoContexts();
    const std::uint32_t read = RkBrepData::Deserialize(stream);
    // Cleared before the result is tested, so both outcomes leave no context selected.
    tables.SetCurrentTopoContext(nullptr);
    if (read == 0) {
        return -1;
    }
    surfacesLoaded = 1;
    return 0;
}

std::int32_t RkClientBrepData::ReadTessellation(RkDeserialization& stream, double& chordHeight) {
    RkGraphicParameters parameters;
    std::int32_t value = 0;
    std::uint32_t refused = 0;
    if (stream.ReadInteger(value) == 0 || stream.ReadUnsignedInteger(refused) == 0) {
        return -1;
    }
    // A non-zero second word means there is no tessellation to read; the stored one is dropped
    // too.
    if (refused != 0) {
        storedTessellations.Clear();
        return -1;
    }
    RkgArray<RkgCountedPtr<RkTessData>>& results = parameters.Results->Items;
    // Seeds the result list with the faces of an earlier part, so that the read below continues on
    // them instead of starting from an empty list.
    if (stream.KeepsStoredTessellation() && storedTessellations.size != 0) {
        for (std::uint32_t i = 0; i < storedTessellations.size; ++i) {
            RkSolidFaceTessData* const face = storedTessellations.data[i].GetPointer();
            // An entry of another type goes in as null rather than being skipped, which keeps
            // position i on face i.
            results.Append(face != nullptr && face->IsOfType(kRkSolidFaceTessDataType) ? face : nullptr);
        }
        // A second part completes the pool the first part gave the faces.
        if (RkPoolOfPoints* const pool = FirstPool(storedTessellations)) {
            parameters.Results->SetPoolOfPoints(pool);
        }
    }
    // Only 1 counts as success. On failure the list of stored faces is not cleared and chordHeight
    // keeps the caller's value.
    if (parameters.Deserialize(stream) != 1) {
        return -1;
    }
    chordHeight = parameters.ChordHeight;
    // The counted pointers in results keep the seeded faces alive across this clear.
    storedTessellations.Clear();
    for (std::uint32_t i = 0; i < results.size; ++i) {
        RkTessData* const entry = results.data[i].GetPointer();
        storedTessellations.Append(entry != nullptr && entry->IsOfType(kRkSolidFaceTessDataType)
                                       ? static_cast<RkSolidFaceTessData*>(entry)
                                       : nullptr);
    }
    tessellationLoaded = 1;
    return 0;
}

// Compares the stored count with the face count of the delayed record, then looks at the last face
// alone. With faceCount 12, eleven entries are incomplete, and so are twelve whose last has
// neither triangles nor strips.
bool RkClientBrepData::HasCompleteTessellation() const {
    if (storedTessellations.size == 0 || storedTessellations.size != faceCount) {
        return false;
    }
    const RkSolidFaceTessData* const last = storedTessellations.data[storedTessellations.size - 1].GetPointer();
    return last != nullptr && last->IsOfType(kRkSolidFaceTessDataType) &&
           (last->triangles.size != 0 || last->triangleStrips.size != 0);
}

// With the topology loaded the base computes the tessellation; otherwise the stored faces are
// handed out. The stored faces are shared with the result, not copied, so a change made through
// one shows in the other.
std::uint32_t RkClientBrepData::GetTessellation(RkGraphicParameters& parameters,
                                                RkgCountedPtr<RkArrayOfTessData>& result) {
    if (topologyLoaded != 0) {
        const std::uint32_t status = RkBrepData::GetTessellation(parameters, result);
        if (status == 0 && result) {
            if (RkPoolOfPoints* const pool = FirstPool(result->Items)) {
                result->SetPoolOfPoints(pool);
            }
            // The computed result replaces the stored faces. Their references are released but the
            // array keeps its size.
            for (std::uint32_t i = 0; i < storedTessellations.size; ++i) {
                storedTessellations.data[i].Release();
            }
        }
        return status;
    }
    // A tessellation that was read is served even when it is incomplete; one that was not marked
    // as read must pass the completeness test.
    if (tessellationLoaded == 0 && !HasCompleteTessellation()) {
        return 0xFFFFFFFF;
    }
    // An array supplied by the caller is reused, and its former entries are cleared below.
    if (!result) {
        result = new RkArrayOfTessData;
    }
    result->Items.Clear();
    for (std::uint32_t i = 0; i < storedTessellations.size; ++i) {
        result->Items.Append(storedTessellations.data[i].GetPointer());
    }
    if (RkPoolOfPoints* const pool = FirstPool(storedTessellations)) {
        result->SetPoolOfPoints(pool);
    }
    return 0;
}

// Triangulates the stored faces anew from their surfaces, without needing the topology. The chord
// height comes from the box around all stored faces, so one tolerance serves the whole body.
bool RkClientBrepData::TessellateStoredFaces(std::uint32_t ratio, std::uint32_t angle, std::int32_t bandsFirst,
                                             std::int32_t bandsSecond) {
    if (surfacesLoaded == 0 || storedTessellations.size == 0) {
        return false;
    }
    // The loop over the surfaces indexes both arrays with the same number. Surplus tessellations
    // are allowed: they count towards the box but are not triangulated again.
    if (surfaces.size > storedTessellations.size) {
        RaiseStrongAssert();
    }
    RkGraphicParameters parameters(ratio != 0 ? ratio : kDefaultRatio, angle != 0 ? angle : kDefaultAngle,
                                   kRetessellationOptions);
    const bool bands = bandsFirst != 0 || bandsSecond != 0;
    if (bands) {
        parameters.ExtraBandsFirst = static_cast<std::uint8_t>(bandsFirst);
        parameters.ExtraBandsSecond = static_cast<std::uint8_t>(bandsSecond);
    }
    // The low bytes, as the parameter set keeps them: a negative count would
    // otherwise ask the iso-curve pass for some four billion lines.
    SetIsoLineCounts(static_cast<std::uint8_t>(bandsFirst), static_cast<std::uint8_t>(bandsSecond));

    RkArrayOfTessData faces;
    for (std::uint32_t i = 0; i < storedTessellations.size; ++i) {
        faces.Items.Append(storedTessellations.data[i].GetPointer());
    }
    Box3 box;
    // A box whose minimum lies above its maximum has taken in no point, and its diagonal would
    // give a meaningless chord height.
    if (faces.ComputeBoundingBox(box, nullptr) != 0 || box.min.x > box.max.x) {
        return false;
    }
    const Point3 diagonal = Box3Diagonal(box);
    // The chord height is the box diagonal divided by the ratio: a box of 30 by 40 by 0 has a
    // diagonal of 50, which at a ratio of 50 gives 1.0.
    parameters.ChordHeight =
        std::sqrt(diagonal.x * diagonal.x + diagonal.y * diagonal.y + diagonal.z * diagonal.z) /
        parameters.SizeToChordRatio;
    parameters.ModelBox = box;

    const RkOldPureBrep* const owner = PureBrepOwner(*this);
    const double scale = owner != nullptr ? owner->CurrentScale() : 1.0;
    for (std::uint32_t i = 0; i < surfaces.size; ++i) {
        RkSolidFaceTessData* const face = storedTessellations.data[i].GetPointer();
        RkgSurface* const surface = surfaces.data[i].GetPointer();
        // Such a face keeps the tessellation it has, and the others are still processed.
        if (face == nullptr || surface == nullptr || !face->IsOfType(kRkSolidFaceTessDataType)) {
            continue;
        }
        // An exact comparison is enough to choose the short way: at scale 1 the stored surface is
        // used directly and no clone is made.
        if (scale == 1.0) {
            RetessellateFace(*face, *surface, parameters, bands);
            continue;
        }
        // The scaling goes to a clone because the stored surface serves later calls too: scaled in
        // place by 2, it would be 4 times its size after a second call.
        RkgCountedPtr<RkgSurface> copy;
        if (surface->Clone(copy) != 0 || !copy) {
            continue;
        }
        RkgAxis2Placement placement;
        // The frame is the origin with the unit x and y axes, so the equal factors scale the
        // surface about the origin without turning or moving it.
        placement.Initialize(Point3(0.0, 0.0, 0.0), Point3(1.0, 0.0, 0.0), Point3(0.0, 1.0, 0.0), 0);
        const Point3 factors(scale, scale, scale);
        if (copy->Transform(placement, &factors) != 0) {
            continue;
        }
        RetessellateFace(*face, *copy, parameters, bands);
    }
    // True tells that the pass ran, not that each face was triangulated again: faces skipped above
    // do not change the answer.
    return true;
}
