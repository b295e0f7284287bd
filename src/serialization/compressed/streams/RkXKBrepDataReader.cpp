#include "serialization/compressed/core/XKReadChecks.h"
#include "serialization/compressed/streams/RkXKBrepDataReader.h"

#include <cmath>
#include <optional>

#include "base/RkXKTypeIds.h"
#include "base/attributes/RkAttributeAccess.h"
#include "base/util/PrefetchLines.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgMemory.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkXKDeserialization.h"
#include "serialization/compressed/RkCompressedBodyReads.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/curves/RkXKCurves.h"
#include "serialization/compressed/faces/RkXKFaceList.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/topology/RkPrcTopology.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"

namespace {

constexpr std::uint32_t kPrcBrepDataCompressed = 156;
// Versions whose stream layout differs.
constexpr std::uint32_t kOwnContextVersion = 3279;
constexpr std::uint32_t kNoFactorVersion = 3295;
constexpr std::uint32_t kSingularLoopVersion = 3098;
constexpr std::uint32_t kFaceListVersion = 5073;
constexpr std::uint32_t kNoBaseCountVersion = 5081;
constexpr std::uint32_t kIsoCountsVersion = 5298;
constexpr std::uint32_t kPrcBodyVersion = 6300;
// A surface kind that, like the B-splines, keeps the UV domain its rebuild
// gave it.
constexpr std::uint32_t kKeptDomainSurfaceType = 15051;
// Index fields are read in one go of at most 32 bits.
constexpr std::uint32_t kWidestIndex = 32;

using palvex::detail::XKInputOf;

// Marks the input (status `code` unless one is set) and traces; 0.
std::int32_t Failed(RkXKDeserialization& stream, std::uint32_t line, std::uint32_t code = kRkgInputDamaged) {
    if (RkgInputBuffer* input = XKInputOf(stream)) {
        input->Fail(code);
    }
    TraceReadError(1, __FILE__, line);
    return 0;
}

#define XK_FAILED(stream) Failed(stream, static_cast<std::uint32_t>(__LINE__))

RkXKFace* AttachedFace(const RkFace& face) {
    return dynamic_cast<RkXKFace*>(GetXKAttachment(&face));
}

RkXKCurve* AttachedCurve(const RkEdge& edge) {
    auto* curve = dynamic_cast<RkXKCurve*>(GetXKAttachment(&edge));
    return curve != nullptr && curve->IsOfType(kRkXKCurveType) ? curve : nullptr;
}

// The read maps and the objects the reads registered for deletion go when
// the body read ends, whichever way.
struct ReadStateScope {
    ReadStateScope() { CreateXKReadMaps(); }
    ~ReadStateScope() {
        DeleteRegisteredXKObjects();
        DeleteXKReadMaps();
    }
    ReadStateScope(const ReadStateScope&) = delete;
    ReadStateScope& operator=(const ReadStateScope&) = delete;
};

// A shell is closed when it has faces, every face has loops and every
// coedge of a non-singular loop found a ring neighbour in the shell (the
// last is the shell's own test, which alone would close a shell of faces
// without loops).
void SettleShellClosure(RkShell& shell) {
    shell.ConnectCoEdges();
    const RkShell::FaceList& faces = shell.Faces();
    bool closed = faces.size != 0;
    for (std::uint32_t f = 0; f < faces.size && closed; ++f) {
        closed = faces.data[f] && faces.data[f]->Loops().size != 0;
    }
    if (!closed) {
        shell.SetClosed(0);
    }
}

// The base data of every listed face, the compressed objects kept across
// the read (which may replace the face's additional data).
std::int32_t ReadFaceBaseData(RkXKBrepDataReader& reader, RkDeserialization& stream, std::uint32_t version) {
    RkXKDeserialization& xk = *reader.context;
    const std::uint32_t n = reader.faceList.size;
    if (version < kNoBaseCountVersion) {
        std::uint32_t count = 0;
        if (xk.ReadUnsignedInteger(&count) == 0) {
            return XK_FAILED(xk);
        }
        if (count != n) {
            return XK_FAILED(xk);
        }
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        RkFace* face = reader.faceList.data[i].GetPointer();
        if (face == nullptr) {
            return XK_FAILED(xk);
        }
        RkgArray<RkgCountedPtr<RkgAdditionalData>> saved;
        if (const RkgAdditionalDataList* list = face->AdditionalDataList()) {
            saved.Reserve(list->size);
            for (std::uint32_t e = 0; e < list->size; ++e) {
                saved.Append(list->data[e]);
            }
        }
        const std::uint32_t read =
            version < kPrcBodyVersion ? face->RkTopoItem::Deserialize(stream) : face->RkTopoItem::ReadPRC(stream);
        if (read == 0) {
            return XK_FAILED(xk);
        }
        // Only what the read took away comes back: a face without base data
        // keeps its list, and an entry twice would be written twice.
        for (std::uint32_t e = 0; e < saved.size; ++e) {
            bool present = false;
            if (const RkgAdditionalDataList* list = face->AdditionalDataList()) {
                for (std::uint32_t k = 0; k < list->size && !present; ++k) {
                    present = list->data[k].GetPointer() == saved.data[e].GetPointer();
                }
            }
            if (!present) {
                face->AddAdditionalData(saved.data[e].GetPointer());
            }
        }
    }
    return 1;
}

// From 5298 the shells were read iso faces first; their flags give each
// face its place back, its orientation byte with it.
std::int32_t RestoreShellOrder(RkXKBrepDataReader& reader, const RkgArray<RkgArray<std::uint8_t>>& shellFlags) {
    RkXKDeserialization& xk = *reader.context;
    const RkBrepData::ConnexList& connexes = reader.body->Connexes();
    std::uint32_t k = 0;
    // The shell's first face in the body's face order.
    std::uint32_t first = 0;
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        const RkConnex* connex = connexes.data[c].GetPointer();
        if (connex == nullptr) {
            return XK_FAILED(xk);
        }
        for (std::uint32_t s = 0; s < connex->Shells().size; ++s, ++k) {
            RkShell* shell = connex->Shells().data[s].GetPointer();
            if (shell == nullptr || k >= shellFlags.size) {
                return XK_FAILED(xk);
            }
            const RkgArray<std::uint8_t>& g = shellFlags.data[k];
            const std::uint32_t m = shell->Faces().size;
            if (g.size != m || shell->FaceOrientations().size != m) {
                return XK_FAILED(xk);
            }
            std::uint32_t set = 0;
            for (std::uint32_t i = 0; i < m; ++i) {
                set += g.data[i] != 0 ? 1 : 0;
            }
            const RkShell::FaceList faces = shell->Faces();
            const RkgArray<std::uint8_t> orientations = shell->FaceOrientations();
            std::uint32_t p = 0;
            std::uint32_t q = set;
            for (std::uint32_t i = 0; i < m; ++i) {
                const std::uint32_t from = g.data[i] != 0 ? p++ : q++;
                const RkgCountedPtr<RkFace>& face = faces.data[from];
                if (shell->SetFace(static_cast<std::int32_t>(i), face, orientations.data[from]) != 0) {
                    return XK_FAILED(xk);
                }
                if (const RkXKFace* object = AttachedFace(*face)) {
                    if (object->IsIsoFace() != (g.data[i] != 0)) {
                        return XK_FAILED(xk);
                    }
                } else if (first + from < reader.facesWithObject.size &&
                           reader.facesWithObject.data[first + from] != 0 && g.data[i] != 0) {
                    // The rebuild took it off: it was not an iso face's,
                    // which the rebuild refuses.
                    return XK_FAILED(xk);
                }
            }
            first += m;
        }
    }
    if (k != shellFlags.size) {
        return XK_FAILED(xk);
    }
    return 1;
}

}  // namespace

namespace {
// A shell of this many faces makes objects of a few megabytes: chunks it
// fills, and at most part of its last one unused.
std::uint32_t readArenaFaces = 1024;
}  // namespace

std::uint32_t palvex::detail::SetXKReadArenaFaces(std::uint32_t faces) noexcept {
    const std::uint32_t previous = readArenaFaces;
    readArenaFaces = faces;
    return previous;
}

std::uint32_t palvex::detail::XKReadArenaFaces() noexcept { return readArenaFaces; }

RkXKBrepDataReader::RkXKBrepDataReader(RkXKDeserialization* context, RkBrepData* brep) noexcept
    : body(brep), context(context) {}

void RkXKBrepDataReader::OpenReadArena() noexcept {
    if (!mayOpenArena || readArena.has_value()) {
        return;
    }
    palvex::detail::ObjectArena* const arena = readArena.emplace().Get();
    if (arena != nullptr) {
        readObjects.emplace(arena);
        readLists.emplace(arena);
    }
}

RkXKBrepDataReader::~RkXKBrepDataReader() {
    if (nothingAttached) {
        // The rebuild took every face's object off and no edge has one: the
        // walk below would only read every face and edge again. Its marks
        // on the body stay.
        if (body != nullptr && !body->TopoContext().IsNull()) {
            RkgArray<RkFace*> faces;
            (void)static_cast<const RkBrepData*>(body)->GetFaces(faces, nullptr);
            (void)body->RefreshAfterLoad();
        }
    } else if (body != nullptr && !body->TopoContext().IsNull()) {
        RkgArray<RkFace*> faces;
        (void)static_cast<const RkBrepData*>(body)->GetFaces(faces, nullptr);
        // The body's edge collection would pay a set of every edge for
        // nothing: the edges come straight from the faces' coedges, and an
        // edge met twice loses nothing the second time. The refresh marks
        // the body as that collection does (the context swapped in and
        // marked modified, bit 7 cleared): those marks stay. One visit
        // serves a face and its edges.
        (void)body->RefreshAfterLoad();
        for (std::uint32_t i = 0; i < faces.size; ++i) {
            RkFace* face = faces.data[i];
            if (face == nullptr) {
                continue;
            }
            RemovePointerAttribute10001(face);
            const RkFace::LoopList& loops = face->Loops();
            for (std::uint32_t l = 0; l < loops.size; ++l) {
                const RkLoop* loop = loops.data[l].GetPointer();
                if (loop == nullptr) {
                    continue;
                }
                const RkLoop::CoEdgeList& coedges = loop->CoEdges();
                for (std::uint32_t c = 0; c < coedges.size; ++c) {
                    const RkCoEdge* coedge = coedges.data[c].GetPointer();
                    if (coedge != nullptr && coedge->Edge()) {
                        RemovePointerAttribute10001(coedge->Edge().GetPointer());
                    }
                }
            }
        }
    }
    // A listed face may have failed before it joined its shell (then the
    // rebuild did not run); after a whole rebuild every listed face is one
    // of the body's.
    for (std::uint32_t i = 0; i < faceList.size && !nothingAttached; ++i) {
        if (faceList.data[i]) {
            RemovePointerAttribute10001(faceList.data[i].GetPointer());
        }
    }
    faceList.Clear();
    firstWorkingArray.Clear();
    secondWorkingArray.Clear();
}

void ResetXKReaderState(RkXKDeserialization& context) {
    context.firstCoEdgeTable.Clear();
    context.vertexTable.Clear();
    context.vertexKnown.Clear();
    context.edgeTable.Clear();
    context.indexWidth = 0;
    context.legacyEdgeCounter = 0;
    context.vertexSlot = 0;
    context.isoVertexCounter = 0;
    context.otherVertexCounter = 0;
    context.firstOtherVertex = 0;
    context.isoEdgeCounter = 0;
    context.otherEdgeCounter = 0;
    context.firstOtherEdge = 0;
    context.faceMode = -1;
}

std::int32_t RebuildXKEdgeCurve(RkXKBrepDataReader& reader, RkEdge& edge, RkCoEdge* coedge) {
    RkXKDeserialization& xk = *reader.context;
    if (const double* tolerance = GetXKTolerance()) {
        edge.SetTolerance(*tolerance);
    }
    if (!edge.Curve().IsNull()) {
        return 1;
    }
    RkXKCurve* coded = AttachedCurve(edge);
    if (coded == nullptr && coedge != nullptr && xk.GetVersion() >= kSingularLoopVersion &&
        coedge->GetLoop() != nullptr && coedge->GetLoop()->IsSingular()) {
        return 1;
    }
    const RkVertex* start = edge.StartVertex().GetPointer();
    const RkVertex* end = edge.EndVertex().GetPointer();
    if (start == nullptr || end == nullptr) {
        return XK_FAILED(xk);
    }
    Point3 from;
    Point3 to;
    start->Point(from);
    end->Point(to);
    if (coded != nullptr) {
        RkgCurve* curve = nullptr;
        if (coded->ComputeCurveGeometry(from, to, curve) && curve != nullptr) {
            edge.SetCurve(curve);
            return 1;
        }
    }
    RkgCurve* line = palvex::detail::MakeXKFallbackLine(from, to);
    if (line == nullptr) {
        return XK_FAILED(xk);
    }
    edge.SetCurve(line);
    return 1;
}

std::int32_t RebuildXKLoopCurves(RkXKBrepDataReader& reader, RkLoop& loop) {
    // An edge's rebuild sets its curve and tolerance only: the loop stays as
    // it is, and a copy of its list would cost an allocation per loop.
    const RkLoop::CoEdgeList& coedges = loop.CoEdges();
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        RkCoEdge* coedge = coedges.data[i].GetPointer();
        if (coedge == nullptr || coedge->Edge().IsNull()) {
            return XK_FAILED(*reader.context);
        }
        if (RebuildXKEdgeCurve(reader, *coedge->Edge(), coedge) == 0) {
            return 0;
        }
    }
    return 1;
}

std::int32_t RebuildXKFaceGeometry(RkXKBrepDataReader& reader, RkFace& face) {
    RkXKDeserialization& xk = *reader.context;
    RkXKFace* object = AttachedFace(face);
    if (object == nullptr) {
        return 1;
    }
    // Iso faces rebuild themselves inside their read and never stay attached.
    if (object->IsIsoFace()) {
        return XK_FAILED(xk);
    }
    // The curves' rebuilds leave the face's loops as they are.
    const RkFace::LoopList& loops = face.Loops();
    for (std::uint32_t i = 0; i < loops.size; ++i) {
        if (loops.data[i].IsNull()) {
            return XK_FAILED(xk);
        }
        if (RebuildXKLoopCurves(reader, *loops.data[i]) == 0) {
            return 0;
        }
    }
    // A face read with its surface (a generic face) keeps it.
    if (!face.Surface().IsNull()) {
        return 1;
    }
    if (!object->RebuildSurface(face)) {
        return XK_FAILED(xk);
    }
    return 1;
}

namespace {

// A face's read makes its loops, coedges, new edges, vertices and curves
// right after the face itself: on the heap they mostly lie between it and
// the next face read. By the rebuild, a large body's are long out of the
// cache, and each is reached through the one before it; the lines of that
// stretch, asked for a few faces ahead, arrive while the faces before are
// rebuilt. Only addresses are read: nothing of the stretch is touched.
constexpr std::uint32_t kRebuildLead = 4;
// A longer stretch means the faces' objects were not made in one run.
constexpr std::uintptr_t kMostPrefetchedBytes = 4096;

void PrefetchFaceObjects(const RkgArray<RkFace*>& faces, std::uint32_t at) {
    if (at + 1 >= faces.size) {
        return;
    }
    const auto from = reinterpret_cast<std::uintptr_t>(faces.data[at]) & ~std::uintptr_t{63};
    const auto to = reinterpret_cast<std::uintptr_t>(faces.data[at + 1]);
    if (to <= from || to - from > kMostPrefetchedBytes) {
        return;
    }
    for (std::uintptr_t line = from; line < to; line += 64) {
        palvex::detail::PrefetchLine(reinterpret_cast<const void*>(line));
    }
}

}  // namespace

std::int32_t RebuildXKBrepGeometry(RkXKBrepDataReader& reader) {
    // The faces by address (the shells hold them): a list of counted
    // pointers would write every face's count twice, two more passes over
    // the faces. The refresh marks the body as the counted listing does.
    (void)reader.body->RefreshAfterLoad();
    RkgArray<RkFace*> faces;
    (void)static_cast<const RkBrepData*>(reader.body)->GetFaces(faces, nullptr);
    reader.nothingAttached = false;
    reader.facesWithObject.Clear();
    reader.facesWithObject.Reserve(faces.size);
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        reader.facesWithObject.Append(0);
    }
    // The domain update only reads its context's tolerance and behaviour,
    // which no face changes: one context of the defaults serves every face.
    RkTopoContext scratch(0);
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        RkFace* face = faces.data[i];
        if (face == nullptr) {
            return XK_FAILED(*reader.context);
        }
        PrefetchFaceObjects(faces, i + kRebuildLead);
        if (RebuildXKFaceGeometry(reader, *face) == 0) {
            return 0;
        }
        const RkgSurface* surface = face->Surface().GetPointer();
        if (!reader.checkOnly && surface != nullptr && surface->GetType() != RkgTypeBSplineSurface &&
            surface->GetType() != kKeptDomainSurfaceType) {
            // A domain that cannot be worked out leaves the stored one.
            (void)face->UpdateUVDomain(scratch, 0);
        }
        // Nothing after this face's rebuild asks for its object but the
        // shell order check, which keeps the answer: freed now, its memory
        // serves the next faces' curves and surfaces.
        reader.facesWithObject.data[i] = AttachedFace(*face) != nullptr ? 1 : 0;
        RemovePointerAttribute10001(face);
    }
    reader.nothingAttached = reader.bodyWasEmpty && XKEdgeAttachmentCount() == reader.edgeAttachmentsBefore;
    return 1;
}

std::int32_t ReadBrepData(RkXKBrepDataReader& reader) {
    RkXKDeserialization& xk = *reader.context;
    RkDeserialization* stream = xk.GetBitStream();
    RkBrepData& body = *reader.body;
    if (stream == nullptr) {
        return 0;
    }
    ResetXKReaderState(xk);
    reader.nothingAttached = false;
    reader.edgeAttachmentsBefore = XKEdgeAttachmentCount();
    reader.bodyWasEmpty = body.Connexes().size == 0;
    const std::uint32_t version = xk.GetVersion();
    const std::uint32_t fileVersion = xk.GetVersionForGeometry();

    double tolerance = 0.0;
    if (xk.ReadDouble(&tolerance) == 0) {
        return XK_FAILED(xk);
    }
    // Every grid step follows from it: none of them may be empty or endless.
    if (!std::isfinite(tolerance) || tolerance <= 0.0) {
        return XK_FAILED(xk);
    }
    SetXKEpsilon(1e-9);
    SetXKFineTolerance(tolerance / 100);
    SetXKTolerance(tolerance);
    SetXKTenthTolerance(tolerance / 10);
    SetXKQuantizationStep(tolerance / 100);
    double bodyTolerance = tolerance;
    if (version < kNoFactorVersion) {
        std::uint32_t factor = 0;
        if (xk.ReadUnsignedInteger(&factor) == 0) {
            return XK_FAILED(xk);
        }
        if (factor == 0) {
            return XK_FAILED(xk);
        }
        bodyTolerance = tolerance / factor;
    }

    if (fileVersion < kOwnContextVersion) {
        body.SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext(0)));
    } else if (RkTopoContext* current = xk.TopoContext()) {
        body.SetTopoContext(RkgCountedPtr<RkTopoContext>(current));
        current->SetBehaviour(0);
    }
    RkTopoContext* context = body.TopoContext().GetPointer();
    if (context == nullptr) {
        return XK_FAILED(xk);
    }
    context->SetTolerance(bodyTolerance);

    std::uint32_t width = 0;
    if (ReadNumberOfBitsThenUnsignedInteger(xk, width) == 0) {
        return XK_FAILED(xk);
    }
    if (width > kWidestIndex) {
        return XK_FAILED(xk);
    }
    xk.indexWidth = width;
    if (version >= kIsoCountsVersion) {
        std::uint32_t isoVertices = 0;
        std::uint32_t isoEdges = 0;
        if (ReadBits(xk, width, isoVertices) == 0 || ReadBits(xk, width, isoEdges) == 0) {
            return XK_FAILED(xk);
        }
        reader.isoVertexCount = isoVertices;
        xk.firstOtherVertex = isoVertices;
        xk.isoVertexCounter = 0;
        xk.otherVertexCounter = 0;
        // The iso edges are numbered from 0, the others after them.
        xk.isoEdgeCounter = 0;
        xk.firstOtherEdge = isoEdges;
        xk.otherEdgeCounter = isoEdges;
    }

    const ReadStateScope state;
    RkgArray<RkgArray<std::uint8_t>> shellFlags;
    if (ReadXKBodyTopology(xk, &reader, body, shellFlags) == 0) {
        return 0;
    }
    // A vertex referred to but never given its point would put its edges'
    // curves through the origin.
    for (std::uint32_t i = 0; i < xk.vertexTable.size; ++i) {
        if (!xk.vertexTable.data[i].IsNull() && (i >= xk.vertexKnown.size || xk.vertexKnown.data[i] == 0)) {
            return XK_FAILED(xk);
        }
    }
    if (RebuildXKBrepGeometry(reader) == 0) {
        return 0;
    }
    // Its status is the coedge tolerance check's, which the read leaves to
    // the checks of the loaded model.
    (void)body.RefreshAfterLoad();
    context->SetNoSwapFlag(1);

    if (version >= kFaceListVersion && ReadFaceBaseData(reader, *stream, version) == 0) {
        return 0;
    }
    const RkBrepData::ConnexList& connexes = body.Connexes();
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        if (!connexes.data[c]) {
            return XK_FAILED(xk);
        }
        for (std::uint32_t s = 0; s < connexes.data[c]->Shells().size; ++s) {
            RkShell* shell = connexes.data[c]->Shells().data[s].GetPointer();
            if (shell == nullptr) {
                return XK_FAILED(xk);
            }
            SettleShellClosure(*shell);
        }
    }
    if (version >= kIsoCountsVersion && RestoreShellOrder(reader, shellFlags) == 0) {
        return 0;
    }
    if (palvex::detail::EndTopoEntity(*stream, kPrcBrepDataCompressed) == 0) {
        return XK_FAILED(xk);
    }
    return 1;
}

std::uint32_t ReadCompressedBrep(RkDeserialization& stream, RkBrepData& body) {
    // Under a caller's arena (a model file's read) the body's lists come from
    // it too, beside its objects.
    palvex::detail::ObjectArena* const serving = palvex::detail::ServingObjectArena();
    std::optional<palvex::detail::ArrayArenaScope> lists;
    if (serving != nullptr) {
        lists.emplace(serving);
    }
    if (stream.GetVersion() >= kPrcBodyVersion && body.RkBody::ReadPRC(stream) == 0) {
        stream.Fail(kRkgInputDamaged);
        return TraceReadError(1, __FILE__, static_cast<std::uint32_t>(__LINE__));
    }
    RkXKBrepDataReader reader(&stream.XKDeserialization(), &body);
    reader.mayOpenArena = serving == nullptr;
    if (ReadBrepData(reader) == 0) {
        return 0;
    }
    return 1;
}
