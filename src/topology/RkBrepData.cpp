/*
 * Holds a B-rep body as a list of connexes, each with shells of faces, and answers counts,
 * listings, searches and boxes from that tree. Const readers work inside a ReadingScope on the
 * context, and the counting ones first try the counts kept while the content is swapped out.
 * Accessors that hand out modifiable topology call PrepareChange before touching the connexes, so
 * even a plain lookup through them marks the context modified. Vertices, edges and coedges are
 * collected by the context, while faces, curves and surfaces are gathered here by walking the
 * shells. The bounding box is cached apart from the tree, its state held in the body's flag byte.
 * The creators build a face, shell and connex first and hand out a body only once it is complete.
 */
#include "topology/RkBrepData.h"

#include "base/util/PointerMap.h"
#include "base/util/RkMapPtrToPtr.h"
#include "topology/RkConnex.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "topology/operations/ComputeBrepDataBox.h"
#include "topology/swap/RkInMemoryStateGuard.h"
#include "topology/swap/RkSwapState.h"
#include "topology/operations/RkItemSearch.h"
#include "topology/RkShell.h"
#include "topology/RkCoEdgeRing.h"

namespace {

using palvex::detail::AppendFirstMet;
using palvex::detail::NonNull;

// The counts taken when the content went out: a count needs no swap-in.
const RkSwapState::KeptCounts* KeptCountsWhileOut(const RkBrepData& data) noexcept {
    const RkTopoContext* const context = data.TopoContext().GetPointer();
    return context != nullptr ? RkSwapState::FindKeptCounts(*context, &data) : nullptr;
}

// Visits shells in connex order, then in shell order within the connex. This order defines the
// global face numbers, so FaceByNumber and FillFaces agree only because both use it. A null connex
// or shell trips NonNull.
template <typename Visit>
void ForEachShell(const RkBrepData::ConnexList& connexes, Visit&& visit) {
    for (std::uint32_t i = 0; i < connexes.size; ++i) {
        const RkConnex::ShellList& shells = NonNull(connexes.data[i].GetPointer()).Shells();
        for (std::uint32_t j = 0; j < shells.size; ++j) {
            visit(NonNull(shells.data[j].GetPointer()));
        }
    }
}

// The face of the global number, with its byte and shell.
RkFace* FaceByNumber(const RkBrepData::ConnexList& connexes, std::uint32_t number, std::uint8_t* orientation,
                     RkShell** shellOut) {
    // Counts the faces of the shells already passed. With shells of 3 and 4 faces, number 5 skips
    // the first shell (passed becomes 3) and finds index 2 of the second.
    std::uint32_t passed = 0;
    RkFace* found = nullptr;
    bool done = false;
    ForEachShell(connexes, [&](RkShell& shell) {
        // The visitor cannot stop ForEachShell, so the remaining shells are visited and ignored.
        if (done) {
            return;
        }
        const std::uint32_t count = shell.Faces().size;
        if (number - passed < count && number >= passed) {
            const std::uint32_t index = number - passed;
            found = shell.Faces().data[index].GetPointer();
            if (orientation != nullptr) {
                *orientation = shell.FaceOrientations().data[index];
            }
            if (shellOut != nullptr) {
                *shellOut = &shell;
            }
            done = true;
            return;
        }
        passed += count;
    });
    // A number past the last face answers null with orientation 2, and leaves the caller's shell
    // pointer as it was.
    if (!done && orientation != nullptr) {
        *orientation = 2;
    }
    return found;
}

// Fills the list (and the orientations) with the faces in numbering order.
template <typename Element, typename Make>
void FillFaces(const RkBrepData::ConnexList& connexes, RkgArray<Element>& faces, RkgArray<std::uint8_t>* orientations,
               Make&& make) {
    faces.Clear();
    if (orientations != nullptr) {
        orientations->Clear();
    }
    // One allocation for the whole list: growing it face by face reallocates
    // a large block again and again on a body of many faces.
    std::uint32_t total = 0;
    ForEachShell(connexes, [&](const RkShell& shell) { total += shell.Faces().size; });
    faces.Reserve(total);
    if (orientations != nullptr) {
        orientations->Reserve(total);
    }
    ForEachShell(connexes, [&](const RkShell& shell) {
        for (std::uint32_t i = 0; i < shell.Faces().size; ++i) {
            faces.Append(make(shell.Faces().data[i]));
        }
        // Orientations are appended shell by shell, so they line up with the faces only while each
        // shell keeps its two lists equally long.
        if (orientations != nullptr) {
            orientations->AppendArray(shell.FaceOrientations());
        }
    });
}

// Appends the geometry unless already listed.
template <typename T>
void AppendDistinctGeometry(palvex::detail::SeenSet& seen, RkgArray<T*>& out, T* geometry) {
    if (seen.Insert(geometry)) {
        out.Append(geometry);
    }
}

// A linear search by address, which keeps the order in which the items were first met.
void AppendOnce(RkgArray<RkTopoItemReference>& list, RkTopoItem* item) {
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (list.data[i].item.GetPointer() == item) {
            return;
        }
    }
    RkTopoItemReference reference;
    reference.item = item;
    list.Append(reference);
}

// Only X is tested: a box whose minimum exceeds its maximum there counts as holding nothing.
bool IsEmptyInX(const Box3& box) { return box.min.x > box.max.x; }

}  // namespace

RkBrepData::~RkBrepData() = default;

RKG_DEFINE_KIND(RkBrepData, kRkBrepDataType)

std::uint32_t RkBrepData::GetPRCType() const { return 154; }

std::uint32_t RkBrepData::GetPRCCompressedType() const { return 156; }

// Content that is swapped out is reported as present without being brought back; the connex list
// is trusted only while it is in memory.
bool RkBrepData::IsEmpty() const {
    const RkTopoContext* const context = TopoContext().GetPointer();
    if (context != nullptr && !IsEntityInMemory(*context)) {
        return false;
    }
    return connexes.size == 0;
}

RkBrepData::ConnexList& RkBrepData::Connexes() {
    PrepareChange();
    return connexes;
}

std::int32_t RkBrepData::RefreshAfterLoad() {
    PrepareChange();
    return 0;
}

std::uint32_t RkBrepData::NumberOfConnexes() const {
    if (const RkSwapState::KeptCounts* kept = KeptCountsWhileOut(*this)) {
        return kept->connexes;
    }
    const palvex::detail::ReadingScope reading(TopoContext().GetPointer());
    return connexes.size;
}

// The first connex answers for the whole body; a body without connexes is not solid.
bool RkBrepData::IsSolid() const {
    const palvex::detail::ReadingScope reading(TopoContext().GetPointer());
    return connexes.size > 0 && NonNull(connexes.data[0].GetPointer()).IsSolid();
}

// Two tests: no coedge of the body may be used more than twice, and no vertex may belong to two
// connexes. With a null list the walk stops at the first offender; with a list it goes on and
// gathers each offender once. GetCoEdges makes this a modifying call as far as the context is
// concerned.
bool RkBrepData::IsManifold(RkgArray<RkTopoItemReference>* offending) {
    const palvex::detail::ReadingScope reading(TopoContext().GetPointer());
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    GetCoEdges(coedges);
    // The body's coedges (never null) and their uses.
    palvex::detail::PointerTable<std::uintptr_t> uses;
    uses.Reserve(coedges.size);
    const auto key = [](const void* item) { return reinterpret_cast<std::uintptr_t>(item); };
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        uses[coedges.data[i].GetPointer()] = 0;
    }
    bool result = true;
    // One more use of the coedge (one of the body's); false once the walk is
    // to stop.
    const auto use = [&](RkCoEdge* coedge) {
        // The count is tested before it is raised: uses one and two find 0 and 1 and pass, the
        // third finds 2 and fails. Find cannot miss here, because callers pass only coedges
        // entered in the table above.
        std::uintptr_t& count = *uses.Find(coedge);
        if (count > 1) {
            result = false;
            if (offending == nullptr) {
                return false;
            }
            AppendOnce(*offending, coedge);
        }
        ++count;
        return true;
    };
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        RkCoEdge* const coedge = coedges.data[i].GetPointer();
        if (!use(coedge)) {
            return false;
        }
        bool stopped = false;
        // Ring members missing from the table belong to other bodies and are passed over, so a
        // ring that reaches outside this body is judged by its own coedges only.
        palvex::detail::ForEachRingMember(*coedge, [&](RkCoEdge& member) {
            stopped = uses.Find(&member) != nullptr && !use(&member);
            return !stopped;
        });
        if (stopped) {
            return false;
        }
    }
    if (!result && offending == nullptr) {
        return false;
    }
    RkMapPtrToPtr vertices;
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        RkgArray<RkgCountedPtr<RkVertex>> ofConnex;
        NonNull(connexes.data[c].GetPointer()).GetVertices(ofConnex);
        // Looks the vertices up before any of this connex is entered, so a hit always comes from
        // an earlier connex. Merging this loop with the next would report a vertex listed twice
        // within one connex.
        for (std::uint32_t v = 0; v < ofConnex.size; ++v) {
            std::uintptr_t ignored = 0;
            RkVertex* const vertex = ofConnex.data[v].GetPointer();
            if (vertices.Lookup(key(vertex), ignored)) {
                result = false;
                if (offending == nullptr) {
                    return false;
                }
                AppendOnce(*offending, vertex);
            }
        }
        for (std::uint32_t v = 0; v < ofConnex.size; ++v) {
            vertices[key(ofConnex.data[v].GetPointer())] = 1;
        }
    }
    return result;
}

bool RkBrepData::HasSingleConnex() const {
    if (const RkSwapState::KeptCounts* kept = KeptCountsWhileOut(*this)) {
        return kept->connexes == 1;
    }
    const palvex::detail::ReadingScope reading(TopoContext().GetPointer());
    return connexes.size == 1;
}

// The list borrows the faces: nothing is counted, so the pointers are good only while the body
// keeps its faces.
std::int32_t RkBrepData::GetFaces(RkgArray<RkFace*>& faces, RkgArray<std::uint8_t>* orientations) const {
    const palvex::detail::ReadingScope reading(TopoContext().GetPointer());
    FillFaces(connexes, faces, orientations, [](const RkgCountedPtr<RkFace>& face) { return face.GetPointer(); });
    return 0;
}

// The counted form: the listed faces stay alive even if the body later drops them.
std::int32_t RkBrepData::GetFaces(FaceList& faces, RkgArray<std::uint8_t>* orientations) {
    PrepareChange();
    FillFaces(connexes, faces, orientations, [](const RkgCountedPtr<RkFace>& face) { return face; });
    return 0;
}

RkFace* RkBrepData::GetFace(std::uint32_t number, std::uint8_t* orientation, RkShell** shell) const {
    const palvex::detail::ReadingScope reading(TopoContext().GetPointer());
    return FaceByNumber(connexes, number, orientation, shell);
}

RkFace* RkBrepData::GetFace(std::uint32_t number, std::uint8_t* orientation, RkShell** shell) {
    PrepareChange();
    return FaceByNumber(connexes, number, orientation, shell);
}

// While the content is out, the kept item count stands for the number of faces.
std::uint32_t RkBrepData::FaceCount() const {
    if (const RkSwapState::KeptCounts* kept = KeptCountsWhileOut(*this)) {
        return kept->items;
    }
    const palvex::detail::ReadingScope reading(TopoContext().GetPointer());
    std::uint32_t count = 0;
    ForEachShell(connexes, [&](const RkShell& shell) { count += shell.Faces().size; });
    return count;
}

std::int32_t RkBrepData::BuildVertices() {
    PrepareChange();
    RkTopoContext& context = NonNull(TopoContext().GetPointer());
    std::int32_t result = 0;
    for (std::uint32_t i = 0; i < connexes.size; ++i) {
        const std::int32_t status = NonNull(connexes.data[i].GetPointer()).BuildVertices(&context);
        // Every connex is tried even after a failure. The last failing status is answered, except
        // that -1 sticks: 5 then 7 gives 7, but 5, -1, 7 gives -1.
        if (status != 0 && result != -1) {
            result = status;
        }
    }
    return result;
}

// The context does the collecting with this body as the starting item, so unlike GetFaces this
// needs a context. The same holds for GetEdges and GetCoEdges.
std::int32_t RkBrepData::GetVertices(RkgArray<RkgCountedPtr<RkVertex>>& vertices, RkTopoContext::PathList* paths) {
    PrepareChange();
    return TopoContext().Get()->CollectVertices(vertices, this, paths);
}

std::int32_t RkBrepData::GetEdges(RkgArray<RkgCountedPtr<RkEdge>>& edges, RkTopoContext::PathList* paths) {
    PrepareChange();
    return TopoContext().Get()->CollectEdges(edges, this, paths);
}

std::int32_t RkBrepData::GetCoEdges(RkgArray<RkgCountedPtr<RkCoEdge>>& coedges, RkTopoContext::PathList* paths) {
    PrepareChange();
    return TopoContext().Get()->CollectCoEdges(coedges, this, paths);
}

std::int32_t RkBrepData::GetCurves(RkgArray<RkgCurve*>& curves) {
    PrepareChange();
    curves.Clear();
    // One set serves all connexes, so a curve shared by several coedges is listed once, where it
    // was first met. Parameter-space and 3D curves share the list, each coedge offering its
    // CurveUV first. The pointers are not counted.
    palvex::detail::SeenSet seen;
    for (std::uint32_t i = 0; i < connexes.size; ++i) {
        palvex::detail::ForEachCoEdgeOfShells(NonNull(connexes.data[i].GetPointer()).Shells(),
                                              [&](const RkCoEdge& coedge) {
                                                  AppendDistinctGeometry(seen, curves, coedge.CurveUV().GetPointer());
                                                  AppendDistinctGeometry(seen, curves, coedge.Curve3d().GetPointer());
                                              });
    }
    return 0;
}

std::int32_t RkBrepData::GetSurfaces(RkgArray<RkgSurface*>& surfaces) {
    PrepareChange();
    surfaces.Clear();
    palvex::detail::SeenSet seen;
    ForEachShell(connexes, [&](const RkShell& shell) {
        for (std::uint32_t i = 0; i < shell.Faces().size; ++i) {
            // An empty face slot is skipped here, whereas a null shell or connex is not tolerated.
            if (const RkFace* const face = shell.Faces().data[i].GetPointer()) {
                AppendDistinctGeometry(seen, surfaces, face->Surface().GetPointer());
            }
        }
    });
    return 0;
}

std::int32_t RkBrepData::SetConnex(std::uint32_t index, const RkgCountedPtr<RkConnex>& connex) {
    // Taken before the index test, because the size is to be read after PrepareChange has asked
    // for the content. A refused index therefore still marks the context modified.
    ConnexList& list = Connexes();
    if (index >= list.size) {
        return -1;
    }
    list.data[index] = connex;
    return 0;
}

// The connex is appended as given, with no test for one already listed.
std::int32_t RkBrepData::AddConnex(const RkgCountedPtr<RkConnex>& connex) {
    Connexes().Append(connex);
    return 0;
}

std::int32_t RkBrepData::SetBoundingBox(std::uint32_t state, const Box3& newBox) {
    // Refuses a state without box bits, and a box that is empty in X, before anything is changed.
    if ((state & kBoxStateMask) == 0 || IsEmptyInX(newBox)) {
        return -1;
    }
    const std::uint32_t stored = BoxState();
    // The first stored box stays, with one exception: a computed box gives way to one from the
    // tessellation. A second computed box, or any box after a fixed one, gets -1.
    if (stored != 0 && !(stored == kComputedBox && state == kTessellationBox)) {
        return -1;
    }
    // Only the box bits are replaced, so bit 7 and the other flags survive. PrepareChange is not
    // called: storing a box does not count as a change of the topology.
    SetFlags(static_cast<std::uint8_t>((Flags() & ~kBoxStateMask) | (state & kBoxStateMask)));
    const double values[6] = {newBox.min.x, newBox.min.y, newBox.min.z, newBox.max.x, newBox.max.y, newBox.max.z};
    for (std::uint32_t i = 0; i < 6; ++i) {
        box[i] = values[i];
    }
    return 0;
}

std::int32_t RkBrepData::GetBoundingBox(std::uint32_t state, Box3& out) {
    const std::uint32_t stored = BoxState();
    // A fixed or tessellation box is handed out whichever state was asked for; ComputeBoundingBox
    // then merely copies the stored values.
    if (stored == kFixedBox || stored == kTessellationBox) {
        return ComputeBoundingBox(out, 0);
    }
    // With at most a computed box stored, asking for a fixed box answers 100 and asking for a
    // tessellation box answers -1, both leaving the output untouched. Other requests fall through
    // to the computation.
    if (state == kFixedBox) {
        return 100;
    }
    if (state == kTessellationBox) {
        return -1;
    }
    return ComputeBoundingBox(out, 0);
}

std::int32_t RkBrepData::ComputeBoundingBox(Box3& out, std::uint8_t option, std::uint32_t* state) {
    // A stored box is returned whatever the option says, as the option matters only when a box is
    // computed. No topology is read on this path.
    if (BoxState() != 0) {
        out = Box3(Point3(box[0], box[1], box[2]), Point3(box[3], box[4], box[5]));
        if (state != nullptr) {
            *state = BoxState();
        }
        return 0;
    }
    const palvex::detail::ReadingScope reading(TopoContext().GetPointer());
    Box3 computed;
    const std::int32_t status = ComputeBrepDataBox(*this, computed, option);
    // A failed computation leaves the output, the state and the cached box as they were.
    if (status != 0) {
        return status;
    }
    // An empty box is handed out but not stored.
    (void)SetBoundingBox(kComputedBox, computed);
    out = computed;
    if (state != nullptr) {
        *state = kComputedBox;
    }
    return 0;
}

std::int32_t RkBrepData::FindItem(std::uint32_t kind, const RkTopoItem* item, RkTopoItem*& out,
                                  RkgArray<std::uint32_t>* path) {
    const palvex::detail::ReadingScope reading(TopoContext().GetPointer());
    // SearchLevel deals with the body and its connexes; the lambda carries the search one level
    // down into a connex, with the same path list.
    return palvex::detail::SearchLevel(
        this, kRkBrepDataType, kRkConnexType, kind, item, out, connexes, path,
        [&](RkConnex& connex, std::uint32_t asked, RkTopoItem*& answer) {
            return connex.FindItem(asked, item, answer, path);
        });
}

// A given context whose behaviour byte differs is refused with -1, unlike in the two creators
// below.
std::int32_t RkBrepData::CreateEmpty(RkTopoContext* context, std::uint8_t behaviour, RkBrepData*& out) {
    return palvex::detail::CreateBodyInContext(context, behaviour, out);
}

namespace {

// One open shell holding the face, in a connex; -1 for a bad orientation.
std::int32_t MakeSingleFaceConnex(const RkgCountedPtr<RkFace>& face, std::uint8_t orientation,
                                  RkgCountedPtr<RkConnex>& connex) {
    const RkgCountedPtr<RkShell> shell(new RkShell(0));
    const std::int32_t status = shell->AddFace(face, orientation);
    if (status != 0) {
        return status;
    }
    // The connex is assigned before AddShell is known to succeed, so callers must go by the status
    // and not by whether the pointer is set.
    connex = RkgCountedPtr<RkConnex>(new RkConnex);
    return connex->AddShell(shell);
}

// The data on the context with the connex, handed out only when every step
// succeeded.
std::int32_t HandOutSingleConnexData(const RkgCountedPtr<RkTopoContext>& context,
                                     const RkgCountedPtr<RkConnex>& connex, RkBrepData*& out) {
    RkgCountedPtr<RkBrepData> data(new RkBrepData);
    // The context comes before the connex, because AddConnex goes through PrepareChange, which
    // acts on the context the body has by then. If a step fails, the counted pointer destroys the
    // body, which leaves the context's list again.
    std::int32_t status = data->SetTopoContext(context);
    if (status == 0) {
        status = data->AddConnex(connex);
    }
    if (status == 0) {
        out = data.Detach();
    }
    return status;
}

}  // namespace

std::int32_t RkBrepData::CreateFromSurface(RkgSurface* surface, RkTopoContext* context, std::uint8_t behaviour,
                                           RkBrepData*& out) {
    out = nullptr;
    // Holds the context for the whole call, so one made here goes away again if a step fails. The
    // behaviour byte is used only for a new context; a given one is taken with whatever byte it
    // has.
    const RkgCountedPtr<RkTopoContext> used(context != nullptr ? context : new RkTopoContext(behaviour));
    RkgCountedPtr<RkConnex> connex;
    const std::int32_t status =
        MakeSingleFaceConnex(RkgCountedPtr<RkFace>(new RkFace(surface, 1, -1, Box2(), 0.0)), 1, connex);
    return status != 0 ? status : HandOutSingleConnexData(used, connex, out);
}

std::int32_t RkBrepData::CreateFromFace(const RkgCountedPtr<RkFace>& face, std::uint8_t orientation,
                                        RkTopoContext* context, std::uint8_t behaviour, RkBrepData*& out) {
    out = nullptr;
    RkgCountedPtr<RkTopoContext> used(context);
    if (used.IsNull()) {
        used = RkgCountedPtr<RkTopoContext>(new RkTopoContext(behaviour));
        // Only a new context takes over the face's tolerance; a given one may serve other bodies
        // and keeps its own. It is set directly on the context, since no body has joined yet.
        used->SetTolerance(NonNull(face.GetPointer()).GetTolerance());
    }
    RkgCountedPtr<RkConnex> connex;
    const std::int32_t status = MakeSingleFaceConnex(face, orientation, connex);
    return status != 0 ? status : HandOutSingleConnexData(used, connex, out);
}

namespace palvex::detail {

BrepFaceAccess BrepDataFaceAccess() noexcept {
    BrepFaceAccess access;
    // The type test has to precede the cast, as the caller passes a bare RkStep. The reference is
    // not const, so the modifying GetFace is chosen and each lookup runs PrepareChange. Another
    // type of step, or a number past the last face, answers null.
    access.faceAt = [](RkStep& data, std::uint32_t number) -> RkStep* {
        return data.IsOfType(kRkBrepDataType) ? static_cast<RkBrepData&>(data).GetFace(number) : nullptr;
    };
    return access;
}

}  // namespace palvex::detail
