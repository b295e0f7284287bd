// Silhouette splits: the walk over the natural domain and the imprint of
// its curves on a face's one-face toolkit B-rep.

#include "brepservices/services/RkKitSilhouettes.h"

#include <memory>
#include <vector>

#include "brepservices/bridge/RkIwConversion.h"
#include "brepservices/bridge/RkIwTopologyBuild.h"
#include "brepservices/models/RkBrepModelKit.h"
#include "brepservices/models/RkConversionParameters.h"
#include "geometry/RkBrepModel.h"
#include "iw/core/IwContext.h"
#include "iw/geometry/IwCrvOnSurf.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "iw/topology/IwBrep.h"
#include "iw/topology/IwTopology.h"
#include "iw/topology/IwTrimCurves.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"

namespace {

// The toolkit calls report success as 1000 while the library calls in this file report 0, so the
// two kinds of status must not be tested against each other.
constexpr std::uint32_t kKitSuccess = 1000;
constexpr std::uint32_t kTrimmedSurfaceSource = 1000058;
constexpr std::uint32_t kSubDomainLevel = 3;
constexpr double kFitTolerance = 0.01;
constexpr double kAngleTolerance = 0.017;
// Multiplies the B-rep's own tolerance for the merge: a B-rep at 0.001 is imprinted at 0.01.
constexpr double kImprintFactor = 10.0;

// Curves the lists own until the scope ends, whichever way.
struct CurveLists {
    IwTA<IwCurve*> curves;
    IwTA<IwCurve*> uvCurves;
    IwTA<IwCurve*> onSurface;
    ~CurveLists() {
        // The curves on the surface borrow the UV curves: they go first.
        for (IwTA<IwCurve*>* list : {&onSurface, &curves, &uvCurves})
            for (std::uint32_t i = 0; i < list->GetSize(); ++i)
                if ((*list)[i] != nullptr) (*list)[i]->Destroy(1);
    }
};

void DestroyAll(IwTA<IwCurve*>& list) {
    for (std::uint32_t i = 0; i < list.GetSize(); ++i)
        if (list[i] != nullptr) list[i]->Destroy(1);
    // Emptying the list drops the pointers just destroyed, so a second pass finds nothing to
    // destroy again.
    list.RemoveAll();
}

// Both switches are 1 while the imprint runs; the first is cleared after it.
class ImprintSwitches {
public:
    explicit ImprintSwitches(IwBrep& brep) noexcept : brep(brep) {
        brep.SetSwitch(0, 1);
        brep.SetSwitch(1, 1);
    }
    // A copy's destructor would clear the first switch while the original's imprint was still
    // running.
    ImprintSwitches(const ImprintSwitches&) = delete;
    ImprintSwitches& operator=(const ImprintSwitches&) = delete;
    ~ImprintSwitches() { brep.SetSwitch(0, 0); }

private:
    IwBrep& brep;
};

}  // namespace

// Walks from the domain's lower corner to its upper one, each sub-domain starting where the last
// one ended. On failure the curves of the earlier sub-domains stay in the output lists, so the
// caller has to destroy them whatever the status.
std::uint32_t ComputeSilhouetteCurves(const IwSurface& surface, const IwVector3d& direction, IwTA<IwCurve*>& curves,
                                      IwTA<IwCurve*>& uvCurves) {
    curves.RemoveAll();
    uvCurves.RemoveAll();
    IwContext* const context = surface.GetContext() != nullptr ? surface.GetContext() : CurrentKitContext();
    const IwExtent2d natural = surface.GetNaturalUVDomain();
    IwVector2d corner{natural.u.min, natural.v.min};
    const IwVector2d top{natural.u.max, natural.v.max};
    IwVector2d step = top - corner;
    // The first step is a unit direction, (3, 4) becoming (0.6, 0.8); a diagonal shorter than
    // 1e-12 is left undivided, which also keeps a zero length out of the division.
    if (const double length = step.Length(); length >= 1e-12) step = IwVector2d{step.x / length, step.y / length};
    // The walk ends when the vector left to the top corner is exactly zero. Over 0..4 by 0..2, a
    // first sub-domain ending at (2, 1) leaves the step (2, 1), and one ending at (4, 2) leaves
    // zero and stops.
    while (step.Length() > 0.0) {
        IwExtent2d domain;
        if (const std::uint32_t s = surface.GetNextUVSubDomain(corner, step, kSubDomainLevel, domain);
            s != kKitSuccess)
            return s;
        IwTA<IwCurve*> found;
        IwTA<IwCurve*> foundUV;
        const std::uint32_t s = surface.CreateSilhouetteCurves(context, domain, direction, 0, kFitTolerance,
                                                               kAngleTolerance, found, foundUV);
        // Curves made before the failure are held only by the two local lists, so they are
        // destroyed here.
        if (s != kKitSuccess) {
            DestroyAll(found);
            DestroyAll(foundUV);
            return s;
        }
        corner = IwVector2d{domain.u.max, domain.v.max};
        step = top - corner;
        // Only the pointers move, and with them the duty to destroy the curves.
        for (std::uint32_t i = 0; i < found.GetSize(); ++i) curves.Add(found[i]);
        for (std::uint32_t i = 0; i < foundUV.GetSize(); ++i) uvCurves.Add(foundUV[i]);
    }
    return kKitSuccess;
}

std::int32_t ImprintSilhouetteCurves(IwBrep& brep, const IwVector3d& direction, std::uint32_t& newEdgeCount) {
    newEdgeCount = 0;
    IwSurface* surface = nullptr;
    const IwTA<IwFace*>& faces = brep.GetFaces();
    for (std::uint32_t i = 0; i < faces.GetSize(); ++i) {
        IwSurface* const s = faces[i]->GetSurface();
        // Surfaces are compared by address, so two equal but separate surface objects count as
        // different; a face without a surface fails too.
        if (s == nullptr || (surface != nullptr && s != surface)) return -1;
        surface = s;
    }
    if (surface == nullptr) return -1;

    // Declared before the switches, so on the way out the first switch is cleared before the
    // curves are destroyed. It also releases whatever a failing silhouette walk left behind.
    CurveLists lists;
    if (ComputeSilhouetteCurves(*surface, direction, lists.curves, lists.uvCurves) != kKitSuccess) return -1;
    // The imprint takes each UV curve as a curve on the surface.
    IwContext* const context = brep.GetContext() != nullptr ? brep.GetContext() : CurrentKitContext();
    for (std::uint32_t i = 0; i < lists.uvCurves.GetSize(); ++i) {
        IwCrvOnSurf* on = nullptr;
        if (IwCrvOnSurf::CreateCrvOnSurf(context, lists.uvCurves[i], surface, surface->GetNaturalUVDomain(), on) !=
            kKitSuccess)
            return -1;
        lists.onSurface.Add(on);
    }
    // No silhouette is a success with a count of zero, reached before the B-rep has been changed
    // in any way.
    if (lists.onSurface.GetSize() == 0) return 0;
    // Set from here to the end of the scope, so the failing returns below clear the first switch
    // as well.
    const ImprintSwitches switches(brep);
    IwTA<IwFace*> newFaces;
    IwTA<IwEdge*> newEdges;
    // The imprint classifies the curves against the face's trim curves.
    if (CreateIwBrepTrimCurves(&brep, 0) != kKitSuccess) return -1;
    if (brep.MergeCurvesOnSurface(surface, kImprintFactor * brep.GetTolerance(), lists.onSurface, 0, newFaces,
                                  newEdges, nullptr, nullptr) != kKitSuccess)
        return -1;
    newEdgeCount = newEdges.GetSize();
    return 0;
}

std::int32_t CreateSilhouetteSplitModel(const RkBrepModel& model, const Point3& direction, std::int32_t index,
                                        RkgCountedPtr<RkBrepModel>& result) {
    result.Release();
    IwBrep* made = nullptr;
    const RkConversionParameters parameters;
    const std::int32_t status = MakeFaceIwBrep(model, index, made, 1, parameters);
    // The holder takes the pointer before the status is looked at, so every return below goes
    // through its destructor.
    KitBrepHolder brep(made);
    if (status != 0 || !brep) return -1;
    IwVector3d view{};
    KitVector3dFromPoint3(view, direction);
    std::uint32_t newEdges = 0;
    if (ImprintSilhouetteCurves(*brep, view, newEdges) != 0) return -1;
    // A face of a larger model goes on even when uncut: with six faces and no new edge the result
    // is that one face as a model of its own, whereas a one-face model would only be repeated.
    if (newEdges == 0 && model.FaceCount() < 2) return 0;

    RkgCountedPtr<RkTopoContext> topo;
    // The new context is created from the model's own where it has B-rep data, and from a null
    // pointer otherwise.
    const RkgCountedPtr<RkTopoContext> source =
        model.GetBrepData() != nullptr ? model.GetBrepData()->TopoContext() : RkgCountedPtr<RkTopoContext>();
    if (const std::int32_t s = RkTopoContext::CreateTopoContext(source, topo); s != 0) return s;
    if (!topo) return -1;
    topo->SetBehaviourBit0(true);
    RkBrepData* built = nullptr;
    if (const std::int32_t s = CreateBrepDataFromIwBrep(brep.get(), topo.GetPointer(), &built); s != 0) return s;
    // Takes hold of the new data at once, so that it is released when the model creation below
    // fails.
    const RkgCountedPtr<RkBrepData> data(built);
    RkBrepModel* split = nullptr;
    if (const std::uint32_t s = RkBrepModel::CreateFromBrepData(data.GetPointer(), kTrimmedSurfaceSource, split);
        s != 0)
        return static_cast<std::int32_t>(s);
    // Reached only after all conversions have succeeded, so a caller never sees a half-built
    // model.
    result = split;
    return 0;
}
