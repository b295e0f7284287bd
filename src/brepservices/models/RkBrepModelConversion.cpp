// The conversion of a B-rep model: the B-rep data converted under the
// record, then the optional passes in their fixed order, each failure
// leaving its own status; the face correspondence last.

#include "brepservices/models/RkBrepModelConversion.h"

#include <cmath>
#include <cstdint>

#include "brepservices/bridge/RkIwTopologyBuild.h"
#include "brepservices/healer/RkBrepHealer.h"
#include "brepservices/models/RkBrepModelConversionPasses.h"
#include "brepservices/models/RkBrepModelKit.h"
#include "brepservices/models/RkConversionParameters.h"
#include "geometry/RkBrepModel.h"
#include "iw/topology/IwBrep.h"
#include "iw/topology/IwBrepCleanup.h"
#include "iw/topology/IwTrimCurves.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"

namespace {

using palvex::detail::NonNull;

// The key of the face records, used both for reading the result's faces and for writing to the
// source's.
constexpr std::uint32_t kCorrespondenceKey = 106;
constexpr std::uint32_t kBaseTypesType = 12073;
// The kit calls compared with this report success by this value, not by 0.
constexpr std::uint32_t kKitSuccess = 1000;
// typeTable1's byte for planes: set, it keeps them out of the plane pass.
constexpr std::uint32_t kPlaneEntry = 10;

// The statuses by which a caller can tell which pass failed. The first is shared by the initial
// conversion and the plane pass, the fourth by the UV curve and the edge curve passes.
enum PassStatus : std::int32_t {
    kPlanesOrConversion = 13,
    kKitRebuild = 14,
    kKitUVRepair = 15,
    kUVOrEdgeCurves = 16,
    kLibraryUVCurves = 17,
    kUnitDomains = 18,
    kUnsharing = 19,
};

// Makes sure the model has its IwBrep, then builds the topology of the model's own data from it.
// BuildTopologyFromIwBrep gets 0 as its last argument here, while ComputeUVCurvesThroughKit passes
// 1.
std::int32_t KitRebuild(RkBrepModel& model, std::uint8_t force, RkBrepData* source) {
    if (const std::int32_t status = EnsureIwBrep(model, force, source); status != 0) return status;
    return BuildTopologyFromIwBrep(model.GetBrepData(), model.CachedIwBrep(), 0);
}

// These thin wrappers give member and static functions the plain signatures that the table of
// passes stores, with the results cast to its signed status type.
std::int32_t CreateUVCurvesOf(RkBrepData& data) { return data.CreateUVCurves(); }
std::int32_t AlignPeriodicUVCurvesOf(RkBrepModel& model) {
    return static_cast<std::int32_t>(model.AlignPeriodicUVCurves());
}
std::int32_t ComputeUVCurvesOf(RkBrepModel& model) { return static_cast<std::int32_t>(model.ComputeUVCurves()); }
std::int32_t ConvertEdgeCurvesOf(RkBrepData& data, const RkgApproximationParameters& settings) {
    return RkBrepHealer::ConvertEdgeCurves(data, settings);
}
std::int32_t ScaleOf(RkBrepModel& model, double factor) { return static_cast<std::int32_t>(model.Scale(&factor)); }
std::int32_t UnshareGeometryOf(RkBrepModel& model) { return static_cast<std::int32_t>(model.UnshareGeometry()); }
std::int32_t ConvertPlanesOf(RkBrepData& data) { return RkBrepHealer::ConvertPlanes(data); }
std::int32_t UnitizeUVDomainsOf(RkBrepModel& model) { return static_cast<std::int32_t>(model.UnitizeUVDomains()); }

const palvex::detail::ModelConversionPasses kLibraryPasses = [] {
    palvex::detail::ModelConversionPasses passes;
    passes.createUVCurves = &CreateUVCurvesOf;
    passes.kitRebuild = &KitRebuild;
    passes.uvCurvesThroughKit = &ComputeUVCurvesThroughKit;
    passes.alignPeriodicUVCurves = &AlignPeriodicUVCurvesOf;
    passes.computeUVCurves = &ComputeUVCurvesOf;
    passes.convertEdgeCurves = &ConvertEdgeCurvesOf;
    passes.scale = &ScaleOf;
    passes.unshareGeometry = &UnshareGeometryOf;
    passes.convertPlanes = &ConvertPlanesOf;
    passes.unitizeUVDomains = &UnitizeUVDomainsOf;
    return passes;
}();

// Must stay below kLibraryPasses: objects of one source file are initialised in the order they are
// defined, and this one copies the other.
palvex::detail::ModelConversionPasses installedPasses = kLibraryPasses;

// An empty slot in a given table falls back to the library's function, so an installed table never
// holds a null where the library has an entry.
template <typename Entry>
Entry Either(Entry given, Entry library) {
    return given != nullptr ? given : library;
}

// The first loop of the context's faces whose UV curves do not close.
bool SomeLoopOpenInUV(RkTopoContext& context) {
    RkgArray<RkgCountedPtr<RkFace>> faces;
    (void)context.MapTopoItems(faces, nullptr, 1);
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        const RkFace& face = NonNull(faces.data[f].GetPointer());
        for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
            std::uint8_t closed = 0;
            const RkLoop& loop = NonNull(face.Loops().data[l].GetPointer());
            // A check that fails counts as an open loop, so doubt leads towards the rebuild.
            if (loop.CheckUVClosure(closed, nullptr, nullptr, nullptr, nullptr, nullptr) != 0 || closed == 0) {
                return true;
            }
        }
    }
    return false;
}

// Gives null both when the face has no entry under the key and when the entry is of another type,
// so the static cast below is reached only for the matching type.
RkgAdditionalDataBaseTypes* CorrespondenceOf(const RkFace& face) {
    const RkgCountedPtr<RkgAdditionalData> entry = face.GetAdditionalData(kCorrespondenceKey);
    if (entry.IsNull() || !entry->IsOfType(kBaseTypesType)) return nullptr;
    // The face's list keeps the entry alive after the counted pointer goes.
    return static_cast<RkgAdditionalDataBaseTypes*>(entry.GetPointer());
}

}  // namespace

namespace palvex::detail {

const ModelConversionPasses& LibraryModelConversionPasses() noexcept { return kLibraryPasses; }

// Null restores the library's table. Otherwise the slots left empty get the library's functions,
// not those of an earlier install, so successive partial tables do not add up.
void InstallModelConversionPasses(const ModelConversionPasses* passes) noexcept {
    if (passes == nullptr) {
        installedPasses = kLibraryPasses;
        return;
    }
    installedPasses.createUVCurves = Either(passes->createUVCurves, kLibraryPasses.createUVCurves);
    installedPasses.kitRebuild = Either(passes->kitRebuild, kLibraryPasses.kitRebuild);
    installedPasses.uvCurvesThroughKit = Either(passes->uvCurvesThroughKit, kLibraryPasses.uvCurvesThroughKit);
    installedPasses.alignPeriodicUVCurves =
        Either(passes->alignPeriodicUVCurves, kLibraryPasses.alignPeriodicUVCurves);
    installedPasses.computeUVCurves = Either(passes->computeUVCurves, kLibraryPasses.computeUVCurves);
    installedPasses.convertEdgeCurves = Either(passes->convertEdgeCurves, kLibraryPasses.convertEdgeCurves);
    installedPasses.scale = Either(passes->scale, kLibraryPasses.scale);
    installedPasses.unshareGeometry = Either(passes->unshareGeometry, kLibraryPasses.unshareGeometry);
    installedPasses.convertPlanes = Either(passes->convertPlanes, kLibraryPasses.convertPlanes);
    installedPasses.unitizeUVDomains = Either(passes->unitizeUVDomains, kLibraryPasses.unitizeUVDomains);
}

std::int32_t ComputeConversionTolerances(const RkBrepModel& source, RkConversionParameters& parameters,
                                         ConversionTolerances& out) {
    // Without a unit scale the target scale has no meaning, and the later scale pass would divide
    // by 0. The reset is written into the caller's record, which that pass reads.
    if (parameters.targetScale != 0.0 && parameters.unitScale == 0.0) parameters.targetScale = 0.0;
    out = ConversionTolerances();
    out.tolerance = parameters.tolerance;
    // Written as a negation so that NaN also ends here. The tolerance then goes out as given, with
    // divided still false, and the callers take that as no tolerance requested.
    if (!(parameters.tolerance > 0.0)) return 0;
    double divisor = source.CurrentScale();
    // With a tolerance of 0.01, a current scale of 2, a unit scale of 5 and a target scale set,
    // the divisor is 10 and the tolerance becomes 0.001. Without a target scale only the current
    // scale counts, giving 0.005.
    if (parameters.targetScale != 0.0 && parameters.unitScale > 0.0) divisor *= parameters.unitScale;
    // A zero or endless divisor would hand the conversion a tolerance of
    // infinity or nothing.
    if (divisor == 0.0 || !std::isfinite(divisor)) return 20;
    // Both values are divided alike, so the minimum stays in the same proportion to the tolerance.
    out.tolerance /= divisor;
    out.minimum /= divisor;
    out.divided = true;
    return 0;
}

void FillApproximationParameters(const RkConversionParameters& parameters, const ConversionTolerances& tolerances,
                                 RkgApproximationParameters& out) {
    out.keepParameters = parameters.approximationFlag1;
    out.secondFlag = parameters.approximationFlag2;
    out.maxControlPoints[0] = parameters.approximationCount1;
    out.maxControlPoints[1] = parameters.approximationCount2;
    // Only a divided tolerance is passed on; one that was zero, negative or NaN in the record
    // arrives as 0.0.
    out.tolerance = tolerances.divided ? tolerances.tolerance : 0.0;
    out.surfaceKinds = parameters.typeTable1;
    out.curveKinds = parameters.typeTable2;
    out.swapWanted = parameters.typeTable3;
    out.indexOptions = parameters.approximationMode1;
    out.referenceOption = parameters.approximationMode2;
}

bool PlanePassWanted(const RkConversionParameters& parameters) noexcept {
    // The force flag wins over the table. Without a table there is no pass; a table too short to
    // hold the plane entry counts as having it unset. So 5 entries give true, while 11 entries
    // with the last one set give false.
    if (parameters.forceParametrisation != 0) return true;
    const RkgArray<std::uint8_t>* table = parameters.typeTable1;
    if (table == nullptr) return false;
    return table->size <= kPlaneEntry || table->data[kPlaneEntry] == 0;
}

}  // namespace palvex::detail

// Status runs through the passes as a gate: most of them start only while it is 0. Scaling,
// unsharing, the plane pass and the face references run whatever it holds. The early returns all
// come before the new data is handed to the converted model, which then stays without data.
std::int32_t ConvertBrepModel(const RkBrepModel& source, RkConversionParameters* parameters,
                              RkBrepModel& converted) {
    using namespace palvex::detail;
    RkConversionParameters& p = NonNull(parameters);
    // Works on a copy of the table, so an install during the conversion does not mix two sets of
    // passes.
    const ModelConversionPasses passes = installedPasses;

    ConversionTolerances tolerances;
    if (const std::int32_t status = ComputeConversionTolerances(source, p, tolerances); status != 0) return status;

    RkBrepData& sourceData = NonNull(source.GetBrepData());
    // The source is tessellated first when its behaviour bit 0 is not set. The result is ignored,
    // so a failure here does not stop the conversion.
    if (!sourceData.IsBehaviourBit0Set()) (void)sourceData.TessellateFaces();

    RkgApproximationParameters approximation;
    FillApproximationParameters(p, tolerances, approximation);

    RkBrepData* made = nullptr;
    std::int32_t status = sourceData.CreateConverted(approximation, p.continueOnConversionError, made);
    // Takes the raw pointer over at once, so that each return below releases the data.
    const RkgCountedPtr<RkBrepData> data(made);
    // With the continue flag set, a failed conversion that still gave data goes on with its
    // nonzero status, and the passes guarded by status 0 are skipped.
    if (status != 0 && p.continueOnConversionError == 0) {
        return status == -1 ? static_cast<std::int32_t>(kPlanesOrConversion) : status;
    }
    // A conversion that gave nothing leaves nothing to carry on with.
    if (data.IsNull()) return status != 0 ? status : -1;
    // The counted pointer keeps the context alive for as long as k is used.
    const RkgCountedPtr<RkTopoContext> context = data->TopoContext();
    RkTopoContext& k = NonNull(context.GetPointer());
    (void)converted.SetBrepData(data);

    if (status == 0 && p.updateUVDomains != 0) (void)converted.UpdateUVDomain();

    bool needKitUV = p.repairUVCurvesThroughKit != 0 && !converted.HasUVCurves();
    // Captures by reference and is called again after the UV pass, because both needKitUV and the
    // context's bit 2 may change there. The force flag asks for the rebuild without regard to bit
    // 2.
    const auto rebuildWanted = [&] {
        return ((p.rebuildThroughKitIfFlagged != 0 || needKitUV) && k.IsBehaviourBit2Set()) || p.forceKitRebuild != 0;
    };
    bool rebuild = rebuildWanted();
    // A wanted rebuild asks for UV curves too, even if the record does not. Bit 1 of the context
    // must be set in either case.
    const bool createUV = (p.createUVCurves != 0 || rebuild) && k.IsBehaviourBit1Set();

    if (status == 0 && createUV) {
        if (passes.createUVCurves(*data) != 0) {
            status = kLibraryUVCurves;
        } else {
            const bool complete = converted.HasUVCurves();
            // Curves still missing although some 3D curves exist: bit 2 is set, which together
            // with needKitUV or the flagged option turns the rebuild on.
            if (!complete && converted.HasSomeCurve3d()) k.SetBehaviourBit2(true);
            needKitUV = p.repairUVCurvesThroughKit != 0 && !complete;
            // Where the UV curves are complete and there are no 3D curves, bit 2 survives only if
            // some loop is open in UV. With all loops closed the rebuild is dropped, unless it is
            // forced.
            if (k.IsBehaviourBit2Set() && complete && !converted.HasSomeCurve3d()) {
                k.SetBehaviourBit2(false);
                if (SomeLoopOpenInUV(k)) k.SetBehaviourBit2(true);
            }
            rebuild = rebuildWanted();
        }
    }

    // The order gives the minimum the last word: after the requested tolerance is set, data still
    // below the minimum is raised to it. A tolerance of 1e-6 with a minimum of 1e-5 ends at 1e-5.
    if (tolerances.divided) k.SetTolerance(tolerances.tolerance);
    if (data->GetTolerance() < tolerances.minimum) k.SetTolerance(tolerances.minimum);
    (void)data->ResetSmallTolerances();

    if (status == 0 && rebuild) {
        (void)converted.UpdateTolerances(1, 1);
        // Only the general -1 is turned into this pass's own status; more specific ones reach the
        // caller as they are.
        status = passes.kitRebuild(converted, p.forceKitRebuild, &sourceData);
        if (status == 0) {
            k.SetBehaviourBit2(false);
            // Asked again because the rebuild may have supplied the UV curves, which makes the
            // next pass unnecessary.
            needKitUV = p.repairUVCurvesThroughKit != 0 && !converted.HasUVCurves();
        } else if (status == -1) {
            status = kKitRebuild;
        }
    }

    // Whatever this pass returns as failure, the caller sees kKitUVRepair.
    if (status == 0 && needKitUV &&
        passes.uvCurvesThroughKit(converted, p.updateUVDomains, p.forceKitRebuild, p.continueOnKitFailure) != 0) {
        status = kKitUVRepair;
    }

    // A nonzero result is not passed on as a failure. The loops are closed by the healer instead,
    // and the cached IwBrep is dropped since it was made before that change.
    if (status == 0 && passes.alignPeriodicUVCurves(converted) != 0) {
        (void)RkBrepHealer::CloseUVLoops(NonNull(converted.GetBrepData()));
        converted.DropIwBrep();
    }

    if (status == 0 && p.computeUVCurves != 0 && !converted.HasNo3dCurves()) {
        if (passes.computeUVCurves(converted) != 0) {
            status = kUVOrEdgeCurves;
        } else {
            const std::int32_t edges = passes.convertEdgeCurves(NonNull(converted.GetBrepData()), approximation);
            // A result of 7 from the edge curve pass is accepted like 0.
            if (edges != 0 && edges != 7) status = kUVOrEdgeCurves;
        }
    }

    // From here on the rescale may have given the model new data.
    if (p.targetScale != 0.0) (void)passes.scale(converted, p.targetScale / p.unitScale);

    if (p.unshareGeometry != 0) {
        // Where the option asks for it, the UV domains are brought up to date once more after a
        // successful unsharing.
        if (passes.unshareGeometry(converted) == 0) {
            if (p.updateUVDomains != 0) (void)converted.UpdateUVDomain();
        } else {
            status = kUnsharing;
        }
    }

    if (PlanePassWanted(p)) {
        const std::int32_t planes = passes.convertPlanes(NonNull(converted.GetBrepData()));
        // Here 7 is no failure either: it only calls for dropping the cached IwBrep, so that it
        // cannot stand for the surfaces as they were before the pass. Any other nonzero result is
        // reported.
        if (planes == 7) {
            converted.DropIwBrep();
        } else if (planes != 0) {
            status = kPlanesOrConversion;
        }
    }

    if (status == 0 && p.unitizeUVDomains != 0 && passes.unitizeUVDomains(converted) != 0) status = kUnitDomains;

    // Comes after the passes that may replace data or surfaces, so that the references are built
    // on the final faces.
    converted.BuildFaceReferences(0xFFFFFFFF);

    // The same word went into the approximation's indexOptions before the conversion. The data is
    // fetched anew, as the rescale may have replaced it.
    if ((p.approximationMode1 & 0x01) != 0) {
        status = RecordFaceCorrespondence(sourceData, NonNull(converted.GetBrepData()));
    }
    return status;
}

// Lets the kit compute the trim curves on the model's IwBrep, cleans up there, and builds the
// topology back into the model's data. The IwBrep belongs to the model and is only borrowed here.
std::int32_t ComputeUVCurvesThroughKit(RkBrepModel& model, std::uint8_t check, std::uint8_t force,
                                       std::uint8_t continueOnFailure) {
    if (const std::int32_t status = EnsureIwBrep(model, force, nullptr); status != 0) return status;
    IwBrep* const brep = model.CachedIwBrep();
    std::int32_t remembered = 0;
    // When the caller wants to continue, the failure is remembered and the remaining steps run on
    // what the kit managed. Otherwise the IwBrep is dropped, so no later step picks up one that is
    // only partly trimmed.
    if (CreateIwBrepTrimCurves(brep, 0) != kKitSuccess) {
        if (continueOnFailure == 0) {
            model.DropIwBrep();
            return kKitUVRepair;
        }
        remembered = kKitUVRepair;
    }
    // What the clean-up measures is not needed here.
    double largest = 0.0, mean = 0.0;
    std::uint32_t changed = 0;
    (void)UpdateIwVertexTolerancesFromEdgeEnds(brep, 0, 1, largest, mean, changed);
    (void)CloseIwBrepUVGaps(brep);
    // The check is run only after a complete trimming; with a remembered failure it could add
    // nothing the caller does not already learn.
    if (remembered == 0 && check != 0 && brep->FinalCheck() != kKitSuccess) return -1;
    RkBrepData& data = NonNull(model.GetBrepData());
    const std::int32_t rebuilt = BuildTopologyFromIwBrep(&data, brep, 1);
    if (rebuilt == 0) {
        // Bit 2 is what asks for a rebuild, so it is cleared once the topology has been rebuilt.
        NonNull(data.TopoContext().GetPointer()).SetBehaviourBit2(false);
        return remembered;
    }
    // Status 6 counts as done as well, but the tolerances are updated and bit 2 keeps its value.
    if (rebuilt == 6) {
        (void)model.UpdateTolerances(1, 1);
        return remembered;
    }
    // The earlier trimming failure takes precedence over the status of the rebuild.
    return remembered != 0 ? remembered : rebuilt;
}

// Turns the correspondence round. Each result face carries one number, the index of its source
// face; from these, each source face collects the indexes of the result faces made from it.
// Connexes are paired by position, so both sides must have equally many.
std::int32_t RecordFaceCorrespondence(RkBrepData& source, RkBrepData& result) {
    const RkBrepData::ConnexList& sourceConnexes = source.Connexes();
    const RkBrepData::ConnexList& resultConnexes = result.Connexes();
    if (sourceConnexes.size != resultConnexes.size) return -1;
    std::uint32_t sourceOffset = 0, resultOffset = 0;
    for (std::uint32_t i = 0; i < sourceConnexes.size; ++i) {
        RkgArray<RkgCountedPtr<RkFace>> sourceFaces, resultFaces;
        (void)NonNull(sourceConnexes.data[i].GetPointer()).GetFaces(sourceFaces, nullptr);
        (void)NonNull(resultConnexes.data[i].GetPointer()).GetFaces(resultFaces, nullptr);
        // A source face may be split into several, but fewer result faces than source faces means
        // that one was lost.
        if (resultFaces.size < sourceFaces.size) return -1;
        for (std::uint32_t j = 0; j < resultFaces.size; ++j) {
            const RkgAdditionalDataBaseTypes* const origin = CorrespondenceOf(NonNull(resultFaces.data[j].GetPointer()));
            // A missing record gives 200, while one with no word or several gives -1, as the
            // origin would not be unique.
            if (origin == nullptr) return 200;
            if (origin->words.size != 1) return -1;
            // Unsigned: a number below the connex's offset wraps past its end.
            const std::uint32_t k = origin->words.data[0] - sourceOffset;
            // The numbers count through the whole data, so the offset of the connex comes off
            // first. With a source offset of 3, the number 4 means face 1 of this connex; 2 wraps
            // to a huge value and is refused here.
            if (k >= sourceFaces.size) return -1;
            RkFace& target = NonNull(sourceFaces.data[k].GetPointer());
            RkgAdditionalDataBaseTypes* record = CorrespondenceOf(target);
            // The first result face of a source face creates the record, and further ones append
            // to it. The raw pointer is still used after being handed to the face, whose list
            // holds the record.
            if (record == nullptr) {
                record = new RkgAdditionalDataBaseTypes(kCorrespondenceKey, 1, 0);
                target.AddAdditionalData(record);
            }
            // Data-wide numbering again: with a result offset of 4, face 2 of this connex is
            // recorded as 6.
            record->words.Append(resultOffset + j);
        }
        // Moved on only after the whole connex is done, since every face in it is numbered from
        // the same start.
        sourceOffset += sourceFaces.size;
        resultOffset += resultFaces.size;
    }
    return 0;
}

// Runs the worker on a new model and returns its status unsigned, so -1 appears as 0xFFFFFFFF. The
// output pointer is null unless a model is handed over.
std::uint32_t RkBrepModel::CreateConverted(const RkBrepConversionOptions& options, RkBrepModel*& converted) const {
    converted = nullptr;
    // A request reaches every model of a read, empty ones too: no data is a
    // missing object, not a failed assertion.
    if (GetBrepData() == nullptr) return 200;
    // The worker may reset the record's targetScale: it works on a copy.
    RkConversionParameters parameters(options);
    RkgCountedPtr<RkBrepModel> made(new RkBrepModel);
    const std::int32_t status = ConvertBrepModel(*this, &parameters, *made);
    // With the continue flag set, the model is handed out together with the nonzero status, so a
    // caller must look at both. Without it the counted pointer releases the model here.
    if (status != 0 && options.continueOnKitFailure == 0) return static_cast<std::uint32_t>(status);
    // Detach gives up the counted pointer's hold, and the caller becomes responsible for the
    // model.
    converted = made.Detach();
    return static_cast<std::uint32_t>(status);
}
