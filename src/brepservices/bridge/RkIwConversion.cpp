/*
 * Converts library B-rep data to a kit B-rep: it completes and repairs the topology, walks
 * connexes, shells and faces into a builder, finishes the build and, on request, splits closed
 * faces. One conversion state travels down the walk; its item map is emptied for each shell, while
 * its coedge-to-face map is kept. The steps depend on their order, since the builder is given only
 * data whose validity status was accepted, and the split works on a finished B-rep. A holder owns
 * the kit B-rep until success, so a failure on the way deletes the partial result.
 */
#include "brepservices/bridge/RkIwConversion.h"

#include <memory>

#include "brepservices/bridge/RkIwLinks.h"
#include "brepservices/uvtools/RkTopoTools.h"
#include "iw/core/IwAttribute.h"
#include "iw/rk/IwRkReport.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "iw/topology/IwBrep.h"
#include "iw/topology/IwBrepBuilder.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"
#include "topology/swap/RkInMemoryStateGuard.h"
#include "topology/swap/RkSwapState.h"

namespace {

// Shared by all conversions and null until SetClosedFaceSplitter is called, which must happen
// before a conversion that asks for a split.
RkIwClosedFaceSplitter closedFaceSplitter = nullptr;

// A validity loop can alternate between two statuses and never meet its end
// test; it gives up after this many passes with the last status.
constexpr std::uint32_t kMaxRepairPasses = 8;

// The repair loop: brings the validity status to 0 or 6, or answers the
// status the conversion ends with.
std::int32_t RepairForKit(RkBrepData& data) {
    // Each pass treats the current status and checks again, until the status repeats. For example,
    // 1 builds vertices, the check gives 5, orientations are computed, the check gives 0, and one
    // more pass sees 0 unchanged and ends.
    std::int32_t s = static_cast<std::int32_t>(data.CheckValidity(0, nullptr));
    // A 6 at the first check is accepted without any repair; the case for 6 below is reached only
    // when an earlier pass led to it.
    if (s == 0 || s == 6) return 0;
    for (std::uint32_t pass = 0; pass < kMaxRepairPasses; ++pass) {
        bool keep = true;
        const std::int32_t previous = s;
        switch (s) {
            case 0:
                break;
            case 1: {
                const std::int32_t r = data.BuildVertices();
                if (r == 0) {
                    s = 1;
                } else {
                    // The failure code replaces the status and is not checked again. Unless it is
                    // 1, which ends the loop, the next pass handles it like a validity status: -1
                    // falls to the default and is answered as 8.
                    s = r;
                    keep = false;
                }
                break;
            }
            case 2:
            case 4: {
                // These two states are repaired only when the data's behaviour bit 0 is set;
                // otherwise the conversion ends with 8.
                if (!data.IsBehaviourBit0Set()) return 8;
                s = static_cast<std::int32_t>(data.CheckValidity(4, nullptr));
                if (s == 5) {
                    const std::int32_t r = data.ComputeCoEdgeOrientations();
                    if (r == -1) return 8;
                    if (r != 0) return r;
                    // Computed orientations are taken as the cure here: 0 skips the check below,
                    // and the next pass ends the loop.
                    s = 0;
                }
                break;
            }
            case 3:
                return 3;
            case 5: {
                // Unlike the case above, the status stays 5 after success, so the check below
                // decides whether the orientations helped.
                const std::int32_t r = data.ComputeCoEdgeOrientations();
                if (r == -1) return 8;
                if (r != 0) return r;
                break;
            }
            case 6:
                // Curve ends off their vertices: the tolerances are fitted,
                // and a 6 that stays after that is accepted below.
                (void)data.UpdateTolerances(true);
                break;
            default:
                return 8;
        }
        if (s != 0 && keep) s = static_cast<std::int32_t>(data.CheckValidity(4, nullptr));
        // The repair changed nothing that the check can see, so another pass would only repeat it.
        if (s == previous) break;
    }
    return s == 0 || s == 6 ? 0 : s;
}

}  // namespace

RkIwConversionState::~RkIwConversionState() {
    // The maps hold plain addresses and indices; emptying them deletes no library or kit object.
    itemMap.RemoveAll();
    coEdgeFaceMap.RemoveAll();
}

void SetClosedFaceSplitter(RkIwClosedFaceSplitter splitter) noexcept { closedFaceSplitter = splitter; }

void DestroyIwObject(IwObject* object) { delete object; }

// Defined here, where IwBrep is complete, so that users of the holder need only its forward
// declaration.
void KitBrepDeleter::operator()(IwBrep* brep) const { DestroyIwObject(brep); }

std::int32_t FinishIwBrepBuild(IwBrepBuilder& builder, IwBrep*& brep) {
    const std::uint32_t finished = builder.Finish();
    if (finished == 1000) return 0;
    ReportKitStatus(finished, "__FILE__", 344, nullptr);
    DestroyIwObject(brep);
    brep = nullptr;
    return -1;
}

// Overwrites the flag when the attribute exists, else adds it; 1006 when it cannot be added. The
// object must really be an IwAObject, because the cast is not checked.
std::uint32_t SetIwOrientationFlag(IwObject* object, bool value) {
    auto* const carrier = static_cast<IwAObject*>(object);
    IwAttribute* const found = carrier->FindAttribute(RkIwAttributeIds::OrientationFlag);
    if (found != nullptr) {
        // The id alone does not prove the type, so the kind is tested before the cast to a long
        // attribute.
        if (!found->IsKindOf(IwLongAttribute::kTypeId)) return 1001;
        static_cast<IwLongAttribute*>(found)->SetValue(value ? 1 : 0);
        return 1000;
    }
    auto* const attribute =
        new (CurrentKitContext()) IwLongAttribute(RkIwAttributeIds::OrientationFlag, 0, 0, value ? 1 : 0);
    if (attribute == nullptr) return 1006;
    if (carrier->AddAttribute(attribute) != 1000) {
        // An attribute the carrier refused still belongs to this function.
        delete attribute;
        return 1006;
    }
    return 1000;
}

// On -1 the value is left as the caller set it.
std::int32_t GetIwOrientationFlag(const IwObject* object, bool& value) {
    const auto* const carrier = static_cast<const IwAObject*>(object);
    IwAttribute* const found = carrier->FindAttribute(RkIwAttributeIds::OrientationFlag);
    if (found == nullptr || !found->IsKindOf(IwLongAttribute::kTypeId)) return -1;
    value = static_cast<IwLongAttribute*>(found)->GetValue() != 0;
    return 0;
}

// Needs state.shell set by the caller. The first face that fails ends the walk with its status,
// leaving the shell open in the builder, so the B-rep must then be dropped.
std::int32_t ConvertShellToIw(RkIwConversionState& state, IwBrepBuilder& builder) {
    IwShell* shellA = nullptr;
    IwShell* shellB = nullptr;
    const std::uint32_t begun = builder.BeginShell(shellA, shellB);
    if (begun != 1000) {
        ReportKitStatus(begun, "__FILE__", 446, nullptr);
        return -1;
    }
    RkShell& shell = *state.shell;
    // Must precede the faces: converting a coedge searches its neighbours in the shell through
    // this map.
    shell.MapCoEdgesToFaces(state.coEdgeFaceMap);
    for (std::uint32_t i = 0; i < shell.Faces().size; ++i) {
        const auto index = static_cast<std::int32_t>(i);
        const std::int32_t status = ConvertFaceToIw(state, shell.Faces()[index].GetPointer(),
                                                    static_cast<std::int8_t>(shell.FaceOrientations()[index]), builder);
        if (status != 0) return status;
    }
    if (const RkSpecificBaseData* record = shell.GetSpecificBaseData()) {
        if (shellA != nullptr) SetKitObjectSourceRecord(shellA, *record);
        if (shellB != nullptr) SetKitObjectSourceRecord(shellB, *record);
    }
    (void)builder.EndShell();
    return 0;
}

// Only a solid connex opens regions. The first shell's region is begun with true under the
// exterior region; each later shell gets its own, begun with false under the first. A solid of
// three shells thus makes one call with true and two with false.
std::int32_t ConvertConnexToIw(RkIwConversionState& state, RkConnex* connex, IwBrep* brep, IwBrepBuilder& builder) {
    const bool solid = connex->IsSolid();
    IwRegion* firstRegion = nullptr;
    if (solid) {
        firstRegion = builder.BeginRegion(true, brep->GetExteriorRegion());
        if (firstRegion != nullptr) {
            if (const RkSpecificBaseData* record = connex->GetSpecificBaseData())
                SetKitObjectSourceRecord(firstRegion, *record);
        }
    }
    for (std::uint32_t i = 0; i < connex->Shells().size; ++i) {
        // Records whether a region was really opened for this shell, so that EndRegion is called
        // only for one that was.
        bool regionOpen = solid && i == 0 && firstRegion != nullptr;
        if (solid && i > 0) regionOpen = builder.BeginRegion(false, firstRegion) != nullptr;
        state.shell = connex->Shells()[static_cast<std::int32_t>(i)].GetPointer();
        state.shellIndex = i;
        // Keeps kit vertices and edges from being shared between shells, even where the library
        // shells use the same vertex.
        state.itemMap.RemoveAll();
        const std::int32_t status = ConvertShellToIw(state, builder);
        if (status != 0) return status;
        if (regionOpen) (void)builder.EndRegion();
    }
    return 0;
}

// Answers 200 for a null argument or missing context, 17 when UV curves cannot be made, 1 when
// vertices cannot be built, the repair's status, 14 for a failed split, and -1 or a lower step's
// status for a failed build.
std::int32_t ConvertBrepDataToIwBrep(RkBrepData* data, bool splitClosedFaces, IwBrep** out, bool splitAtMiddle,
                                     RkBrepData* reference) {
    // Cleared first, so that every later return but the successful one leaves null with the
    // caller.
    if (out != nullptr) *out = nullptr;
    if (data == nullptr || out == nullptr) return 200;
    RkTopoContext* const context = data->TopoContext().GetPointer();
    if (context == nullptr) return 200;
    RkInMemoryStateGuard guard(context);
    (void)SwapInEntity(*context);
    SetEntityModified(*context, true);

    if (context->IsBehaviourBit1Set() && RkTopoTools::CreateUVCurves(*context, data) != 0) return 17;
    {
        RkgArray<RkgCountedPtr<RkVertex>> vertices;
        data->GetVertices(vertices);
        // Vertices are built only when the data has none at all; gaps in an existing set are left
        // to the repair loop.
        if (vertices.size == 0 && data->BuildVertices() != 0) return 1;
    }
    const std::int32_t repaired = RepairForKit(*data);
    if (repaired != 0) return repaired;

    RkIwConversionState state;
    state.context = context;
    IwBrepBuilder builder;
    KitBrepHolder brep(builder.CreateBrep(CurrentKitContext(), data->GetTolerance()));
    if (brep == nullptr) return -1;
    brep->SetUserFlag(data->GetNoSwapFlag());

    for (std::uint32_t i = 0; i < data->Connexes().size; ++i) {
        const std::int32_t status =
            ConvertConnexToIw(state, data->Connexes()[static_cast<std::int32_t>(i)].GetPointer(), brep.get(), builder);
        if (status != 0) return status;
    }
    // The holder lets go first because FinishIwBrepBuild deletes the B-rep on failure; holding it
    // as well would delete it twice.
    IwBrep* built = brep.release();
    if (FinishIwBrepBuild(builder, built) != 0) return -1;
    brep.reset(built);
    if (const RkSpecificBaseData* record = data->GetSpecificBaseData()) SetKitObjectSourceRecord(brep.get(), *record);
    if (!data->IsSolid()) {
        // Starts at 2 so that the flag becomes false if no orientation is written for face 0.
        std::uint8_t orientation = 2;
        (void)data->GetFace(0, &orientation);
        SetIwOrientationFlag(brep.get(), orientation == 1);
    }
    // Asking for a split at the middle is enough to run the splitter, even when splitClosedFaces
    // is false.
    if (splitClosedFaces || splitAtMiddle) {
        IwTA<IwFace*> newFaces;
        if (closedFaceSplitter == nullptr ||
            closedFaceSplitter(CurrentKitContext(), data->GetTolerance(), brep.get(), reference, newFaces,
                               splitAtMiddle) != 1000)
            return 14;
    }
    *out = brep.release();
    return 0;
}
