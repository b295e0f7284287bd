#include "serialization/compressed/faces/RkXKLoopReads.h"

#include <cmath>
#include <type_traits>
#include <typeinfo>

#include "base/RkTypeIds.h"
#include "base/RkXKTypeIds.h"
#include "base/attributes/RkAttributeAccess.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkXKDeserialization.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/curves/RkXKCurves.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"

namespace {

constexpr std::uint32_t kSingularLoopVersion = 3098;
constexpr std::uint32_t kIsoCountsVersion = 5298;
constexpr std::uint32_t kDegeneratePointVersion = 6059;

RkgInputBuffer* InputOf(RkXKDeserialization& stream) {
    RkDeserialization* owner = stream.GetBitStream();
    return owner != nullptr ? owner->GetInput() : nullptr;
}

// Marks the input (status `code` unless one is set) and traces; 0.
std::uint32_t FailedAt(RkXKDeserialization& stream, std::uint32_t line, std::uint32_t code = kRkgInputDamaged) {
    if (RkgInputBuffer* input = InputOf(stream)) {
        input->Fail(code);
    }
    return TraceReadError(1, __FILE__, line);
}

#define XK_LOOP_FAIL(stream) FailedAt(stream, static_cast<std::uint32_t>(__LINE__))

// Whether the stream still holds the bits that `count` more slots need.
bool SlotsFit(RkXKDeserialization& stream, std::uint32_t current, std::uint32_t count) {
    if (count <= current) {
        return true;
    }
    RkgInputBuffer* input = InputOf(stream);
    return input != nullptr && palvex::detail::CountFits(*input, std::uint64_t{count} - current, kXKSlotBits);
}

// Size `count`, the capacity at least doubled so that slots defined one
// after the other copy the table a few times in all: grown by the library's
// tenth, a large body's read copied each table, into fresh pages, about ten
// times its final size.
template <class T>
void GrowTable(RkgArray<T>& table, std::uint32_t count) {
    if (count <= table.size) {
        return;
    }
    if (count > table.capacity) {
        constexpr std::uint32_t kFirstSlots = 64;
        const std::uint64_t doubled = table.capacity < kFirstSlots ? kFirstSlots : 2 * std::uint64_t{table.capacity};
        const std::uint32_t ruled = doubled < 0xFFFFFFFFu ? static_cast<std::uint32_t>(doubled) : 0xFFFFFFFFu;
        table.Reserve(ruled > count ? ruled : count);
    }
    while (table.size < count) {
        table.Append(T());
    }
}

// The vertex table and its known flags, grown together.
// `paid` of the new slots are defined by bits already read (a point just
// read defines its own slot): only the others need bits still to come.
bool GrowVertexSlots(RkXKDeserialization& stream, std::uint32_t count, std::uint32_t paid = 0) {
    if (!SlotsFit(stream, stream.vertexTable.size, count > paid ? count - paid : 0)) {
        return false;
    }
    GrowTable(stream.vertexTable, count);
    GrowTable(stream.vertexKnown, count);
    return true;
}

palvex::detail::XKReadTable& CoEdgeToFaceMap() {
    if (GetCoEdgeToFaceMap() == nullptr) {
        CreateXKReadMaps();
    }
    return *GetCoEdgeToFaceMap();
}

std::uint8_t Flipped(std::uint8_t orientation) { return orientation == 0 ? 1 : 0; }

// XKParityOrientation with the face of `first` already looked up.
std::uint8_t ParityAgainst(std::uint8_t faceSense, const RkLoop& loop, const RkCoEdge& first,
                           const RkFace* firstFace) {
    const bool ours = loop.GetOrientationWithSurface() == faceSense;
    const RkLoop* firstLoop = first.GetLoop();
    const std::uint8_t firstLoopSense = firstLoop != nullptr ? firstLoop->GetOrientationWithSurface() : 2;
    const bool theirs = firstLoopSense == palvex::detail::XKFaceSenseOf(firstFace);
    return ours == theirs ? 0 : 1;
}

// The vertex a reference makes before the slot's point record: an ordinary
// unique vertex that also remembers whether its point has come.
class PlaceholderVertex final : public RkUniqueVertex {
public:
    PlaceholderVertex() noexcept = default;
    ~PlaceholderVertex() override = default;
    bool hasPoint = false;
};

// The vertex as a placeholder, or null: the class is final, so its exact
// type alone says so, without the cast's walk of the hierarchy.
template <class Vertex>
auto AsPlaceholder(Vertex* vertex) {
    using Placeholder = std::conditional_t<std::is_const_v<Vertex>, const PlaceholderVertex, PlaceholderVertex>;
    return vertex != nullptr && typeid(*vertex) == typeid(PlaceholderVertex) ? static_cast<Placeholder*>(vertex)
                                                                                : nullptr;
}

RkgCountedPtr<RkEdge> NewEdge() {
    RkgCountedPtr<RkEdge> edge(new RkEdge());
    if (const double* tolerance = GetXKTolerance()) {
        edge->SetTolerance(*tolerance);
    }
    return edge;
}

// The edge slot `index` with its first-coedge slot: grown (checked against
// the bits left), and a placeholder edge with `coedge` as first coedge when
// empty. `existed` tells whether the slot held an edge.
bool TakeEdgeSlot(RkXKDeserialization& stream, std::uint32_t index, const RkgCountedPtr<RkCoEdge>& coedge,
                  bool& existed) {
    if (index == 0xFFFFFFFFu || !palvex::detail::GrowXKEdgeSlots(stream, index + 1)) {
        return false;
    }
    existed = !stream.edgeTable.data[index].IsNull();
    if (!existed) {
        stream.edgeTable.data[index] = NewEdge();
        stream.firstCoEdgeTable.data[index] = coedge;
    }
    return true;
}

// The compressed curve a type code names, after the circle's kind bits; null
// for a code that names no curve of an edge. `readFailed` reports a kind bit
// that could not be read.
RkXKCurve* NewXKCurve(RkXKDeserialization& stream, std::uint32_t type, bool& known, bool& readFailed) {
    known = true;
    readFailed = false;
    switch (type) {
        case kRkXKLineType: return new RkXKLine();
        case kRkXKBSplineHermiteCurveType: return new RkXKBSplineHermiteCurve();
        case kRkXKCompositeCurveType: return new RkXKCompositeCurve();
        case kRkXKCircleType: {
            std::uint8_t kind = 0;
            if (stream.ReadBit(&kind) == 0) {
                readFailed = true;
                return nullptr;
            }
            if (kind == 0) {
                return new RkXKClassicalCircle();
            }
            if (stream.ReadBit(&kind) == 0) {
                readFailed = true;
                return nullptr;
            }
            return kind == 0 ? static_cast<RkXKCurve*>(new RkXKLineUpPointsCircle())
                             : static_cast<RkXKCurve*>(new RkXKSameVerticesCircle());
        }
        default: known = false; return nullptr;
    }
}

// The compressed curve of a definition goes to the deletion list unless it
// stays on its edge for the deferred curve pass.
class CurveKeeper {
public:
    explicit CurveKeeper(RkXKCurve* curve) noexcept : curve(curve) {}
    CurveKeeper(const CurveKeeper&) = delete;
    CurveKeeper& operator=(const CurveKeeper&) = delete;
    ~CurveKeeper() {
        if (curve != nullptr) {
            RegisterXKCurveForDeletion(curve);
        }
    }
    RkXKCurve* Get() const noexcept { return curve; }
    // Takes an object made after the keeper (which then held none).
    void Adopt(RkXKCurve* made) noexcept { curve = made; }
    void Attach(RkEdge& edge) {
        NoteXKEdgeAttachment();
        SetPointerAttribute10001(&edge, curve);
        curve = nullptr;
    }

private:
    RkXKCurve* curve;
};

// Enters a record's new coedge in the coedge-to-face table as the record
// ends, however it ends: nothing in the record finds the coedge's face.
class CoEdgeEntry {
public:
    CoEdgeEntry(RkCoEdge& coedge, RkFace& face) : coedge(coedge), face(face) {}
    CoEdgeEntry(const CoEdgeEntry&) = delete;
    CoEdgeEntry& operator=(const CoEdgeEntry&) = delete;
    ~CoEdgeEntry() {
        try {
            palvex::detail::EnterXKCoEdge(coedge, face);
        } catch (...) {
            // Out of memory as a failed record unwinds: the read fails anyway.
        }
    }

private:
    RkCoEdge& coedge;
    RkFace& face;
};

// What a coedge record was: whether it defined an edge, and with which
// compressed curve kind (the published degenerate-loop rule needs a new line).
struct RecordInfo {
    bool defined = false;
    std::uint32_t curveType = 0;
    bool endsKnown = false;
};

std::uint32_t ReadCoEdge(RkXKDeserialization& stream, RkFace& face, std::uint8_t faceSense, RkLoop& loop,
                         std::uint32_t& state, bool isoFace, RecordInfo& info) {
    const std::uint32_t index = palvex::detail::NextXKEdgeIndex(stream, isoFace);
    state = 0;
    std::uint8_t kind = 0;
    if (stream.ReadBit(&kind) == 0) {
        return XK_LOOP_FAIL(stream);
    }
    if (kind == 0) {
        const RkgCountedPtr<RkCoEdge> coedge(new RkCoEdge());
        loop.AddCoEdge(coedge);
        const CoEdgeEntry entry(*coedge, face);
        std::uint32_t reference = 0;
        if (ReadBits(stream, stream.indexWidth, reference) == 0) {
            return XK_LOOP_FAIL(stream);
        }
        RkgCountedPtr<RkEdge> edge;
        std::uint8_t existed = 0;
        return AttachCoEdgeToEdgeByIndex(stream, reference, coedge, faceSense, edge, existed);
    }
    std::uint32_t type = 0;
    if (ReadXKTypeCode(stream, type) == 0) {
        return XK_LOOP_FAIL(stream);
    }
    if (type == kRkXKLoopEndType || type == kRkXKFaceEndType) {
        state = type == kRkXKLoopEndType ? 1 : 2;
        return 1;
    }
    bool named = false;
    bool readFailed = false;
    // A line's record holds nothing past its type code, and with both ends
    // known its geometry follows from them alone: its object is made only
    // when the deferred pass is to keep it, the others are read on the stack.
    const bool line = type == kRkXKLineType;
    CurveKeeper curve(line ? nullptr : NewXKCurve(stream, type, named, readFailed));
    named = named || line;
    if (readFailed) {
        return XK_LOOP_FAIL(stream);
    }
    if (!named) {
        stream.SetInputStatus(1);
        return XK_LOOP_FAIL(stream);
    }
    if (!line && curve.Get() == nullptr) {
        stream.SetInputStatus(2);
        return XK_LOOP_FAIL(stream);
    }
    RkXKLine ownLine;
    RkXKCurve& coded = line ? ownLine : *curve.Get();
    info.defined = true;
    info.curveType = type;

    const RkgCountedPtr<RkCoEdge> coedge(new RkCoEdge());
    loop.AddCoEdge(coedge);
    const CoEdgeEntry entry(*coedge, face);
    bool existed = false;
    if (!TakeEdgeSlot(stream, index, coedge, existed)) {
        return XK_LOOP_FAIL(stream);
    }
    const RkgCountedPtr<RkEdge> edge = stream.edgeTable.data[index];
    if (existed) {
        // References made the edge before this definition: the first of them
        // gets its orientation now.
        RkCoEdge* first = stream.firstCoEdgeTable.data[index].GetPointer();
        if (first == nullptr || first->GetLoop() == nullptr) {
            return XK_LOOP_FAIL(stream);
        }
        coedge->AddNeighbour(first);
        const RkFace* firstFace = palvex::detail::XKFaceOf(*first);
        if (firstFace != nullptr && first->GetLoop() != &loop) {
            first->SetOrientationWithLoop(ParityAgainst(faceSense, loop, *first, firstFace));
        }
    }
    palvex::detail::AdvanceXKEdgeCounter(stream, isoFace);
    coedge->SetOrientationWithLoop(1);
    coedge->SetEdge(edge);

    RkgCountedPtr<RkVertex> start = edge->StartVertex();
    RkgCountedPtr<RkVertex> end = edge->EndVertex();
    std::uint8_t startKnown = 0;
    std::uint8_t endKnown = 0;
    if (ReadVertexRecord(stream, start, startKnown) == 0) {
        return XK_LOOP_FAIL(stream);
    }
    edge->SetStartVertex(start);
    if (ReadVertexRecord(stream, end, endKnown) == 0) {
        return XK_LOOP_FAIL(stream);
    }
    edge->SetEndVertex(end);
    if (coded.Read(stream) == 0) {
        return XK_LOOP_FAIL(stream);
    }
    // An edge is defined once: a second definition of an edge whose curve is
    // still pending names an owner already.
    if (auto* pending = dynamic_cast<RkXKCurve*>(GetPointerAttribute10001(edge.GetPointer()))) {
        if (!pending->SetOwner(coedge.GetPointer())) {
            return XK_LOOP_FAIL(stream);
        }
    }
    if (startKnown == 0 || endKnown == 0) {
        // The deferred curve pass computes the curve once every point is read.
        if (line) {
            curve.Adopt(new RkXKLine());
        }
        curve.Get()->SetOwner(coedge.GetPointer());
        curve.Attach(*edge);
        return 1;
    }
    info.endsKnown = true;
    Point3 from;
    Point3 to;
    start->Point(from);
    end->Point(to);
    RkgCurve* made = nullptr;
    if (!coded.ComputeCurveGeometry(from, to, made) || made == nullptr) {
        made = palvex::detail::MakeXKFallbackLine(from, to);
        if (made == nullptr) {
            return XK_LOOP_FAIL(stream);
        }
    }
    edge->SetCurve(made);
    return 1;
}

// The Part's degenerate loop: one coedge alone on its edge, without UV
// curve, on a line of no length between one vertex object.
bool IsSingleVertexLoop(const RkLoop& loop) {
    if (loop.CoEdges().size != 1 || loop.CoEdges().data[0].IsNull()) {
        return false;
    }
    const RkCoEdge& coedge = *loop.CoEdges().data[0];
    if (!coedge.CurveUV().IsNull()) {
        return false;
    }
    if (coedge.GetNeighbour() != nullptr && coedge.GetNeighbour() != &coedge) {
        return false;
    }
    const RkEdge* edge = coedge.Edge().GetPointer();
    if (edge == nullptr || edge->Curve().IsNull() || !edge->Curve()->IsOfType(RkgTypeLine)) {
        return false;
    }
    Interval range;
    edge->Curve()->GetInterval(range);
    if (range.max > range.min) {
        return false;
    }
    return !edge->StartVertex().IsNull() && edge->StartVertex().GetPointer() == edge->EndVertex().GetPointer();
}

// The published rule: one new line whose two ends coincide within t/100.
bool IsCoincidentLineLoop(const RkLoop& loop, const RecordInfo& onlyRecord, std::uint32_t records) {
    if (records != 1 || !onlyRecord.defined || onlyRecord.curveType != kRkXKLineType || !onlyRecord.endsKnown ||
        loop.CoEdges().size != 1 || loop.CoEdges().data[0].IsNull()) {
        return false;
    }
    const RkEdge* edge = loop.CoEdges().data[0]->Edge().GetPointer();
    if (edge == nullptr || edge->StartVertex().IsNull() || edge->EndVertex().IsNull()) {
        return false;
    }
    Point3 a;
    Point3 b;
    edge->StartVertex()->Point(a);
    edge->EndVertex()->Point(b);
    const double* fine = GetXKFineTolerance();
    return Point3Distance(a, b) <= (fine != nullptr ? *fine : 0.0);
}

}  // namespace

namespace palvex::detail {

RkFace* XKFaceOf(const RkCoEdge& coedge) {
    const XKReadTable* map = GetCoEdgeToFaceMap();
    std::uintptr_t value = 0;
    if (map == nullptr || !map->Lookup(coedge, value)) {
        return nullptr;
    }
    return reinterpret_cast<RkFace*>(value);
}

std::uint8_t XKFaceSenseOf(const RkFace* face) {
    const XKReadTable* map = GetFaceSenseMap();
    std::uintptr_t value = 0;
    if (face == nullptr || map == nullptr || !map->Lookup(*face, value)) {
        return 2;
    }
    return static_cast<std::uint8_t>(value);
}

std::uint32_t XKFirstTwoCoEdges(const RkFace& face, RkCoEdge* (&first)[2]) {
    first[0] = nullptr;
    first[1] = nullptr;
    std::uint32_t count = 0;
    const RkFace::LoopList& loops = face.Loops();
    for (std::uint32_t i = 0; i < loops.size; ++i) {
        const RkLoop::CoEdgeList& coedges = NonNull(loops.data[i].GetPointer()).CoEdges();
        for (std::uint32_t k = 0; k < coedges.size; ++k) {
            RkCoEdge& coedge = NonNull(coedges.data[k].GetPointer());
            if (count < 2) {
                first[count] = &coedge;
            }
            ++count;
        }
    }
    return count;
}

bool GrowXKEdgeSlots(RkXKDeserialization& stream, std::uint32_t count, std::uint32_t paid) {
    if (!SlotsFit(stream, stream.edgeTable.size, count > paid ? count - paid : 0)) {
        return false;
    }
    GrowTable(stream.edgeTable, count);
    GrowTable(stream.firstCoEdgeTable, count);
    return true;
}

std::uint8_t XKParityOrientation(std::uint8_t faceSense, const RkLoop& loop, const RkCoEdge& first) {
    return ParityAgainst(faceSense, loop, first, XKFaceOf(first));
}

bool LinkToFirstCoEdge(RkCoEdge& coedge, RkCoEdge& first, std::uint8_t faceSense, const RkLoop& loop) {
    coedge.AddNeighbour(&first);
    if (first.GetLoop() == nullptr) {
        return false;
    }
    // One lookup serves both the test and the parity.
    const RkFace* firstFace = XKFaceOf(first);
    if (firstFace == nullptr) {
        coedge.SetOrientationWithLoop(first.GetOrientationWithLoop());
    } else if (first.GetLoop() == &loop) {
        // A seam: the edge's second use in one loop runs the other way.
        coedge.SetOrientationWithLoop(Flipped(first.GetOrientationWithLoop()));
    } else {
        coedge.SetOrientationWithLoop(ParityAgainst(faceSense, loop, first, firstFace));
    }
    return true;
}

void EnterXKCoEdge(RkCoEdge& coedge, RkFace& face) {
    // Every caller enters a coedge it has just made, once.
    CoEdgeToFaceMap()[coedge] = reinterpret_cast<std::uintptr_t>(&face);
}

std::uint32_t NextXKEdgeIndex(const RkXKDeserialization& stream, bool isoFace) {
    if (stream.GetVersion() < kIsoCountsVersion) {
        return stream.legacyEdgeCounter;
    }
    return isoFace ? stream.isoEdgeCounter : stream.otherEdgeCounter;
}

void AdvanceXKEdgeCounter(RkXKDeserialization& stream, bool isoFace) {
    if (isoFace) {
        ++stream.isoEdgeCounter;
    } else {
        ++stream.otherEdgeCounter;
    }
    if (stream.GetVersion() < kIsoCountsVersion) {
        ++stream.legacyEdgeCounter;
    }
}

bool XKVertexHasPoint(const RkVertex& vertex) {
    const auto* placeholder = AsPlaceholder(&vertex);
    return placeholder == nullptr || placeholder->hasPoint;
}

bool ComputePendingXKEdgeCurve(RkEdge& edge) {
    if (!edge.Curve().IsNull()) {
        return true;
    }
    auto* pending = dynamic_cast<RkXKCurve*>(GetPointerAttribute10001(&edge));
    const RkVertex* start = edge.StartVertex().GetPointer();
    const RkVertex* end = edge.EndVertex().GetPointer();
    if (pending == nullptr || start == nullptr || end == nullptr || !XKVertexHasPoint(*start) ||
        !XKVertexHasPoint(*end)) {
        return false;
    }
    Point3 from;
    Point3 to;
    start->Point(from);
    end->Point(to);
    RkgCurve* made = nullptr;
    if (!pending->ComputeCurveGeometry(from, to, made) || made == nullptr) {
        made = MakeXKFallbackLine(from, to);
        if (made == nullptr) {
            return false;
        }
    }
    edge.SetCurve(made);
    return true;
}

}  // namespace palvex::detail

std::uint32_t ReadLoopHeader(RkXKDeserialization& stream, RkgCountedPtr<RkLoop>& loop) {
    loop = RkgCountedPtr<RkLoop>(new RkLoop());
    std::uint8_t sense = 0;
    // A damaged stream shows in the next record.
    (void)stream.ReadBit(&sense);
    loop->SetOrientationWithSurface(sense != 0 ? 1 : 0);
    return 1;
}

std::uint32_t ReadVertexRecord(RkXKDeserialization& stream, RkgCountedPtr<RkVertex>& vertex, std::uint8_t& known) {
    std::uint8_t kind = 0;
    if (stream.ReadBit(&kind) == 0) {
        return XK_LOOP_FAIL(stream);
    }
    if (kind != 0) {
        Point3 point;
        if (ReadCompressedPoint(stream, point) == 0) {
            return XK_LOOP_FAIL(stream);
        }
        const bool counted = stream.GetVersion() >= kIsoCountsVersion;
        std::uint64_t slot = stream.vertexSlot;
        if (counted) {
            if (stream.faceMode < 0) {
                return XK_LOOP_FAIL(stream);
            }
            slot = stream.faceMode == 0 ? std::uint64_t{stream.isoVertexCounter}
                                        : std::uint64_t{stream.firstOtherVertex} + stream.otherVertexCounter;
        }
        if (slot >= 0xFFFFFFFFu || !GrowVertexSlots(stream, static_cast<std::uint32_t>(slot) + 1, 1)) {
            return XK_LOOP_FAIL(stream);
        }
        const auto k = static_cast<std::uint32_t>(slot);
        RkgCountedPtr<RkVertex>& entry = stream.vertexTable.data[k];
        if (!vertex.IsNull() && !vertex->IsOfType(kRkUniqueVertexType)) {
            return XK_LOOP_FAIL(stream);
        }
        // Edges that referred to the slot before hold its placeholder: the
        // point goes into that very object.
        if (!entry.IsNull() && stream.vertexKnown.data[k] == 0 && entry->IsOfType(kRkUniqueVertexType)) {
            vertex = entry;
        } else if (vertex.IsNull()) {
            vertex = RkgCountedPtr<RkVertex>(new RkUniqueVertex(point, 0.0));
        }
        static_cast<RkUniqueVertex&>(*vertex).SetPoint(point);
        if (auto* placeholder = AsPlaceholder(vertex.GetPointer())) {
            placeholder->hasPoint = true;
        }
        entry = vertex;
        stream.vertexKnown.data[k] = 1;
        if (counted) {
            if (stream.faceMode == 0) {
                ++stream.isoVertexCounter;
            } else {
                ++stream.otherVertexCounter;
            }
        }
        stream.vertexSlot = k + 1;
        known = 1;
        return 1;
    }
    known = 0;
    std::uint32_t index = 0;
    if (ReadBits(stream, stream.indexWidth, index) == 0) {
        return XK_LOOP_FAIL(stream);
    }
    if (index == 0xFFFFFFFFu || !GrowVertexSlots(stream, index + 1)) {
        return XK_LOOP_FAIL(stream);
    }
    RkgCountedPtr<RkVertex>& entry = stream.vertexTable.data[index];
    if (entry.IsNull()) {
        entry = RkgCountedPtr<RkVertex>(new PlaceholderVertex());
        stream.vertexKnown.data[index] = 0;
    }
    known = stream.vertexKnown.data[index];
    vertex = entry;
    return 1;
}

std::uint32_t ReadCoEdgeRecord(RkXKDeserialization& stream, RkFace& face, std::uint8_t faceSense, RkLoop& loop,
                               std::uint32_t& state, std::uint8_t, std::uint8_t isoFace) {
    RecordInfo info;
    return ReadCoEdge(stream, face, faceSense, loop, state, isoFace != 0, info);
}

std::uint32_t ReadFaceLoops(RkXKDeserialization& stream, RkFace& face, std::uint8_t faceSense) {
    RkgCountedPtr<RkLoop> loop;
    ReadLoopHeader(stream, loop);
    bool allDegenerate = true;
    std::uint32_t records = 0;
    RecordInfo firstRecord;
    const bool testLoops = stream.GetVersion() >= kSingularLoopVersion;
    for (;;) {
        std::uint32_t state = 0;
        RecordInfo info;
        if (ReadCoEdge(stream, face, faceSense, *loop, state, false, info) == 0) {
            return XK_LOOP_FAIL(stream);
        }
        if (state == 0) {
            if (records++ == 0) {
                firstRecord = info;
            }
            continue;
        }
        if (testLoops) {
            const bool singleVertex = IsSingleVertexLoop(*loop);
            if (singleVertex) {
                loop->CoEdges().data[0]->Edge()->SetCurve(nullptr);
            } else if (!IsCoincidentLineLoop(*loop, firstRecord, records)) {
                allDegenerate = false;
            }
        }
        face.AddLoop(loop);
        if (state == 2) {
            break;
        }
        ReadLoopHeader(stream, loop);
        records = 0;
        firstRecord = RecordInfo();
    }
    if (stream.GetVersion() >= kDegeneratePointVersion && testLoops && allDegenerate) {
        auto* torus = dynamic_cast<RkXKAnaTorus*>(GetPointerAttribute10001(&face));
        if (torus != nullptr) {
            Point3 point;
            if (ReadCompressedPoint(stream, point) == 0) {
                return XK_LOOP_FAIL(stream);
            }
            torus->degeneratePoint = point;
            torus->hasDegeneratePoint = 1;
        }
    }
    return 1;
}

std::uint32_t AttachCoEdgeToEdgeByIndex(RkXKDeserialization& stream, std::uint32_t index,
                                        const RkgCountedPtr<RkCoEdge>& coedge, std::uint8_t faceSense,
                                        RkgCountedPtr<RkEdge>& edge, std::uint8_t& edgeExisted) {
    edgeExisted = 0;
    if (coedge.IsNull()) {
        return XK_LOOP_FAIL(stream);
    }
    bool existed = false;
    if (!TakeEdgeSlot(stream, index, coedge, existed)) {
        return XK_LOOP_FAIL(stream);
    }
    edge = stream.edgeTable.data[index];
    if (!existed) {
        coedge->SetOrientationWithLoop(2);
    } else {
        edgeExisted = 1;
        RkCoEdge* first = stream.firstCoEdgeTable.data[index].GetPointer();
        const RkLoop* loop = coedge->GetLoop();
        if (first == nullptr || loop == nullptr || !palvex::detail::LinkToFirstCoEdge(*coedge, *first, faceSense, *loop)) {
            return XK_LOOP_FAIL(stream);
        }
    }
    coedge->SetEdge(edge);
    return 1;
}

std::uint32_t AttachCoEdgeToNextEdge(RkXKDeserialization& stream, std::uint8_t faceSense,
                                     const RkgCountedPtr<RkCoEdge>& coedge, RkgCountedPtr<RkEdge>& edge) {
    if (coedge.IsNull()) {
        return XK_LOOP_FAIL(stream);
    }
    const std::uint32_t index = palvex::detail::NextXKEdgeIndex(stream, true);
    if (index == 0xFFFFFFFFu || !palvex::detail::GrowXKEdgeSlots(stream, index + 1)) {
        return XK_LOOP_FAIL(stream);
    }
    if (stream.edgeTable.data[index].IsNull()) {
        edge = NewEdge();
        stream.firstCoEdgeTable.data[index] = coedge;
    } else {
        edge = stream.edgeTable.data[index];
        if (!edge->Curve().IsNull()) {
            return XK_LOOP_FAIL(stream);
        }
        RkCoEdge* first = stream.firstCoEdgeTable.data[index].GetPointer();
        const RkLoop* loop = coedge->GetLoop();
        if (first == nullptr) {
            return XK_LOOP_FAIL(stream);
        }
        coedge->AddNeighbour(first);
        if (first->GetLoop() == nullptr) {
            return XK_LOOP_FAIL(stream);
        }
        const RkFace* firstFace = palvex::detail::XKFaceOf(*first);
        if (firstFace == nullptr) {
            coedge->SetOrientationWithLoop(first->GetOrientationWithLoop());
        } else if (first->GetLoop() == loop) {
            coedge->SetOrientationWithLoop(Flipped(first->GetOrientationWithLoop()));
        } else if (loop != nullptr) {
            first->SetOrientationWithLoop(ParityAgainst(faceSense, *loop, *first, firstFace));
        }
    }
    stream.edgeTable.data[index] = edge;
    palvex::detail::AdvanceXKEdgeCounter(stream, true);
    return 1;
}
