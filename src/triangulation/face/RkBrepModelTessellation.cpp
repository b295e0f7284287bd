// The three tessellation operations of B-rep models and the parameter
// preparation they share.

#include <cmath>
#include <numbers>

#include "base/output/RkMessageText.h"
#include "base/output/RkOutputFunctions.h"
#include "base/runtime/RkTessellationTimer.h"
#include "geometry/RkBrepModel.h"
#include "tessellation/RkProductTessellation.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/RkGraphicsRequest.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "tessellation/TessSettings.h"
#include "triangulation/face/SettleFaceOrientations.h"
#include "triangulation/face/TessellateProductItemHook.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "topology/RkBrepData.h"
#include "topology/swap/RkStepProtectedInMemory.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/face/TriangulateFace.h"
#include "triangulation/refinement/RkRefinementMesh.h"

namespace {

// Tessellates a B-rep model either face by face or as one refined mesh, chosen by an option bit.
// Both roads first pass through a preparation that settles the chord height and loads process-wide
// settings from the topology context. A product request is answered from an existing tessellation
// where possible; otherwise a new one is made and goes to the model's store, a callback or the
// display form. Results, box and skip flag travel in the graphic parameters handed down the calls.
constexpr std::uint32_t kRefinementMeshOption = 0x40;
constexpr std::uint32_t kMirroredOption = 0x08;
constexpr std::uint32_t kDisplayOptions = 0x01 | 0x04;
constexpr std::uint32_t kRefinementMeshCapacity = 0x100000;
// The output modes of a product tessellation request.
constexpr std::uint32_t kStoredOutput = 0;
constexpr std::uint32_t kCallbackOutput = 1;
constexpr std::uint32_t kDisplayOutput = 2;
// Read modes from this one on read tessellation only: the exact topology is
// not kept once tessellated.
constexpr std::uint32_t kTessellationOnlyReadMode = 2;

// A flat box, with equal ends on an axis, still counts as valid; one inverted on any axis does
// not, nor does one with a NaN bound.
bool IsValidBox(const Box3& box) {
    return box.max.x >= box.min.x && box.max.y >= box.min.y && box.max.z >= box.min.z;
}

double DiagonalLength(const Box3& box) {
    const Point3 d = Box3Diagonal(box);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Null both for an empty slot, as a failed face leaves, and for an entry of another type, so
// callers need a single test.
RkSolidFaceTessData* AsFaceTessellation(RkTessData* entry) {
    return entry != nullptr && entry->IsOfType(kRkSolidFaceTessDataType) ? static_cast<RkSolidFaceTessData*>(entry)
                                                                         : nullptr;
}

void ReportSkippedFaces(std::uint32_t skipped, RkGraphicParameters& parameters) {
    const std::uint32_t entries = parameters.Results.Get()->Items.size;
    const RkOutputFunctions::ReportFunction warn = GetOutputFunctions().reportWarning;
    // The division is in integers: with 12 entries the limit is 2, so 2 skipped faces give the
    // milder warning and 3 the failure message. Below 5 entries the limit is 0 and one skipped
    // face is enough.
    if (static_cast<double>(skipped) > static_cast<double>(entries / 5)) {
        warn(nullptr, GetMsgFormat(u"STEP:101", u"Tessellation failed\n"));
        return;
    }
    warn(nullptr, GetMsgFormat(u"STEP:102", u"Skip %d faces during tessellation\n"), static_cast<int>(skipped));
    parameters.FacesSkipped = 1;
}

void ScaleResults(RkGraphicParameters& parameters, double scale, bool derived) {
    parameters.ScaleResults(scale);
    // The box is scaled only when it was computed from these results; a box the caller brought
    // along is left as it is.
    if (derived) {
        Box3& box = parameters.ModelBox;
        box.min = Point3(box.min.x * scale, box.min.y * scale, box.min.z * scale);
        box.max = Point3(box.max.x * scale, box.max.y * scale, box.max.z * scale);
    }
}

void UpdateSpheres(RkArrayOfTessData& results, double scale, bool derived) {
    // Spheres are worked out again when the chord height was derived or when the radius is
    // negative, which no real sphere has. Otherwise the existing ones are only scaled, which is
    // cheaper.
    if (derived || results.BoundingSphere.radius < 0.0) {
        (void)results.ComputeBoundingSphere(derived || scale != 1.0);
        return;
    }
    if (scale == 1.0) {
        return;
    }
    (void)results.BoundingSphere.Scale(scale);
    // The face spheres take the same factor as the sphere of the whole array, so that they stay
    // consistent with it.
    for (std::uint32_t i = 0; i < results.Items.size; ++i) {
        if (RkSolidFaceTessData* face = AsFaceTessellation(results.Items.data[i].GetPointer())) {
            (void)face->boundingSphere.Scale(scale);
        }
    }
}

// Settles unknown face orientations and gives every face tessellation the
// sense its face has in the shell.
void OrientFaceTessellations(RkBrepData& data, RkArrayOfTessData& results) {
    if (!HasUnknownFaceOrientation(data)) {
        return;
    }
    (void)SettleFaceOrientations(data);
    // Runs on across shells and connexes, so the entries must be in the order of this walk, one
    // per face. With shells of 3 and 2 faces, the second shell starts at entry 3. A null entry
    // still uses up its number.
    std::uint32_t index = 0;
    const RkBrepData::ConnexList& connexes = static_cast<const RkBrepData&>(data).Connexes();
    for (std::uint32_t c = 0; c < connexes.size && index < results.Items.size; ++c) {
        const RkConnex::ShellList& shells = connexes[static_cast<std::int32_t>(c)].Get()->Shells();
        for (std::uint32_t s = 0; s < shells.size && index < results.Items.size; ++s) {
            const RkgArray<std::uint8_t>& bytes = shells[static_cast<std::int32_t>(s)].Get()->FaceOrientations();
            for (std::uint32_t f = 0; f < bytes.size && index < results.Items.size; ++f, ++index) {
                if (RkSolidFaceTessData* face = AsFaceTessellation(results.Items.data[index].GetPointer())) {
                    face->orientation = bytes.data[f] != 0 ? 1 : 0;
                }
            }
        }
    }
}

void DropConnexesInTessellationOnlyMode(RkBrepData* data, const RkTessellationRecord& record) {
    // Called once the tessellation exists or has been made, because making it needs the connexes.
    // A null data pointer is accepted.
    if (record.ReadMode >= kTessellationOnlyReadMode && data != nullptr) {
        data->Connexes().SetCapacity(0);
    }
}

// The whole model meshed at once with surface-aware refinement.
std::uint32_t TessellateByRefinementMesh(RkBrepModel& model, RkGraphicParameters& parameters) {
    RkGraphicParameters working;
    std::uint8_t derived = 0;
    // Also resets the caller's results and fills in the caller's chord height if it was 0, so it
    // has to come before the results are used below.
    const std::uint32_t status = model.PrepareTessellationParameters(parameters, working, derived);
    if (status != 0) {
        return status;
    }
    // The mesher reads the caller's parameters and works out the unit scale
    // itself; the working copy only served the process-wide settings.
    // A face of unknown orientation would get no samples and no record.
    (void)SettleRefinementTopology(*model.GetBrepData());
    RkRefinementMesh mesh(kRefinementMeshCapacity);
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    // The mesher and the results share this one pool; the indices in the results refer to its
    // points.
    parameters.Results.Get()->SetPoolOfPoints(pool.GetPointer());
    // The caller's angle is in degrees and the mesher takes radians: 10 degrees become about
    // 0.1745.
    mesh.Initialize(RkgCountedPtr<RkBrepData>(model.GetBrepData()), pool, parameters.RefinementDistance,
                    parameters.Angle * std::numbers::pi / 180.0, parameters.MinimumAngle, parameters);
    (void)mesh.SampleEdges();
    (void)mesh.BuildFaceRecords();
    RkArrayOfTessData& results = *parameters.Results.Get();
    // Only slots added by this run are checked for nulls: with 4 entries before and 10 after,
    // entries 4 to 9.
    const std::uint32_t before = results.Items.size;
    // A face that failed leaves its slot null; the request goes on with the
    // others, but says so as the stripe road does: a missing face is never
    // a silent success.
    (void)mesh.Run(parameters.Results, 0);
    parameters.FacesSkipped = 0;
    std::uint32_t skipped = 0;
    for (std::uint32_t i = before; i < results.Items.size; ++i) {
        skipped += results.Items.data[i].IsNull() ? 1u : 0u;
    }
    if (skipped > 0) {
        ReportSkippedFaces(skipped, parameters);
    }
    return 0;
}

// The data's face tessellations, each then triangulated on its surface.
std::uint32_t TessellateByFaces(RkBrepModel& model, RkGraphicParameters& parameters) {
    // Preparation, scaling, bounding spheres and orientations are done in this call; only the
    // triangulation is left for the loop below.
    const std::uint32_t status = model.GetTessellation(parameters);
    if (status != 0) {
        return status;
    }
    if (!parameters.Results) {
        return 0;
    }
    RkgArray<RkFace*> faces;
    // The face list runs parallel to the entries: faces[i] is the source of entry i, so the faces
    // must come in the order in which the entries were made.
    static_cast<const RkBrepData*>(model.GetBrepData())->GetFaces(faces, nullptr);
    const RkgArray<RkgCountedPtr<RkTessData>>& entries = parameters.Results->Items;
    for (std::uint32_t i = 0; i < entries.size; ++i) {
        RkSolidFaceTessData* face = AsFaceTessellation(entries.data[i].GetPointer());
        // A skipped face has no entry to triangulate, but the index still moves on and keeps the
        // two lists in step. A triangulation that fails does not stop the others either.
        if (face == nullptr) {
            continue;
        }
        const RkFace* source = faces[static_cast<std::int32_t>(i)];
        if (source == nullptr || !source->Surface()) {
            continue;
        }
        (void)TriangulateFace(face, *source->Surface(), static_cast<std::int32_t>(i), 0, nullptr, nullptr, nullptr);
    }
    return 0;
}

std::uint32_t TessellateByPath(RkBrepModel& model, RkGraphicParameters& parameters) {
    return (parameters.Options & kRefinementMeshOption) != 0 ? TessellateByRefinementMesh(model, parameters)
                                                             : TessellateByFaces(model, parameters);
}

// A fresh result array, so that nothing of an earlier request is reused.
void StartNewResults(RkGraphicParameters& parameters) {
    parameters.Results = new RkArrayOfTessData;
    parameters.Auxiliary.Release();
}

void RecordParameters(RkGraphicParameters& stored, const RkGraphicParameters& used) {
    stored.SizeToChordRatio = used.SizeToChordRatio;
    stored.Angle = used.Angle;
    stored.FacesSkipped = used.FacesSkipped;
    stored.ModelBox = used.ModelBox;
    stored.ChordHeight = used.ChordHeight;
    // Options add up, except the mirrored bit, which is taken from the used parameters alone.
    // Stored 0x09 with used 0x04 gives 0x05: bit 0x08 is cleared because the last run was not
    // mirrored.
    stored.Options = ((stored.Options | used.Options) & ~kMirroredOption) | (used.Options & kMirroredOption);
    stored.ExtraBandsFirst = used.ExtraBandsFirst;
    stored.ExtraBandsSecond = used.ExtraBandsSecond;
}

}  // namespace

// Fills two sets: the caller's parameters keep the chord height as asked or derived, while the
// working copy holds it divided by the scale and possibly raised. Callers tell from the difference
// whether it was raised. A nonzero return means the bounding box failed, and the working copy is
// then not filled.
std::uint32_t RkBrepModel::PrepareTessellationParameters(RkGraphicParameters& parameters,
                                                         RkGraphicParameters& working, std::uint8_t& derived) {
    RkGraphicParameters::ResetResults(parameters);
    SetIsoLineCounts(parameters.ExtraBandsFirst, parameters.ExtraBandsSecond);
    StartTessellationTimer();
    // A chord height of exactly 0 asks for one to be derived from the model's size; the flag also
    // tells the caller to replace the box later.
    derived = parameters.ChordHeight == 0.0 ? 1 : 0;
    if (derived != 0) {
        double corners[6];
        const std::uint32_t status = ComputeBoundingBox(corners, 1);
        if (status != 0) {
            return status;
        }
        const Box3 box(Point3(corners[0], corners[1], corners[2]), Point3(corners[3], corners[4], corners[5]));
        // An invalid box counts as size 1, so that the chord height stays positive. A diagonal of
        // 1000 with a ratio of 500 gives a chord of 2.
        const double size = IsValidBox(box) ? DiagonalLength(box) : 1.0;
        parameters.ChordHeight = size / parameters.SizeToChordRatio;
        parameters.ModelBox = box;
    }
    working = parameters;
    // From the caller's scaled units to the model's own: a chord of 2 at scale 1000 becomes 0.002.
    // The granularity below is compared with this value.
    working.ChordHeight = working.ChordHeight / CurrentScale();
    RkBrepData* data = brepData.Get();
    RkTopoContext* context = data->TopoContext().Get();
    if (!context->AreParametersSet()) {
        context->SetDefaultParameters();
    }
    SetTessSmallestThickness(context->GetSmallestFaceThickness());
    SetTessGranularity(context->GetGranularity());
    const double granularity = *GetTessGranularity();
    // A chord finer than the granularity is raised well above it: granularity 0.01 with chord
    // 0.005 gives 0.1. An equal chord is kept.
    if (granularity > working.ChordHeight) {
        working.ChordHeight = 10.0 * granularity;
    }
    return 0;
}

std::uint32_t RkBrepModel::SetBoxFromResults(RkGraphicParameters& parameters) {
    // An entry whose box fails leaves the box of the entries before it.
    (void)parameters.Results.Get()->ComputeBoundingBox(parameters.ModelBox, nullptr);
    return 0;
}

// Tessellates in the model's own units with the working copy, then brings the results to the
// caller's units. Skipped faces leave the status at 0 and are only reported; a failed preparation
// or a failure of the data as a whole is returned.
std::uint32_t RkBrepModel::GetTessellation(RkGraphicParameters& parameters) {
    RkGraphicParameters working;
    std::uint8_t derived = 0;
    const std::uint32_t status = PrepareTessellationParameters(parameters, working, derived);
    if (status != 0) {
        return status;
    }
    RkBrepData& data = *brepData.Get();
    const std::uint32_t skipped = data.GetTessellation(working, parameters.Results);
    // The return value is a count of skipped faces, with this one value kept for total failure, so
    // it must be tested before the count is used.
    if (skipped == 0xFFFFFFFF) {
        return skipped;
    }
    // A chord height below the context's granularity was raised to ten times
    // it: every face is then coarser than asked, and says so.
    if (working.ChordHeight != parameters.ChordHeight / CurrentScale() && parameters.Results) {
        // The test above repeats the division of the preparation, so with an unchanged scale both
        // sides are equal to the last bit unless the chord was raised.
        const RkgArray<RkgCountedPtr<RkTessData>>& items = parameters.Results->Items;
        for (std::uint32_t i = 0; i < items.size; ++i) {
            if (RkSolidFaceTessData* face = AsFaceTessellation(items.data[i].GetPointer())) {
                face->coarserThanChordHeight = 1;
            }
        }
    }
    parameters.FacesSkipped = 0;
    if (skipped > 0) {
        ReportSkippedFaces(skipped, parameters);
    }
    if (derived != 0) {
        // The box of the actual results replaces the estimate from the preparation. This comes
        // before the scaling: the data keeps the box in model units, while the caller's copy is
        // scaled below.
        SetBoxFromResults(parameters);
        data.SetBoundingBox(RkBrepData::kTessellationBox, parameters.ModelBox);
    }
    const double scale = CurrentScale();
    if (scale != 1.0) {
        ScaleResults(parameters, scale, derived != 0);
    }
    RkArrayOfTessData& results = *parameters.Results.Get();
    // Follows the scaling of the points, since spheres computed anew must enclose the scaled
    // points.
    UpdateSpheres(results, scale, derived != 0);
    OrientFaceTessellations(data, results);
    return 0;
}

std::uint32_t RkBrepModel::MakePolyItem(std::uint8_t force, RkProductTessellation& tessellation,
                                        std::uint8_t* /*unused*/) {
    const RkTessellationRecord& record = tessellation.Record();
    // A base tessellation already answers the request unless force is set; only the topology may
    // still have to go.
    if (baseTessellation && force == 0) {
        DropConnexesInTessellationOnlyMode(brepData.GetPointer(), record);
        return 0;
    }
    RkGraphicsRequest request;
    // Copies just the graphic parameters part of the record, so changes made to the request while
    // tessellating do not reach the record.
    static_cast<RkGraphicParameters&>(request) = record;
    const std::uint32_t outputMode = record.IntOption2;
    if (GetStoredTessellation() && force == 0) {
        if (outputMode != kDisplayOutput) {
            // The stored form is shared with the product's results, not tessellated again.
            tessellation.Results().Append(GetStoredTessellation());
        } else if (ComputeGraphics(request) == 0 && baseTessellation) {
            // Only once the display form exists: a conversion that made
            // nothing must not leave the model without any tessellation.
            SetStoredTessellation(nullptr);
        }
        return 0;
    }
    // Named so that it lives until the function returns, covering the tessellation and the early
    // returns below.
    [[maybe_unused]] const RkStepProtectedInMemory guard(this);
    if (outputMode == kDisplayOutput) {
        const std::uint32_t status = ComputeGraphics(request);
        if (status != 0) {
            return status;
        }
    } else {
        StartNewResults(request);
        const std::uint32_t status = TessellateByPath(*this, request);
        if (status != 0) {
            return status;
        }
        if (!request.Results) {
            return 0;
        }
        if (outputMode == kCallbackOutput) {
            (void)TessellateProductItemHook(this, request);
        } else if (outputMode == kStoredOutput) {
            // One object serves both the product's results and the model's store. It is filled and
            // given its parameters first, so a failed conversion leaves neither with a half-made
            // entry, though the status is still 0.
            RkgCountedPtr<RkCalcArrayOfSolidFaceTessData> stored(new RkCalcArrayOfSolidFaceTessData);
            if (stored->SetFromArrayOfTessData(*request.Results) == 0) {
                RecordParameters(stored->parameters, request);
                tessellation.Results().Append(RkgCountedPtr<RkAnyTessData>(stored.GetPointer()));
                SetStoredTessellation(stored.GetPointer());
            }
        }
    }
    // Last step, because the roads above read the topology; a failed tessellation returns earlier
    // and keeps it.
    DropConnexesInTessellationOnlyMode(brepData.GetPointer(), record);
    return 0;
}

// Sets the base tessellation from the stored one if there is one, else from a new tessellation. A
// status of 0 does not prove that a display form was made: a failed conversion also gives 0, so a
// caller that depends on it has to look at the base tessellation.
std::uint32_t RkBrepModel::ComputeGraphics(RkGraphicsRequest& request) {
    if (baseTessellation) {
        return 0;
    }
    RkgCountedPtr<Rk3DTessData> mesh(new Rk3DTessData);
    if (!GetStoredTessellation()) {
        // Only the face by face road gets a new result array and the display options; the
        // refinement road runs with the options as they came.
        if ((request.Options & kRefinementMeshOption) == 0) {
            StartNewResults(request);
            request.Options |= kDisplayOptions;
        }
        const std::uint32_t status = TessellateByPath(*this, request);
        if (status != 0) {
            return status;
        }
        if (!request.Results || mesh->MakeFromArrayOfTessData(*request.Results) != 0) {
            return 0;
        }
        mesh->SetFlags(static_cast<std::uint8_t>(mesh->GetFlags() | RkBaseTessData::kCalculated));
    } else if (GetStoredTessellation()->ConvertTo(request, *mesh) != 0) {
        return 0;
    }
    // Reached only with a filled mesh, so a failed conversion leaves the model as it was.
    SetBaseTessData(mesh.GetPointer());
    return 0;
}
