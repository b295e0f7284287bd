#include "topology/swap/SwapRecordFile.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <type_traits>

#include "base/RkTypeIds.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"

namespace palvex::detail {
namespace {

constexpr char kMagic[8] = {'P', 'V', 'X', 'S', 'W', 'A', 'P', '\x01'};
constexpr std::uint32_t kGeometryOutputCapacity = 1u << 16;

// Counts of every record array, in file order after the header.
struct Header {
    char magic[8];
    std::uint32_t bodies;
    std::uint32_t connexUses;
    std::uint32_t connexes;
    std::uint32_t shellUses;
    std::uint32_t shells;
    std::uint32_t faceUses;
    std::uint32_t faces;
    std::uint32_t loops;
    std::uint32_t coedges;
    std::uint32_t edges;
    std::uint32_t vertices;
    std::uint32_t vertexPoints;
    std::uint32_t surfaces;
    std::uint32_t curves;
    std::uint32_t surfaceBytes;
    std::uint32_t curveBytes;
};

// Indices count from 1; 0 is none.
struct BodyRecord {
    std::uint32_t present;
    std::uint32_t connexes;  // uses that follow the previous body's
};
struct CountRecord {
    std::uint32_t count;
};
struct ShellRecord {
    std::uint32_t faces;
    std::uint32_t closed;
};
struct FaceUse {
    std::uint32_t face;
    std::uint32_t orientation;
};
// A face's loops are the next records of the loop array, a loop's coedges
// the next of the coedge array: each belongs to one owner.
struct FaceRecord {
    double uv[4];
    double tolerance;
    std::uint32_t surface;
    std::uint32_t loops;
    std::int32_t outerLoopIndex;
    std::uint32_t orientation;
};
struct LoopRecord {
    std::uint32_t coedges;
    std::uint32_t orientation;
};
struct CoEdgeRecord {
    std::uint32_t edge;
    std::uint32_t curveUV;
    std::uint32_t ringNext;
    std::uint8_t orientationWithLoop;
    std::uint8_t orientationUV;
    std::uint8_t unused[2];
};
struct EdgeRecord {
    double interval[2];
    double tolerance;
    std::uint32_t curve;
    std::uint32_t start;
    std::uint32_t end;
    std::uint32_t unused;
};
// A unique vertex has its point and tolerance; a multiple vertex the next
// `points` entries of the point array.
struct VertexRecord {
    double point[3];
    double tolerance;
    std::uint32_t multiple;
    std::uint32_t points;
};
struct PointRecord {
    double xyz[3];
};

static_assert(std::is_trivially_copyable_v<FaceRecord> && std::is_trivially_copyable_v<EdgeRecord>);

// Pointer to index, open addressing; the walks meet tens of thousands of
// shared items and a node-based map would allocate for each.
class PointerIndex {
public:
    // The index of the item, or 0 after storing `next` for it.
    std::uint32_t FindOrAdd(const void* key, std::uint32_t next) {
        if ((used + 1) * 2 > slots.size()) {
            Grow();
        }
        std::size_t at = Hash(key) & (slots.size() - 1);
        while (slots[at].key != nullptr) {
            if (slots[at].key == key) {
                return slots[at].value;
            }
            at = (at + 1) & (slots.size() - 1);
        }
        slots[at] = {key, next};
        ++used;
        return 0;
    }

private:
    struct Slot {
        const void* key;
        std::uint32_t value;
    };
    static std::size_t Hash(const void* key) {
        auto bits = reinterpret_cast<std::uintptr_t>(key);
        bits ^= bits >> 29;
        bits *= 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(bits ^ (bits >> 32));
    }
    void Grow() {
        std::vector<Slot> old(slots.size() < 64 ? 128 : slots.size() * 2, Slot{nullptr, 0});
        old.swap(slots);
        used = 0;
        for (const Slot& slot : old) {
            if (slot.key != nullptr) {
                (void)FindOrAdd(slot.key, slot.value);
            }
        }
    }
    std::vector<Slot> slots;
    std::size_t used = 0;
};

bool HasNoBaseData(const RkgObjectWithAdditionalData& item) {
    const RkgAdditionalDataList* const list = item.GetAdditionalDataList();
    return list == nullptr || list->size == 0;
}

// Only the item's own fields travel: no name, attributes or other entries,
// no specific base data, and exactly the class the reader makes.
bool IsPlain(const RkStep& item, std::uint32_t type) {
    return item.GetType() == type && HasNoBaseData(item) && item.GetSpecificBaseData() == nullptr;
}

class RecordWriter {
public:
    bool AddContext(const RkTopoContext& context) {
        const RkgArray<RkBody*>& list = context.Bodies();
        for (std::uint32_t i = 0; i < list.size; ++i) {
            const RkBody* const body = list.data[i];
            if (body == nullptr) {
                bodies.push_back({0, 0});
                continue;
            }
            if (body->GetType() != kRkBrepDataType) {
                return false;
            }
            const RkBrepData::ConnexList& connexList = static_cast<const RkBrepData*>(body)->RkBrepData::Connexes();
            bodies.push_back({1, connexList.size});
            for (std::uint32_t c = 0; c < connexList.size; ++c) {
                std::uint32_t index = 0;
                if (!AddConnex(connexList.data[c].GetPointer(), index)) {
                    return false;
                }
                connexUses.push_back(index);
            }
        }
        return surfaceStream.GetStatus() == 0 && curveStream.GetStatus() == 0;
    }

    bool Write(std::FILE* file) {
        surfaceStream.EndSection();
        curveStream.EndSection();
        if (!surfaceStream.out.Flush() || !curveStream.out.Flush() || surfaceStream.GetStatus() != 0 ||
            curveStream.GetStatus() != 0) {
            return false;
        }
        Header header{};
        std::memcpy(header.magic, kMagic, sizeof kMagic);
        header.bodies = Count(bodies);
        header.connexUses = Count(connexUses);
        header.connexes = Count(connexes);
        header.shellUses = Count(shellUses);
        header.shells = Count(shells);
        header.faceUses = Count(faceUses);
        header.faces = Count(faces);
        header.loops = Count(loops);
        header.coedges = Count(coedges);
        header.edges = Count(edges);
        header.vertices = Count(vertices);
        header.vertexPoints = Count(vertexPoints);
        header.surfaces = surfaceCount;
        header.curves = curveCount;
        header.surfaceBytes = surfaceBytes.size;
        header.curveBytes = curveBytes.size;
        return Put(file, &header, 1) && Put(file, bodies) && Put(file, connexUses) && Put(file, connexes) &&
               Put(file, shellUses) && Put(file, shells) && Put(file, faceUses) && Put(file, faces) &&
               Put(file, loops) && Put(file, coedges) && Put(file, edges) && Put(file, vertices) &&
               Put(file, vertexPoints) &&
               Put(file, surfaceBytes.data, surfaceBytes.size) && Put(file, curveBytes.data, curveBytes.size) &&
               std::fflush(file) == 0;
    }

private:
    template <class T>
    static std::uint32_t Count(const std::vector<T>& list) {
        return static_cast<std::uint32_t>(list.size());
    }
    template <class T>
    static bool Put(std::FILE* file, const T* data, std::size_t count) {
        return count == 0 || std::fwrite(data, sizeof(T), count, file) == count;
    }
    template <class T>
    static bool Put(std::FILE* file, const std::vector<T>& list) {
        return Put(file, list.data(), list.size());
    }

    // An item held once needs no lookup: nothing else in the walk meets it.
    static std::uint32_t Lookup(PointerIndex& map, const RkgCountedObject* item, std::uint32_t next) {
        return item->GetReferenceCount() == 1 ? 0 : map.FindOrAdd(item, next);
    }

    bool AddConnex(const RkConnex* connex, std::uint32_t& index) {
        if (connex == nullptr || !IsPlain(*connex, kRkConnexType)) {
            return false;
        }
        index = Lookup(connexIndex, connex, Count(connexes) + 1);
        if (index != 0) {
            return true;
        }
        index = Count(connexes) + 1;
        const auto& shellList = connex->Shells();
        connexes.push_back({shellList.size});
        for (std::uint32_t s = 0; s < shellList.size; ++s) {
            std::uint32_t shell = 0;
            if (!AddShell(shellList.data[s].GetPointer(), shell)) {
                return false;
            }
            shellUses.push_back(shell);
        }
        return true;
    }

    bool AddShell(const RkShell* shell, std::uint32_t& index) {
        if (shell == nullptr || !IsPlain(*shell, kRkShellType) ||
            shell->FaceOrientations().size != shell->Faces().size) {
            return false;
        }
        index = Lookup(shellIndex, shell, Count(shells) + 1);
        if (index != 0) {
            return true;
        }
        index = Count(shells) + 1;
        const auto& faceList = shell->Faces();
        shells.push_back({faceList.size, shell->IsClosed() ? 1u : 0u});
        for (std::uint32_t f = 0; f < faceList.size; ++f) {
            std::uint32_t face = 0;
            if (!AddFace(faceList.data[f].GetPointer(), face)) {
                return false;
            }
            faceUses.push_back({face, shell->FaceOrientations().data[f]});
        }
        return true;
    }

    bool AddFace(const RkFace* face, std::uint32_t& index) {
        if (face == nullptr || !IsPlain(*face, kRkFaceType)) {
            return false;
        }
        index = Lookup(faceIndex, face, Count(faces) + 1);
        if (index != 0) {
            return true;
        }
        index = Count(faces) + 1;
        FaceRecord record{};
        const Box2& uv = face->StoredUVDomain();
        record.uv[0] = uv.min.x;
        record.uv[1] = uv.min.y;
        record.uv[2] = uv.max.x;
        record.uv[3] = uv.max.y;
        record.tolerance = face->GetTolerance();
        record.outerLoopIndex = face->GetOuterLoopIndex();
        record.orientation = face->GetSurfaceOrientation();
        record.loops = face->Loops().size;
        if (!AddSurface(face->Surface().GetPointer(), record.surface)) {
            return false;
        }
        faces.push_back(record);
        for (std::uint32_t l = 0; l < face->Loops().size; ++l) {
            const RkLoop* const loop = face->Loops().data[l].GetPointer();
            // A loop is attached to its face's surface; one attached
            // elsewhere, or held twice, is not rebuilt by the reader.
            if (loop == nullptr || !IsPlain(*loop, kRkLoopType) || loop->GetReferenceCount() != 1 ||
                loop->GetSurface() != face->Surface().GetPointer()) {
                return false;
            }
            if (!HoldsEachCoEdgeOnce(*loop)) {
                return false;
            }
            loops.push_back({loop->CoEdges().size, loop->GetOrientationWithSurface()});
            for (std::uint32_t k = 0; k < loop->CoEdges().size; ++k) {
                if (!AddCoEdge(loop->CoEdges().data[k].GetPointer(), loop)) {
                    return false;
                }
            }
        }
        return true;
    }

    // A coedge names its loop, so no other loop holds it; this one must not
    // hold it twice either.
    bool HoldsEachCoEdgeOnce(const RkLoop& loop) {
        const auto& list = loop.CoEdges();
        if (list.size <= kPairwiseCheck) {
            for (std::uint32_t i = 1; i < list.size; ++i) {
                for (std::uint32_t j = 0; j < i; ++j) {
                    if (list.data[i].GetPointer() == list.data[j].GetPointer()) {
                        return false;
                    }
                }
            }
            return true;
        }
        scratch.clear();
        for (std::uint32_t i = 0; i < list.size; ++i) {
            scratch.push_back(list.data[i].GetPointer());
        }
        std::sort(scratch.begin(), scratch.end(), std::less<const RkCoEdge*>());
        return std::adjacent_find(scratch.begin(), scratch.end()) == scratch.end();
    }

    bool AddCoEdge(const RkCoEdge* coedge, const RkLoop* loop) {
        if (coedge == nullptr || !IsPlain(*coedge, kRkCoEdgeType) || coedge->GetLoop() != loop) {
            return false;
        }
        const std::uint32_t index = Count(coedges) + 1;
        CoEdgeRecord record{};
        record.orientationWithLoop = coedge->GetOrientationWithLoop();
        record.orientationUV = coedge->GetOrientationUV();
        const RkEdge* const edge = coedge->Edge().GetPointer();
        for (const RkCoEdge* member = coedge->GetNeighbour(); member != nullptr && member != coedge;
             member = member->GetNeighbour()) {
            // The reader joins rings of one edge; joining others changes edges.
            if (member->Edge().GetPointer() != edge) {
                return false;
            }
        }
        if (!AddCurve(coedge->CurveUV().GetPointer(), record.curveUV) || !AddEdge(edge, record.edge)) {
            return false;
        }
        coedges.push_back(record);
        return coedge->GetNeighbour() == nullptr || PlaceInRing(coedge, record.edge, index);
    }

    // Ring members share their edge: the first member met fixes the ring's
    // order, and each member takes the slot of its place in it, so no map
    // of coedges is needed.
    bool PlaceInRing(const RkCoEdge* coedge, std::uint32_t edge, std::uint32_t index) {
        if (edge == 0) {
            return false;
        }
        EdgeRing& ring = rings[edge - 1];
        if (ring.head == nullptr) {
            ring.head = coedge;
            ring.firstSlot = static_cast<std::uint32_t>(ringSlots.size());
            ring.size = 1;
            for (const RkCoEdge* member = coedge->GetNeighbour(); member != coedge; member = member->GetNeighbour()) {
                if (member == nullptr) {
                    return false;
                }
                ++ring.size;
            }
            // A coedge that is its own neighbour has no ring the reader can make.
            if (ring.size == 1) {
                return false;
            }
            ringSlots.resize(ringSlots.size() + ring.size, 0);
            ringSlots[ring.firstSlot] = index;
            return true;
        }
        std::uint32_t place = 0;
        for (const RkCoEdge* member = ring.head; member != coedge; member = member->GetNeighbour()) {
            // Not in the ring of its edge's first coedge: two rings on one edge.
            if (++place >= ring.size || member == nullptr) {
                return false;
            }
        }
        std::uint32_t& slot = ringSlots[ring.firstSlot + place];
        if (slot != 0) {
            return false;
        }
        slot = index;
        return true;
    }

    bool AddEdge(const RkEdge* edge, std::uint32_t& index) {
        index = 0;
        if (edge == nullptr) {
            return true;
        }
        if (!IsPlain(*edge, kRkEdgeType)) {
            return false;
        }
        index = Lookup(edgeIndex, edge, Count(edges) + 1);
        if (index != 0) {
            return true;
        }
        index = Count(edges) + 1;
        EdgeRecord record{};
        record.interval[0] = edge->StoredInterval().min;
        record.interval[1] = edge->StoredInterval().max;
        record.tolerance = edge->GetTolerance();
        if (!AddCurve(edge->Curve().GetPointer(), record.curve) ||
            !AddVertex(edge->StartVertex().GetPointer(), record.start) ||
            !AddVertex(edge->EndVertex().GetPointer(), record.end)) {
            return false;
        }
        edges.push_back(record);
        rings.push_back({});
        return true;
    }

    bool AddVertex(const RkVertex* vertex, std::uint32_t& index) {
        index = 0;
        if (vertex == nullptr) {
            return true;
        }
        const bool multiple = IsPlain(*vertex, kRkMultipleVertexType);
        if (!multiple && !IsPlain(*vertex, kRkUniqueVertexType)) {
            return false;
        }
        index = Lookup(vertexIndex, vertex, Count(vertices) + 1);
        if (index != 0) {
            return true;
        }
        index = Count(vertices) + 1;
        if (multiple) {
            const RkgArray<Point3>& points = vertex->Points();
            vertices.push_back({{0.0, 0.0, 0.0}, 0.0, 1, points.size});
            for (std::uint32_t i = 0; i < points.size; ++i) {
                vertexPoints.push_back({{points.data[i].x, points.data[i].y, points.data[i].z}});
            }
            return true;
        }
        Point3 point;
        vertex->Point(point);
        vertices.push_back({{point.x, point.y, point.z}, vertex->Tolerance(), 0, 0});
        return true;
    }

    bool AddSurface(const RkgSurface* surface, std::uint32_t& index) {
        index = 0;
        if (surface == nullptr) {
            return true;
        }
        if (!HasNoBaseData(*surface)) {
            return false;
        }
        index = Lookup(geometryIndex, surface, surfaceCount + 1);
        if (index == 0) {
            index = ++surfaceCount;
            return surfaceStream.SerializeSurface(surface) == 1;
        }
        return true;
    }

    bool AddCurve(const RkgCurve* curve, std::uint32_t& index) {
        index = 0;
        if (curve == nullptr) {
            return true;
        }
        if (!HasNoBaseData(*curve)) {
            return false;
        }
        index = Lookup(geometryIndex, curve, curveCount + 1);
        if (index == 0) {
            index = ++curveCount;
            return curveStream.SerializeCurve(curve) == 1;
        }
        return true;
    }

public:
    // Ring successors by index, once every coedge has one.
    bool ResolveRings() {
        for (const EdgeRing& ring : rings) {
            for (std::uint32_t place = 0; place < ring.size; ++place) {
                const std::uint32_t index = ringSlots[ring.firstSlot + place];
                // A ring member outside the context's bodies.
                if (index == 0) {
                    return false;
                }
                coedges[index - 1].ringNext = ringSlots[ring.firstSlot + (place + 1) % ring.size];
            }
        }
        return true;
    }

private:
    // A geometry stream into a memory array of its own.
    struct GeometryStream : RkgSerialization {
        GeometryStream() : sink(bytes), out(&sink, kGeometryOutputCapacity, 0) { SetOutput(&out); }
        RkgArray<std::uint8_t> bytes;
        RkgMemoryOutputSink sink;
        RkgOutputBuffer out;
    };

    std::vector<BodyRecord> bodies;
    std::vector<std::uint32_t> connexUses;
    std::vector<CountRecord> connexes;
    std::vector<std::uint32_t> shellUses;
    std::vector<ShellRecord> shells;
    std::vector<FaceUse> faceUses;
    std::vector<FaceRecord> faces;
    std::vector<LoopRecord> loops;
    std::vector<CoEdgeRecord> coedges;
    struct EdgeRing {
        const RkCoEdge* head = nullptr;
        std::uint32_t firstSlot = 0;
        std::uint32_t size = 0;
    };
    std::vector<EdgeRing> rings;  // by edge index
    std::vector<std::uint32_t> ringSlots;
    static constexpr std::uint32_t kPairwiseCheck = 8;
    std::vector<const RkCoEdge*> scratch;
    std::vector<EdgeRecord> edges;
    std::vector<VertexRecord> vertices;
    std::vector<PointRecord> vertexPoints;
    PointerIndex connexIndex, shellIndex, faceIndex, edgeIndex, vertexIndex, geometryIndex;
    std::uint32_t surfaceCount = 0;
    std::uint32_t curveCount = 0;
    GeometryStream surfaceStream;
    GeometryStream curveStream;
    const RkgArray<std::uint8_t>& surfaceBytes = surfaceStream.bytes;
    const RkgArray<std::uint8_t>& curveBytes = curveStream.bytes;
};

// Reads the record arrays in file order, each bounded by what is left.
class RecordCursor {
public:
    RecordCursor(const std::uint8_t* bytes, std::size_t size) : at(bytes), left(size) {}
    template <class T>
    bool Take(std::uint32_t count, std::vector<T>& out) {
        const std::uint64_t need = static_cast<std::uint64_t>(count) * sizeof(T);
        if (need > left) {
            return false;
        }
        out.resize(count);
        if (count != 0) {
            std::memcpy(out.data(), at, static_cast<std::size_t>(need));
        }
        at += need;
        left -= static_cast<std::size_t>(need);
        return true;
    }
    bool TakeBytes(std::uint32_t count, const std::uint8_t*& out) {
        if (count > left) {
            return false;
        }
        out = at;
        at += count;
        left -= count;
        return true;
    }
    std::size_t Left() const noexcept { return left; }

private:
    const std::uint8_t* at;
    std::size_t left;
};

template <class T, class Read>
bool ReadGeometries(const std::uint8_t* bytes, std::uint32_t size, std::uint32_t count,
                    std::vector<RkgCountedPtr<T>>& out, Read read) {
    out.resize(count);
    if (count == 0) {
        return true;
    }
    RkgDeserialization stream(bytes, size, 1);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (read(stream, out[i]) != 1 || out[i].IsNull()) {
            return false;
        }
    }
    return stream.GetStatus() == 0;
}

// 1-based index into a list of `count`, 0 allowed when `optional`.
bool InRange(std::uint32_t index, std::size_t count, bool optional) {
    return index == 0 ? optional : index <= count;
}

bool Bounded(std::uint64_t uses, std::uint64_t available) { return uses <= available; }

}  // namespace

SwapRecordWrite WriteSwapRecords(const RkTopoContext& context, std::FILE* file) {
    RecordWriter writer;
    if (!writer.AddContext(context) || !writer.ResolveRings()) {
        return SwapRecordWrite::kNotPlain;
    }
    return writer.Write(file) ? SwapRecordWrite::kWritten : SwapRecordWrite::kFailed;
}

bool IsSwapRecordFile(const std::uint8_t* bytes, std::size_t size) noexcept {
    return bytes != nullptr && size >= sizeof kMagic && std::memcmp(bytes, kMagic, sizeof kMagic) == 0;
}

bool ReadSwapRecords(const RkTopoContext& context, const std::uint8_t* bytes, std::size_t size,
                     std::vector<RkBrepData::ConnexList>& result) {
    result.clear();
    if (!IsSwapRecordFile(bytes, size) || size < sizeof(Header)) {
        return false;
    }
    Header header;
    std::memcpy(&header, bytes, sizeof header);
    RecordCursor cursor(bytes + sizeof header, size - sizeof header);
    std::vector<BodyRecord> bodyRecords;
    std::vector<std::uint32_t> connexUses, shellUses;
    std::vector<CountRecord> connexRecords;
    std::vector<ShellRecord> shellRecords;
    std::vector<FaceUse> faceUses;
    std::vector<FaceRecord> faceRecords;
    std::vector<LoopRecord> loopRecords;
    std::vector<CoEdgeRecord> coedgeRecords;
    std::vector<EdgeRecord> edgeRecords;
    std::vector<VertexRecord> vertexRecords;
    std::vector<PointRecord> pointRecords;
    const std::uint8_t* surfaceBytes = nullptr;
    const std::uint8_t* curveBytes = nullptr;
    if (!cursor.Take(header.bodies, bodyRecords) || !cursor.Take(header.connexUses, connexUses) ||
        !cursor.Take(header.connexes, connexRecords) || !cursor.Take(header.shellUses, shellUses) ||
        !cursor.Take(header.shells, shellRecords) || !cursor.Take(header.faceUses, faceUses) ||
        !cursor.Take(header.faces, faceRecords) || !cursor.Take(header.loops, loopRecords) ||
        !cursor.Take(header.coedges, coedgeRecords) || !cursor.Take(header.edges, edgeRecords) ||
        !cursor.Take(header.vertices, vertexRecords) || !cursor.Take(header.vertexPoints, pointRecords) ||
        !cursor.TakeBytes(header.surfaceBytes, surfaceBytes) ||
        !cursor.TakeBytes(header.curveBytes, curveBytes) || cursor.Left() != 0) {
        return false;
    }

    // The bodies must be those the records were written from.
    const RkgArray<RkBody*>& bodies = context.Bodies();
    if (bodyRecords.size() != bodies.size) {
        return false;
    }
    std::uint64_t uses = 0;
    for (std::uint32_t i = 0; i < bodies.size; ++i) {
        const BodyRecord& record = bodyRecords[i];
        const bool present = bodies.data[i] != nullptr;
        if (record.present != (present ? 1u : 0u) ||
            (present && bodies.data[i]->GetType() != kRkBrepDataType) || (!present && record.connexes != 0)) {
            return false;
        }
        uses += record.connexes;
    }
    // Each list of uses is exactly consumed by its owners' counts.
    std::uint64_t shellCount = 0, faceCount = 0, loopCount = 0, coedgeCount = 0;
    for (const CountRecord& record : connexRecords) {
        shellCount += record.count;
    }
    for (const ShellRecord& record : shellRecords) {
        faceCount += record.faces;
        if (record.closed > 1) {
            return false;
        }
    }
    for (const FaceRecord& record : faceRecords) {
        loopCount += record.loops;
    }
    for (const LoopRecord& record : loopRecords) {
        coedgeCount += record.coedges;
    }
    std::uint64_t pointCount = 0;
    for (const VertexRecord& record : vertexRecords) {
        if (record.multiple > 1 || (record.multiple == 0 && record.points != 0)) {
            return false;
        }
        pointCount += record.points;
    }
    if (uses != connexUses.size() || shellCount != shellUses.size() || faceCount != faceUses.size() ||
        loopCount != loopRecords.size() || coedgeCount != coedgeRecords.size() || pointCount != pointRecords.size() ||
        !Bounded(header.surfaces, header.surfaceBytes) || !Bounded(header.curves, header.curveBytes)) {
        return false;
    }

    std::vector<RkgCountedPtr<RkgSurface>> surfaces;
    std::vector<RkgCountedPtr<RkgCurve>> curves;
    if (!ReadGeometries(surfaceBytes, header.surfaceBytes, header.surfaces, surfaces,
                        [](RkgDeserialization& s, RkgCountedPtr<RkgSurface>& out) {
                            return RkgDeserialization::DeserializeSurface(s, out);
                        }) ||
        !ReadGeometries(curveBytes, header.curveBytes, header.curves, curves,
                        [](RkgDeserialization& s, RkgCountedPtr<RkgCurve>& out) {
                            return RkgDeserialization::DeserializeCurve(s, out);
                        })) {
        return false;
    }
    const auto curveAt = [&](std::uint32_t index) { return index == 0 ? nullptr : curves[index - 1].GetPointer(); };

    std::vector<RkgCountedPtr<RkVertex>> vertices(vertexRecords.size());
    std::size_t nextPoint = 0;
    for (std::size_t i = 0; i < vertexRecords.size(); ++i) {
        const VertexRecord& record = vertexRecords[i];
        if (record.multiple == 0) {
            vertices[i] =
                new RkUniqueVertex(Point3(record.point[0], record.point[1], record.point[2]), record.tolerance);
            continue;
        }
        auto* const vertex = new RkMultipleVertex();
        vertices[i] = vertex;
        RkgArray<Point3>& points = vertex->ModifiablePoints();
        points.Reserve(record.points);
        for (std::uint32_t k = 0; k < record.points; ++k) {
            const PointRecord& point = pointRecords[nextPoint++];
            points.Append(Point3(point.xyz[0], point.xyz[1], point.xyz[2]));
        }
    }
    std::vector<RkgCountedPtr<RkEdge>> edges(edgeRecords.size());
    for (std::size_t i = 0; i < edgeRecords.size(); ++i) {
        const EdgeRecord& record = edgeRecords[i];
        if (!InRange(record.curve, curves.size(), true) || !InRange(record.start, vertices.size(), true) ||
            !InRange(record.end, vertices.size(), true)) {
            return false;
        }
        RkEdge* const edge = new RkEdge(curveAt(record.curve), Interval(record.interval[0], record.interval[1]));
        edges[i] = edge;
        if (record.start != 0) {
            edge->SetStartVertex(vertices[record.start - 1]);
        }
        if (record.end != 0) {
            edge->SetEndVertex(vertices[record.end - 1]);
        }
        edge->SetTolerance(record.tolerance);
    }

    // Ring successors must form disjoint cycles of one edge each, or the
    // ring walks of the coedges would never end.
    const std::size_t coedgeTotal = coedgeRecords.size();
    std::vector<std::uint8_t> reached(coedgeTotal, 0);
    for (std::size_t i = 0; i < coedgeTotal; ++i) {
        const CoEdgeRecord& record = coedgeRecords[i];
        if (!InRange(record.edge, edges.size(), true) || !InRange(record.curveUV, curves.size(), true) ||
            !InRange(record.ringNext, coedgeTotal, true)) {
            return false;
        }
        if (record.ringNext != 0) {
            const std::size_t next = record.ringNext - 1;
            if (next == i || reached[next] != 0 || coedgeRecords[next].ringNext == 0 ||
                coedgeRecords[next].edge != record.edge) {
                return false;
            }
            reached[next] = 1;
        }
    }
    std::vector<RkgCountedPtr<RkCoEdge>> coedges(coedgeTotal);
    for (std::size_t i = 0; i < coedgeTotal; ++i) {
        const CoEdgeRecord& record = coedgeRecords[i];
        RkCoEdge* const coedge = new RkCoEdge();
        coedges[i] = coedge;
        coedge->SetOrientationWithLoop(record.orientationWithLoop);
        (void)coedge->SetCurveUVAndOrientation(curveAt(record.curveUV), record.orientationUV);
        if (record.edge != 0) {
            (void)coedge->SetEdge(edges[record.edge - 1]);
        }
    }
    // Each member joins the ring just before its first member, which
    // rebuilds the written order.
    std::fill(reached.begin(), reached.end(), 0);
    for (std::size_t i = 0; i < coedgeTotal; ++i) {
        if (coedgeRecords[i].ringNext == 0 || reached[i] != 0) {
            continue;
        }
        reached[i] = 1;
        for (std::size_t member = coedgeRecords[i].ringNext - 1; member != i;
             member = coedgeRecords[member].ringNext - 1) {
            reached[member] = 1;
            coedges[member]->AddNeighbour(coedges[i].GetPointer());
        }
    }

    std::vector<RkgCountedPtr<RkFace>> faces(faceRecords.size());
    std::size_t nextLoop = 0;
    std::size_t nextCoEdge = 0;
    for (std::size_t i = 0; i < faceRecords.size(); ++i) {
        const FaceRecord& record = faceRecords[i];
        if (!InRange(record.surface, surfaces.size(), true) || record.orientation > 0xFF ||
            record.outerLoopIndex < std::numeric_limits<std::int16_t>::min() ||
            record.outerLoopIndex > std::numeric_limits<std::int16_t>::max()) {
            return false;
        }
        const Box2 uv(Point2(record.uv[0], record.uv[1]), Point2(record.uv[2], record.uv[3]));
        RkFace* const face =
            new RkFace(record.surface == 0 ? nullptr : surfaces[record.surface - 1].GetPointer(),
                       static_cast<std::uint8_t>(record.orientation),
                       static_cast<std::int16_t>(record.outerLoopIndex), uv, record.tolerance);
        faces[i] = face;
        for (std::uint32_t l = 0; l < record.loops; ++l) {
            const LoopRecord& loopRecord = loopRecords[nextLoop++];
            if (loopRecord.orientation > 0xFF) {
                return false;
            }
            RkgCountedPtr<RkLoop> loop(new RkLoop(static_cast<std::uint8_t>(loopRecord.orientation)));
            for (std::uint32_t k = 0; k < loopRecord.coedges; ++k) {
                (void)loop->AddCoEdge(coedges[nextCoEdge++]);
            }
            (void)face->AddLoop(loop);
        }
    }

    std::vector<RkgCountedPtr<RkShell>> shells(shellRecords.size());
    std::size_t nextFace = 0;
    for (std::size_t i = 0; i < shellRecords.size(); ++i) {
        shells[i] = new RkShell(static_cast<std::uint8_t>(shellRecords[i].closed));
        for (std::uint32_t f = 0; f < shellRecords[i].faces; ++f) {
            const FaceUse& use = faceUses[nextFace++];
            if (!InRange(use.face, faces.size(), false) || use.orientation > 2 ||
                shells[i]->AddFace(faces[use.face - 1], static_cast<std::uint8_t>(use.orientation)) != 0) {
                return false;
            }
        }
    }
    std::vector<RkgCountedPtr<RkConnex>> connexes(connexRecords.size());
    std::size_t nextShell = 0;
    for (std::size_t i = 0; i < connexRecords.size(); ++i) {
        connexes[i] = new RkConnex();
        for (std::uint32_t s = 0; s < connexRecords[i].count; ++s) {
            const std::uint32_t shell = shellUses[nextShell++];
            if (!InRange(shell, shells.size(), false)) {
                return false;
            }
            (void)connexes[i]->AddShell(shells[shell - 1]);
        }
    }
    result.resize(bodies.size);
    std::size_t nextConnex = 0;
    for (std::uint32_t i = 0; i < bodies.size; ++i) {
        RkBrepData::ConnexList& list = result[i];
        list.Reserve(bodyRecords[i].connexes);
        for (std::uint32_t c = 0; c < bodyRecords[i].connexes; ++c) {
            const std::uint32_t connex = connexUses[nextConnex++];
            if (!InRange(connex, connexes.size(), false)) {
                result.clear();
                return false;
            }
            list.Append(connexes[connex - 1]);
        }
    }
    return true;
}

}  // namespace palvex::detail
