#include "tessellation/compression/PrcTess3DReader.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/util/RkXKTolerances.h"
#include "tessellation/compression/PrcFloatRoot.h"
#include "tessellation/compression/PrcMeshAdjacency.h"
#include "tessellation/compression/PrcMeshRecords.h"
#include "tessellation/compression/PrcUVCoding.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "base/util/ReservedPush.h"

std::int32_t TessCodecBegin() { return 1; }

std::int32_t TessCodecEnd() { return 1; }

XKRk3DTessDataReader::XKRk3DTessDataReader(RkXKDeserialization* xkStream, Rk3DTessData* tessellation)
    : stream(xkStream), target(tessellation), tolerance(GetXKTolerance()) {}

XKRk3DTessDataReader::~XKRk3DTessDataReader() {
    if (recordPool != nullptr) {
        if (GetCurrentMeshPools() == recordPool) {
            SetCurrentMeshPools(nullptr);
        }
        delete recordPool;
        recordPool = nullptr;
    }
    ResetCodedDoubleArray(textureCoder);
}

bool CompareTrianglesByFace(const PrcFaceOrdinal& a, const PrcFaceOrdinal& b) noexcept {
    return a.face != b.face ? a.face < b.face : a.ordinal < b.ordinal;
}

namespace {

constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

struct StyleRecord {
    PrcFaceOrdinal key;
    std::uint32_t value;
};

struct ColourRecord {
    PrcFaceOrdinal key;
    const std::uint8_t* bytes;
};

struct TriangleRecord {
    PrcFaceOrdinal key;
    std::uint32_t textureOrdinal;
};

bool Finite(const PrcPt& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The walk's tables and the target's arrays of a large mesh are written once
// from end to end right after they are sized; faulting their fresh memory in
// 4 KiB pages costs as much as a good part of the walk. Large pages, where
// the system gives them for the asking, cut that: the whole 2 MiB pages
// inside [data, data + bytes) are offered, before anything is written there.
// A refusal changes nothing.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

void OfferLargePages(const void* data, std::size_t bytes) {
    if (data == nullptr || bytes < 2 * kLargePage) {
        return;
    }
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kLargePage - 1);
    if (end > begin) {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

template <class T>
void OfferLargePages(const RkgArray<T>& array) {
    OfferLargePages(array.data + array.size, sizeof(T) * (std::size_t{array.capacity} - array.size));
}

using palvex::detail::Push;

// n values appended in one step when the storage has room for all.
template <class T>
void PushAll(RkgArray<T>& array, const T* values, std::uint32_t n) {
    if (array.capacity - array.size >= n) {
        std::copy(values, values + n, array.data + array.size);
        array.size += n;
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        Push(array, values[i]);
    }
}

// Appends to an array through a cursor of its own, the array's size set back
// (Close) before anything else looks at it: a size kept in the array would be
// stored with every append and, as an integer like the walk's own counters,
// could alias them all and have them read again. The values go where the
// array's own appends would have put them, growth included.
template <class T>
class AppendCursor {
public:
    void Open(RkgArray<T>& a) {
        array = &a;
        at = a.data + a.size;
        limit = a.data + a.capacity;
    }
    void Close() {
        Sync();
        array = nullptr;
    }
    // Where the next N values go, to be written there and then committed:
    // the array's own storage while it has room, otherwise a spare block
    // that Commit appends. The values are stored once, from the registers
    // they were computed in: staged in a block of their own and copied, the
    // copy reads them wider than they were written, and each such read
    // waits for the stores to drain.
    template <std::size_t N>
    T* Slots() {
        static_assert(N <= kSpare);
        return static_cast<std::size_t>(limit - at) >= N ? at : spare;
    }
    template <std::size_t N>
    void Commit(const T* slots) {
        if (slots != spare) [[likely]] {
            at += N;
        } else {
            Grow(spare, N);
        }
    }

private:
    void Sync() {
        if (array != nullptr) {
            array->size = static_cast<std::uint32_t>(at - array->data);
        }
    }
    // The array keeps its own size while it grows, so a failed growth
    // leaves it as its own appends would have.
    [[gnu::noinline]] void Grow(const T* values, std::size_t n) {
        Sync();
        RkgArray<T>& grown = *array;
        array = nullptr;
        PushAll(grown, values, static_cast<std::uint32_t>(n));
        Open(grown);
    }

    static constexpr std::size_t kSpare = 9;
    RkgArray<T>* array = nullptr;
    T* at = nullptr;
    T* limit = nullptr;
    T spare[kSpare] = {};
};

// Whether e normalises to a finite vector, as a gate's frame needs. A square
// far from both limits decides it without the length; only one near them is
// normalised.
bool Normalises(PrcPt e) {
    const double square = PrcPt::Dot(e, e);
    if (square > 1e-12 && square < 1e30) {
        return true;
    }
    return e.Normalize() == 0 && Finite(e);
}

// Records made in rising ordinal order into the order of their keys (face,
// then ordinal): a stable count by face, linear in the records and the faces
// where a comparison sort would grow as n log n. Faces are below faceCount.
template <class Record>
void SortByFace(std::vector<Record>& records, std::uint32_t faceCount) {
    std::vector<std::uint32_t> start(std::size_t{faceCount} + 1, 0);
    bool sorted = true;
    for (std::size_t i = 0; i < records.size(); ++i) {
        ++start[records[i].key.face + std::size_t{1}];
        sorted = sorted && (i == 0 || records[i - 1].key.face <= records[i].key.face);
    }
    if (sorted) {
        return;
    }
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        start[f + 1] += start[f];
    }
    std::vector<Record> out(records.size());
    for (const Record& r : records) {
        out[start[r.key.face]++] = r;
    }
    records.swap(out);
}

// One edge of the walk in a flat table: its ends by vertex number (lo < hi),
// the corner opposite it in the triangle on each side (none while the side is
// free), and the next edge of its later end's list. An edge is only ever
// looked for from its later end, so it sits in that end's list alone. A
// gate's frame needs the opposite point, held here rather than behind the
// triangle's record. The walk makes its edges and vertices in the order it
// meets them, so neighbours lie close in memory whatever order the points had
// in the file.
struct WalkEdge {
    std::uint32_t lo;
    std::uint32_t hi;
    std::uint32_t opposite[2];
    std::uint32_t next;
};

// The normals of a vertex as the walk reads them: none yet, one for all its
// corners, or several, the later ones in a table of their own (the index of
// the last one, or none while the first is the only one). The decode only
// ever asks a vertex for its normals coded in full, so those named again by
// reference are not kept.
constexpr std::uint32_t kNoNormal = kPrcNone;
constexpr std::uint32_t kOneNormal = kPrcNone - 1;
constexpr std::uint32_t kSeveralNormals = kPrcNone - 2;

// One vertex of the walk: its point beside its first normal, so a corner's
// point and normal come in one fetch, and the first edge of its list.
// Texture sets, when the mesh has any, live in a table of their own. The
// point is set when the vertex is made and the normal when it is read, and
// neither is looked at before: the table is sized without writing anything,
// and each record is filled as its vertex is made.
struct WalkVertex {
    PrcPt position;
    PrcPt normal;
    std::uint32_t firstEdge;
    // kNoNormal, kOneNormal, kSeveralNormals or a later normal's index.
    std::uint32_t normals;
};

// A later normal coded in full at a vertex of several, with the one coded
// before it there (none: the vertex's first) and how many it makes.
struct LaterNormal {
    PrcPt normal;
    std::uint32_t previous;
    std::uint32_t count;
};

// The working state of one walk; texture records come from the process-wide
// pool.
class MeshWalk {
public:
    explicit MeshWalk(XKRk3DTessDataReader& r) : reader(r) {}
    // Whatever ends the walk, the target's arrays hold what it appended.
    ~MeshWalk() { CloseOutputs(); }
    MeshWalk(const MeshWalk&) = delete;
    MeshWalk& operator=(const MeshWalk&) = delete;

    // Kept out of line: taken into the caller's frame, its loop loses registers.
    [[gnu::noinline]] std::int32_t Run();
    std::int32_t Output();

private:
    // The next entry of an array with its cursor, or false when it ran out.
    template <class T>
    static bool Next(const RkgArray<T>& array, std::uint32_t& cursor, T& out) {
        if (cursor >= array.size) {
            return false;
        }
        out = array.data[cursor++];
        return true;
    }

    // The next vertex slot: a vertex made before, or (isNew) a new one whose
    // point the caller places with Place.
    [[gnu::always_inline]] inline bool ReadSlot(std::uint32_t& out, bool& isNew);
    // The new vertex v at `base` plus its residual, or, with a frame (m, e, u,
    // w of a gate), in that frame; false when the point is not finite.
    bool Place(std::uint32_t v, const PrcPt& base);
    bool Place(std::uint32_t v, const PrcPt& m, const PrcPt& e, const PrcPt& u, const PrcPt& w);
    [[gnu::always_inline]] inline void Emit(std::uint32_t v, const PrcPt& p);
    std::uint32_t Find(std::uint32_t p, std::uint32_t q) const;
    // The edge p-q, found or added; kPrcNone when the table is full. The
    // edge comes back in a register, not through memory.
    std::uint32_t Link(std::uint32_t p, std::uint32_t q);
    // The edge lo-hi (lo < hi), which is not there yet, at the head of hi's
    // list.
    [[gnu::always_inline]] inline bool AddEdge(std::uint32_t lo, std::uint32_t hi, std::uint32_t& edge);
    // The corner opposite the edge on its free side; false when both are
    // taken.
    bool SetOpposite(std::uint32_t edge, std::uint32_t corner);
    bool TakeFace(std::uint32_t& face);
    // Each leaves the triangle a < b, d with its face and its edges a-d and
    // b-d, which Attributes takes on.
    std::int32_t StartTriangle(std::uint32_t& a, std::uint32_t& b, std::uint32_t& d,
                               std::uint32_t& face, std::uint32_t& ad, std::uint32_t& bd);
    std::int32_t GateTriangle(std::uint32_t gate, std::uint32_t& a, std::uint32_t& b, std::uint32_t& d,
                              std::uint32_t& face, std::uint32_t& ad, std::uint32_t& bd);
    std::int32_t Attributes(std::uint32_t t, std::uint32_t a, std::uint32_t b, std::uint32_t d, std::uint32_t face,
                            std::uint32_t ad, std::uint32_t bd);
    // A corner's normal: a vertex of one normal, read before, answers in
    // line; the rest goes to the decoder.
    bool DecodeCorner(std::uint32_t v, std::uint32_t a, std::uint32_t b, std::uint32_t d, PrcPt& out) {
        const WalkVertex& vertex = vertices[v];
        if (vertex.normals == kOneNormal) {
            out = vertex.normal;
            return true;
        }
        return DecodeNormal(v, a, b, d, out);
    }
    [[gnu::noinline]] bool DecodeNormal(std::uint32_t v, std::uint32_t a, std::uint32_t b, std::uint32_t d,
                                        PrcPt& out);
    // A normal coded in full (flip and sign bits, read by the caller into
    // `leading` from bit 0, then two angle codes) in the frame of a, b, d.
    [[gnu::always_inline]] inline bool ReadCoded(std::uint32_t a, std::uint32_t b, std::uint32_t d,
                                                 std::uint32_t leading, PrcPt& out);
    // The normal flag bits as ReadFlagBit reads them.
    bool ReadNormalBit(std::uint8_t& out) {
        if (bitRead >= bitsHeld) {
            return false;
        }
        out = static_cast<std::uint8_t>((bitBytes[bitRead >> 3] >> (bitRead & 7)) & 1u);
        ++bitRead;
        return true;
    }
    // The next n (at most 9) of them at once, the first in bit 0, or false
    // when fewer are left: the bits a coded normal leads with are of no use
    // one without the others, so a stream short of any is refused all the
    // same. They lie in two bytes at most, the second read only where the
    // bits have it.
    bool ReadNormalBits(std::uint32_t n, std::uint32_t& out) {
        if (bitRead > bitsHeld || bitsHeld - bitRead < n) {
            return false;
        }
        const std::uint64_t at = bitRead >> 3;
        const std::uint32_t pair = bitBytes[at] | std::uint32_t{bitBytes[std::min(at + 1, lastBitByte)]} << 8;
        out = (pair >> (bitRead & 7)) & ((1u << n) - 1);
        bitRead += n;
        return true;
    }
    std::uint32_t EntryOf(std::uint32_t face) const { return reader.hasFaces != 0 ? face : 0; }

    XKRk3DTessDataReader& reader;
    double tol = 0.0;
    std::uint32_t pointCount = 0;
    // pointCount records, each filled as its vertex is made.
    std::unique_ptr<WalkVertex[]> vertices;
    // Per vertex, when a face is textured: the texture sets met there.
    std::vector<PrcMeshVertex> textureVertices;
    // Per triangle its corners a, b, d, unless the walk writes the output's
    // entries itself (directEntries).
    std::vector<std::uint32_t> triangles;
    // Per triangle: whether the output keeps its corners in walk order.
    std::vector<std::uint8_t> forward;
    // Whether forward is kept: the output asks it for the corners' order of
    // the entries it writes or of colours.
    bool keepsWinding = true;
    // Whether the output keeps the walk's order of the triangles (faces in
    // rising order, no textures): the walk then writes their entries to the
    // target as it makes them, with no table of corners to sort and copy.
    bool directEntries = false;
    // Whether the target gets the points, normals and entries (always but in
    // a guard's walk, see XKRk3DTessDataReader::checkOnly).
    bool storesOutput = true;
    std::uint32_t walked = 0;
    std::vector<WalkEdge> edges;
    // edges.size(), kept as a count: the size is a quotient of the ends by
    // the record's twenty bytes.
    std::uint32_t edgeCount = 0;
    std::vector<LaterNormal> laterNormals;
    // Last in, first out: the first gateCount entries. Each triangle takes a
    // face number and puts two entries at most, so the storage is sized once
    // for as many triangles as there are face numbers, and only the stack's
    // depth of it is ever written.
    std::unique_ptr<std::uint32_t[]> gates;
    std::uint32_t gateCount = 0;
    // Per entry (a face, or the one of a mesh without faces): what its next
    // triangle asks beyond its normals and gates, in one byte, 0 for most,
    // so that such a triangle looks at one table instead of four.
    static constexpr std::uint8_t kStyleDue = 1;
    static constexpr std::uint8_t kColoured = 2;
    static constexpr std::uint8_t kTextured = 4;
    std::vector<std::uint8_t> entryWork;
    // Per face: whether its normal was read (asked of flat faces only).
    std::vector<std::uint8_t> faceNormalKnown;
    std::vector<PrcPt> faceNormals;
    std::vector<StyleRecord> styleRecords;
    std::vector<ColourRecord> colourRecords;
    RkgArray<double> textureValues;

    std::uint32_t flagCursor = 0;
    std::uint32_t referenceCursor = 0;
    std::uint32_t faceCursor = 0;
    std::uint32_t gateCursor = 0;
    std::uint32_t styleCursor = 0;
    std::uint32_t colourOffset = 0;
    // The place in the normal flag bits and the angle codes.
    const std::uint8_t* bitBytes = nullptr;
    std::uint64_t bitRead = 0;
    std::uint64_t bitsHeld = 0;
    std::uint64_t lastBitByte = 0;
    std::uint32_t codeCursor = 0;
    // The target's coordinates, written as the walk places the points, and
    // their box.
    float* coordinateOut = nullptr;
    // The target's corner normals and, with directEntries, its entries.
    AppendCursor<float> normalOut;
    AppendCursor<std::uint32_t> entryOut;
    void CloseOutputs() {
        normalOut.Close();
        entryOut.Close();
    }
    float box[6] = {0, 0, 0, 0, 0, 0};
    std::uint32_t textureIndexCursor = 0;
    std::uint32_t textureValueCursor = 0;
    std::uint32_t created = 0;
    std::uint32_t highestFace = 0;
    // The normal frame of the triangle being read, and the corners a, b, d
    // of the last one built, whose edges a-d and b-d it holds normalised.
    PrcWalkFrame normalFrame;
    std::uint32_t frameEdges[3] = {kPrcNone, kPrcNone, kPrcNone};
};

bool MeshWalk::ReadSlot(std::uint32_t& out, bool& isNew) {
    std::uint8_t flag = 0;
    if (!Next(reader.vertexFlags, flagCursor, flag)) {
        return false;
    }
    isNew = flag == 0;
    if (isNew) {
        if (created >= pointCount) {
            return false;
        }
        out = created++;
        vertices[out].firstEdge = kPrcNone;
        vertices[out].normals = kNoNormal;
        return true;
    }
    std::int32_t reference = 0;
    if (!Next(reader.vertexReferences, referenceCursor, reference)) {
        return false;
    }
    // Only a vertex already made can be named again.
    if (reference < 0 || static_cast<std::uint32_t>(reference) >= created) {
        return false;
    }
    out = static_cast<std::uint32_t>(reference);
    return true;
}

bool MeshWalk::Place(std::uint32_t v, const PrcPt& base) {
    const std::int32_t* q = reader.quantisedCoordinates.data + 3 * std::size_t{v};
    PrcPt& p = vertices[v].position;
    p = PrcPt(tol * q[0], tol * q[1], tol * q[2]) + base;
    if (!Finite(p)) {
        return false;
    }
    if (storesOutput) {
        Emit(v, p);
    }
    return true;
}

bool MeshWalk::Place(std::uint32_t v, const PrcPt& m, const PrcPt& e, const PrcPt& u, const PrcPt& w) {
    const std::int32_t* q = reader.quantisedCoordinates.data + 3 * std::size_t{v};
    const double qx = tol * q[0];
    const double qy = tol * q[1];
    const double qz = tol * q[2];
    PrcPt& p = vertices[v].position;
    p = ((m + qx * e) + qy * u) + qz * w;
    if (!Finite(p)) {
        return false;
    }
    if (storesOutput) {
        Emit(v, p);
    }
    return true;
}

// Vertices are made in the order of their numbers, so each new point is the
// next coordinate of the target, whose storage holds them all.
void MeshWalk::Emit(std::uint32_t v, const PrcPt& p) {
    const float c[3] = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
    std::copy(c, c + 3, coordinateOut + 3 * std::size_t{v});
    if (v == 0) {
        std::copy(c, c + 3, box);
        std::copy(c, c + 3, box + 3);
    }
    for (int k = 0; k < 3; ++k) {
        box[k] = c[k] < box[k] ? c[k] : box[k];
        box[3 + k] = c[k] > box[3 + k] ? c[k] : box[3 + k];
    }
}

// The list of the later vertex is searched: it has met fewer edges, and a
// vertex just made none at all.
std::uint32_t MeshWalk::Find(std::uint32_t p, std::uint32_t q) const {
    const std::uint32_t lo = std::min(p, q);
    const std::uint32_t hi = std::max(p, q);
    for (std::uint32_t i = vertices[hi].firstEdge; i != kPrcNone;) {
        const WalkEdge& e = edges[i];
        if (e.lo == lo) {
            return i;
        }
        i = e.next;
    }
    return kPrcNone;
}

std::uint32_t MeshWalk::Link(std::uint32_t p, std::uint32_t q) {
    const std::uint32_t found = Find(p, q);
    if (found != kPrcNone) {
        return found;
    }
    // AddEdge never makes an edge numbered kPrcNone.
    std::uint32_t edge = kPrcNone;
    return AddEdge(std::min(p, q), std::max(p, q), edge) ? edge : kPrcNone;
}

bool MeshWalk::AddEdge(std::uint32_t lo, std::uint32_t hi, std::uint32_t& edge) {
    if (edgeCount >= kPrcNone - 1) {
        return false;
    }
    edge = edgeCount;
    std::uint32_t& first = vertices[hi].firstEdge;
    edges.push_back({lo, hi, {kPrcNone, kPrcNone}, first});
    ++edgeCount;
    first = edge;
    return true;
}

bool MeshWalk::SetOpposite(std::uint32_t edge, std::uint32_t corner) {
    std::uint32_t* sides = edges[edge].opposite;
    if (sides[0] == kPrcNone) {
        sides[0] = corner;
    } else if (sides[1] == kPrcNone) {
        sides[1] = corner;
    } else {
        return false;
    }
    return true;
}

bool MeshWalk::TakeFace(std::uint32_t& face) {
    std::int32_t f = 0;
    if (!Next(reader.triangleFaces, faceCursor, f) || f < 0 || static_cast<std::uint32_t>(f) >= reader.faceCount) {
        return false;
    }
    face = static_cast<std::uint32_t>(f);
    highestFace = std::max(highestFace, face);
    return true;
}

std::int32_t MeshWalk::StartTriangle(std::uint32_t& a, std::uint32_t& b, std::uint32_t& d,
                                     std::uint32_t& face, std::uint32_t& ad, std::uint32_t& bd) {
    std::uint32_t slots[3] = {0, 0, 0};
    for (std::uint32_t s = 0; s < 3; ++s) {
        bool isNew = false;
        if (!ReadSlot(slots[s], isNew)) {
            return -1;
        }
        if (!isNew) {
            continue;
        }
        // The first corner from the origin, the second from the first, the
        // third from the middle of the first two.
        const PrcPt base = s == 0   ? reader.origin
                           : s == 1 ? vertices[slots[0]].position
                                    : (vertices[slots[1]].position + vertices[slots[0]].position) / 2.0;
        if (!Place(slots[s], base)) {
            return -1;
        }
    }
    // A corner named twice gives no triangle: the walk cannot continue.
    if (slots[0] == slots[1] || slots[0] == slots[2] || slots[1] == slots[2]) {
        return -1;
    }
    std::uint32_t sides[3] = {kPrcNone, kPrcNone, kPrcNone};
    sides[0] = Link(slots[0], slots[1]);
    sides[1] = sides[0] != kPrcNone ? Link(slots[0], slots[2]) : kPrcNone;
    sides[2] = sides[1] != kPrcNone ? Link(slots[1], slots[2]) : kPrcNone;
    if (sides[2] == kPrcNone || !TakeFace(face)) {
        return -1;
    }
    if (!SetOpposite(sides[0], slots[2]) || !SetOpposite(sides[1], slots[1]) || !SetOpposite(sides[2], slots[0])) {
        return -1;
    }
    a = std::min(slots[0], slots[1]);
    b = std::max(slots[0], slots[1]);
    d = slots[2];
    ad = a == slots[0] ? sides[1] : sides[2];
    bd = a == slots[0] ? sides[2] : sides[1];
    return 0;
}

std::int32_t MeshWalk::GateTriangle(std::uint32_t gate, std::uint32_t& a, std::uint32_t& b, std::uint32_t& d,
                                    std::uint32_t& face, std::uint32_t& ad, std::uint32_t& bd) {
    const WalkEdge& g = edges[gate];
    if (!TakeFace(face)) {
        return -1;
    }
    a = g.lo;
    b = g.hi;
    const std::uint32_t c = g.opposite[0] != kPrcNone ? g.opposite[0] : g.opposite[1];
    if (c == kPrcNone) {
        return -1;
    }
    const PrcPt& pa = vertices[a].position;
    const PrcPt& pb = vertices[b].position;
    bool isNew = false;
    if (!ReadSlot(d, isNew)) {
        return -1;
    }
    // The frame places a new vertex only. Of a vertex named again it asks
    // only what it would refuse: an edge without a direction (the rest of
    // the frame cannot fail once the edge has one).
    if (!isNew) {
        if (!Normalises(pa - pb)) {
            return -1;
        }
    } else {
        const PrcPt& pc = vertices[c].position;
        const PrcPt m = (pa + pb) * 0.5;
        // The edge is made where the triangle's normal frame starts from it,
        // and the frame's vectors are handed on where they are, never copied
        // as blocks: a copy of a spilled vector reads it wider than it was
        // written and waits for its stores to drain.
        PrcPt& e = normalFrame.unit01;
        e = pa - pb;
        // An edge the last normal frame normalised is taken from it, as its
        // unit or that negated (see NegatedUnit); the frame normalised it
        // from these very points, so it normalises.
        if (frameEdges[2] == b && (frameEdges[0] == a || frameEdges[1] == a)) {
            e = NegatedUnit(e, frameEdges[0] == a ? normalFrame.unit20 : normalFrame.unit21);
        } else if (frameEdges[2] == a && (frameEdges[0] == b || frameEdges[1] == b)) {
            e = frameEdges[0] == b ? normalFrame.unit20 : normalFrame.unit21;
        } else if (palvex::detail::InlineNormalize(e) != 0) {
            return -1;
        }
        // NaN or infinite points give no frame at all.
        if (!Finite(e)) {
            return -1;
        }
        // The frame of the triangle's first normal starts on this edge.
        normalFrame.givenEdge = true;
        PrcPt w = Cross(pc - m, e);
        PrcPt u{0, 0, 0};
        if (palvex::detail::InlineNormalize(w) != 0 && e.BuildFrame(u, w) != 0) {
            return -1;
        }
        u = Cross(w, e);
        if (palvex::detail::InlineNormalize(u) != 0) {
            return -1;
        }
        if (PrcPt::Dot(u, m - pc) > 0) {
            u = -u;
            w = -w;
        }
        if (!Place(d, m, e, u, w)) {
            return -1;
        }
    }
    if (d == a || d == b) {
        return -1;
    }
    // A vertex just made has no edge yet and the highest number: its edges
    // to a and b are both new, with nothing to look for.
    if (isNew) {
        if (!AddEdge(a, d, ad) || !AddEdge(b, d, bd)) {
            return -1;
        }
    } else {
        ad = Link(a, d);
        bd = ad != kPrcNone ? Link(b, d) : kPrcNone;
        if (bd == kPrcNone) {
            return -1;
        }
    }
    if (!SetOpposite(ad, b) || !SetOpposite(bd, a)) {
        return -1;
    }
    return 0;
}

// As DecodeVertexNormal decodes a vertex's normal chain.
bool MeshWalk::DecodeNormal(std::uint32_t v, std::uint32_t a, std::uint32_t b, std::uint32_t d, PrcPt& out) {
    WalkVertex& vertex = vertices[v];
    const std::uint32_t state = vertex.normals;
    // A normal is rebuilt where the caller reads it and copied from there:
    // the caller reading a copy just stored would wait for the stores to
    // drain (the copy reads them wider than they were written).
    if (state == kNoNormal) {
        // Whether the vertex has several normals, then the coded normal's.
        std::uint32_t leading = 0;
        if (!ReadNormalBits(4, leading) || !ReadCoded(a, b, d, leading >> 1, out)) {
            return false;
        }
        vertex.normals = (leading & 1u) != 0 ? kSeveralNormals : kOneNormal;
        vertex.normal = out;
        return true;
    }
    std::uint8_t found = 0;
    if (!ReadNormalBit(found)) {
        return false;
    }
    const std::uint32_t count = state == kSeveralNormals ? 1 : laterNormals[state].count;
    if (found == 0) {
        std::uint32_t leading = 0;
        if (!ReadNormalBits(3, leading) || !ReadCoded(a, b, d, leading, out)) {
            return false;
        }
        // Each takes two angle codes: their indices stay below the marks.
        vertex.normals = static_cast<std::uint32_t>(laterNormals.size());
        laterNormals.push_back({out, state == kSeveralNormals ? kPrcNone : state, count + 1});
        return true;
    }
    // Counted back from the last coded normal.
    const std::uint32_t width = BoundedIndexWidth(count - 1);
    std::uint32_t index = 0;
    for (std::uint32_t i = 0; i < width; ++i) {
        std::uint8_t bit = 0;
        if (!ReadNormalBit(bit)) {
            return false;
        }
        index |= std::uint32_t{bit} << i;
    }
    if (index >= count) {
        return false;
    }
    std::uint32_t at = state == kSeveralNormals ? kPrcNone : state;
    for (std::uint32_t k = 0; k < index; ++k) {
        at = laterNormals[at].previous;
    }
    out = at == kPrcNone ? vertex.normal : laterNormals[at].normal;
    return true;
}

bool MeshWalk::ReadCoded(std::uint32_t a, std::uint32_t b, std::uint32_t d, std::uint32_t leading,
                         PrcPt& out) {
    // The flip bit, then the two sign bits.
    const auto flip = static_cast<std::uint8_t>(leading & 1u);
    if (reader.normalCodes.data == nullptr || reader.normalCodes.size - codeCursor < 2) {
        return false;
    }
    const std::uint16_t qa = reader.normalCodes.data[codeCursor];
    const std::uint16_t qb = reader.normalCodes.data[codeCursor + 1];
    codeCursor += 2;
    const bool held = normalFrame.held;
    if (ReconstructWalkNormal(normalFrame, vertices[a].position, vertices[b].position, vertices[d].position, flip,
                              (leading >> 1) & 3u, qa, qb, out) != 0) {
        return false;
    }
    if (!held) {
        frameEdges[0] = a;
        frameEdges[1] = b;
        frameEdges[2] = d;
    }
    return true;
}

std::int32_t MeshWalk::Attributes(std::uint32_t t, std::uint32_t a, std::uint32_t b, std::uint32_t d,
                                  std::uint32_t face, std::uint32_t ad, std::uint32_t bd) {
    const std::uint32_t k = EntryOf(face);
    const std::uint8_t work = entryWork[k];
    if ((work & kStyleDue) != 0) {
        std::uint16_t value = 0;
        const std::uint32_t position = styleCursor;
        if (!Next(reader.styles, styleCursor, value)) {
            return -1;
        }
        styleRecords.push_back({{face, position}, value});
        // The first triangle of an entry takes a style, the later ones only
        // with a style each.
        if (reader.severalStyles.data[k] == 0) {
            entryWork[k] = static_cast<std::uint8_t>(work & ~kStyleDue);
        }
    }
    if ((work & kColoured) != 0) {
        if (reader.colours.size - colourOffset < 15) {
            return -1;
        }
        colourRecords.push_back({{face, colourOffset / 15}, reader.colours.data + colourOffset});
        colourOffset += 15;
    }
    // Each path below sets all three before they are read; cleared first,
    // they would be stored to memory once more for nothing.
    PrcPt na;
    PrcPt nb;
    PrcPt nd;
    if (reader.mustRecalculateNormals == 0) {
        // A flat face's first corner gives all its corners their normal.
        if (reader.flatFaces.data[face] != 0) {
            if (faceNormalKnown[face] != 0) {
                na = faceNormals[face];
            } else if (!DecodeCorner(a, a, b, d, na)) {
                return -1;
            } else {
                faceNormals[face] = na;
                faceNormalKnown[face] = 1;
            }
            nb = faceNormals[face];
            nd = faceNormals[face];
        } else if (!DecodeCorner(a, a, b, d, na) || !DecodeCorner(b, a, b, d, nb) ||
                   !DecodeCorner(d, a, b, d, nd)) {
            return -1;
        }
    }
    const PrcPt& pa = vertices[a].position;
    const PrcPt& pb = vertices[b].position;
    const PrcPt& pd = vertices[d].position;
    const PrcPt x = Cross(pd - (pa + pb) / 2.0, pb - pa);
    bool flip = false;
    if (reader.mustRecalculateNormals != 0) {
        std::uint8_t orientation = 0;
        std::uint32_t cursor = t;
        if (!Next(reader.orientationFlags, cursor, orientation)) {
            return -1;
        }
        flip = orientation != 0;
        const PrcPt n = flip ? -x : x;
        na = n;
        nb = n;
        nd = n;
    } else {
        flip = PrcPt::Dot(na, x) < 0;
    }
    // The corner normals go to the target as it stores them, single
    // precision, and the output's winding is taken from those while the
    // corners are at hand: the turn of the corners against their sum.
    if (reader.decodedNormals != nullptr) {
        reader.decodedNormals->Append(na);
        reader.decodedNormals->Append(nb);
        reader.decodedNormals->Append(nd);
    }
    // A guard's walk that stores nothing has no winding to keep either: the
    // output's order of the corners cannot refuse a stream.
    if (storesOutput) {
        float* stored = normalOut.Slots<9>();
        stored[0] = static_cast<float>(na.x);
        stored[1] = static_cast<float>(na.y);
        stored[2] = static_cast<float>(na.z);
        stored[3] = static_cast<float>(nb.x);
        stored[4] = static_cast<float>(nb.y);
        stored[5] = static_cast<float>(nb.z);
        stored[6] = static_cast<float>(nd.x);
        stored[7] = static_cast<float>(nd.y);
        stored[8] = static_cast<float>(nd.z);
        const PrcPt sum(double{stored[0]} + double{stored[3]} + double{stored[6]},
                        double{stored[1]} + double{stored[4]} + double{stored[7]},
                        double{stored[2]} + double{stored[5]} + double{stored[8]});
        normalOut.Commit<9>(stored);
        const bool keep = PrcPt::Dot(Cross(pd - pb, pb - pa), sum) < 0;
        if (keepsWinding) {
            forward.push_back(keep ? 1 : 0);
        }
        if (directEntries) {
            // As the output stage writes them: normal, then point, per corner.
            const std::uint32_t first = keep ? b : d;
            const std::uint32_t second = keep ? d : b;
            std::uint32_t* entries = entryOut.Slots<6>();
            entries[0] = 9 * t;
            entries[1] = 3 * a;
            entries[2] = 9 * t + (keep ? 3u : 6u);
            entries[3] = 3 * first;
            entries[4] = 9 * t + (keep ? 6u : 3u);
            entries[5] = 3 * second;
            entryOut.Commit<6>(entries);
        }
    }
    const std::uint32_t first = flip ? ad : bd;
    const std::uint32_t second = flip ? bd : ad;
    std::uint8_t code = 0;
    if (!Next(reader.gateCodes, gateCursor, code)) {
        return -1;
    }
    // Each edge the code names goes on the stack: both are written and the
    // count moves by the code's bits, as good as random to a branch. An edge
    // named before needs no mark to keep it off: a triangle takes its side
    // of its edges before it names them, so an edge named a second time has
    // both sides taken, and its pop skips it as it skips the first entry.
    gates[gateCount] = first;
    gateCount += code & 1u;
    gates[gateCount] = second;
    gateCount += (code >> 1) & 1u;
    if ((work & kTextured) != 0 &&
        DecodeCornerUV(reader.textureCoder, &textureVertices[a], &textureVertices[b], &textureVertices[d],
                       reader.textureSets.data[k], textureIndexCursor, textureValueCursor, textureValues) != 0) {
        return -1;
    }
    return 0;
}

std::int32_t MeshWalk::Run() {
    tol = reader.tolerance != nullptr ? *reader.tolerance : 0.0;
    const std::uint64_t n = reader.quantisedCoordinates.size;
    if (3 * n > 0xFFFFFFFFu) {
        return -1;
    }
    const std::uint32_t perFace = reader.hasFaces != 0 ? reader.faceCount : 1;
    // The per-face tables the stream reader made must cover every face.
    if (reader.flatFaces.size < reader.faceCount || reader.faceHasColours.size < perFace ||
        reader.severalStyles.size < perFace || reader.textureSets.size < perFace) {
        return -1;
    }
    pointCount = static_cast<std::uint32_t>(n / 3);
    vertices = std::make_unique_for_overwrite<WalkVertex[]>(pointCount);
    OfferLargePages(vertices.get(), sizeof(WalkVertex) * pointCount);
    // A closed mesh has about one and a half edges per triangle; the file's
    // counts are bounded by what was read, never by a count it states.
    edges.reserve(std::min<std::uint64_t>(std::uint64_t{reader.triangleFaces.size} + pointCount, 0x7FFFFFFFu));
    OfferLargePages(edges.data(), sizeof(WalkEdge) * edges.capacity());
    if (std::any_of(reader.textureSets.data, reader.textureSets.data + perFace,
                    [](std::uint32_t sets) { return sets != 0; })) {
        textureVertices.resize(pointCount);
    }
    // Every triangle takes a face number: there are no more than those.
    const std::uint64_t mostTriangles = std::min<std::uint64_t>(n, reader.triangleFaces.size);
    directEntries = textureVertices.empty() && 6 * std::uint64_t{reader.triangleFaces.size} <= 0xFFFFFFFFu &&
                    std::is_sorted(reader.triangleFaces.data, reader.triangleFaces.data + reader.triangleFaces.size);
    keepsWinding = !directEntries || std::any_of(reader.faceHasColours.data, reader.faceHasColours.data + perFace,
                                                 [](std::uint8_t c) { return c != 0; });
    // Entries in walk order, no colours, no textures, normals as read: what
    // the target would hold passes its validation whatever the walk reads,
    // so only the walk's own checks can refuse the stream.
    const bool validAsBuilt = directEntries && !keepsWinding && reader.mustRecalculateNormals == 0;
    storesOutput = !reader.checkOnly || !validAsBuilt;
    reader.storedOutput = storesOutput;
    reader.validAsBuilt = validAsBuilt;
    if (directEntries && storesOutput) {
        reader.target->triangulatedIndices.Clear();
        reader.target->triangulatedIndices.Reserve(static_cast<std::uint32_t>(6 * mostTriangles));
        OfferLargePages(reader.target->triangulatedIndices);
        entryOut.Open(reader.target->triangulatedIndices);
    } else if (!directEntries) {
        triangles.reserve(3 * mostTriangles);
    }
    if (keepsWinding) {
        forward.reserve(mostTriangles);
    }
    gates = std::make_unique_for_overwrite<std::uint32_t[]>(2 * std::size_t{reader.triangleFaces.size} + 2);
    entryWork.resize(perFace);
    for (std::uint32_t k = 0; k < perFace; ++k) {
        entryWork[k] = static_cast<std::uint8_t>(kStyleDue | (reader.faceHasColours.data[k] != 0 ? kColoured : 0) |
                                                 (reader.textureSets.data[k] != 0 ? kTextured : 0));
    }
    faceNormalKnown.assign(reader.faceCount, 0);
    faceNormals.assign(reader.faceCount, PrcPt(0, 0, 0));
    reader.normalCodeCursor = reader.normalCodes.data;
    {
        // Where ReadFlagBit would start and stop.
        const PrcByteBitStream& bits = reader.normalBits;
        const std::uint64_t size = bits.bytes.size;
        bitBytes = bits.bytes.data;
        bitRead = bits.bitPos + std::uint64_t{8} * bits.byteIndex;
        bitsHeld = bits.lastBits == 0 || size == 0 ? 8 * size : bits.lastBits + 8 * size - 8;
        lastBitByte = size == 0 ? 0 : size - 1;
    }
    if (storesOutput) {
        RkgArray<float>& coordinates = reader.target->Coordinates();
        coordinates.Clear();
        coordinates.Reserve(3 * pointCount);
        OfferLargePages(coordinates);
        coordinateOut = coordinates.data;
        // Three corner normals of three floats per triangle, written as the
        // walk decodes them.
        reader.target->normals.Clear();
        reader.target->normals.Reserve(static_cast<std::uint32_t>(
            std::min<std::uint64_t>(9 * mostTriangles, 0xFFFFFFFFu)));
        OfferLargePages(reader.target->normals);
        normalOut.Open(reader.target->normals);
    }
    std::uint32_t t = 0;
    for (;;) {
        if (created == pointCount && referenceCursor == reader.vertexReferences.size) {
            break;
        }
        std::uint32_t a = 0;
        std::uint32_t b = 0;
        std::uint32_t d = 0;
        std::uint32_t face = 0;
        std::uint32_t ad = kPrcNone;
        std::uint32_t bd = kPrcNone;
        // Each triangle frames its own corners.
        normalFrame.held = false;
        normalFrame.givenEdge = false;
        if (gateCount == 0) {
            if (StartTriangle(a, b, d, face, ad, bd) != 0) {
                return -1;
            }
        } else {
            const std::uint32_t gate = gates[--gateCount];
            const WalkEdge& g = edges[gate];
            if (g.opposite[0] != kPrcNone && g.opposite[1] != kPrcNone) {
                continue;
            }
            if (GateTriangle(gate, a, b, d, face, ad, bd) != 0) {
                return -1;
            }
        }
        if (!directEntries) {
            triangles.push_back(a);
            triangles.push_back(b);
            triangles.push_back(d);
        }
        if (Attributes(t, a, b, d, face, ad, bd) != 0) {
            return -1;
        }
        ++t;
        walked = t;
    }
    return Output();
}

std::int32_t MeshWalk::Output() {
    CloseOutputs();
    Rk3DTessData& target = *reader.target;
    const std::uint32_t triangleCount = walked;
    {
        // The walk leaves the place it read to.
        PrcByteBitStream& bits = reader.normalBits;
        bits.byteIndex = static_cast<std::uint32_t>(bitRead >> 3);
        bits.bitPos = static_cast<std::uint32_t>(bitRead & 7);
        bits.current = nullptr;
        reader.normalCodeCursor = reader.normalCodes.data + codeCursor;
    }
    if (storesOutput) {
        target.Coordinates().size = 3 * created;
    }
    target.readGridTolerance = 0.0;
    target.wireIndices.Clear();
    const std::uint32_t faceRecordCount = reader.hasFaces != 0 ? highestFace + 1 : 1;
    target.faceRecords.Clear();
    target.faceRecords.Reserve(faceRecordCount);
    for (std::uint32_t f = 0; f < faceRecordCount; ++f) {
        target.faceRecords.Append(RkFaceTessData());
    }

    // The triangles in output order (by face, then ordinal), with their first
    // texture slot; with the entries written by the walk, that order is the
    // walk's, untextured.
    std::vector<TriangleRecord> records;
    std::uint64_t textureTotal = 0;
    if (!directEntries) {
        records.resize(triangleCount);
        for (std::uint32_t o = 0; o < triangleCount; ++o) {
            const std::uint32_t face = static_cast<std::uint32_t>(reader.triangleFaces.data[o]);
            const std::uint32_t sets = reader.textureSets.data[EntryOf(face)];
            records[o] = {{face, o}, sets > 0 ? static_cast<std::uint32_t>(textureTotal) : kPrcNone};
            textureTotal += sets;
        }
        SortByFace(records, reader.faceCount);
    }
    const auto faceOf = [&](std::size_t i) {
        return directEntries ? static_cast<std::uint32_t>(reader.triangleFaces.data[i]) : records[i].key.face;
    };

    target.textureCoordinates.Clear();
    target.textureCoordinates.Reserve(textureValues.size);
    for (std::uint32_t i = 0; i < textureValues.size; ++i) {
        Push(target.textureCoordinates, static_cast<float>(textureValues.data[i]));
    }
    const std::uint64_t entries = 6 * std::uint64_t{triangleCount} + 3 * textureTotal;
    // The texture slots of a triangle must lie in the values the walk decoded.
    if (entries > 0xFFFFFFFFu || 6 * textureTotal > textureValues.size) {
        return -1;
    }
    if (!directEntries) {
        target.triangulatedIndices.Clear();
        target.triangulatedIndices.Reserve(static_cast<std::uint32_t>(entries));
        OfferLargePages(target.triangulatedIndices);
    }
    SortByFace(styleRecords, reader.faceCount);
    SortByFace(colourRecords, reader.faceCount);

    std::size_t nextStyle = 0;
    std::size_t nextColour = 0;
    std::uint32_t runningStart = 0;
    // The entries go through a pointer of their own into the storage reserved
    // for all of them: appended one by one, each store could alias the
    // array's size and make it be read again.
    RkgArray<std::uint32_t>& indices = target.triangulatedIndices;
    std::uint32_t* out = indices.data + indices.size;
    std::uint32_t* const limit = indices.data + indices.capacity;
    bool overrun = false;
    const auto put = [&](std::uint32_t value) {
        if (out != limit) {
            *out++ = value;
        } else {
            overrun = true;
        }
    };
    for (std::size_t r = 0; r < triangleCount;) {
        const std::uint32_t g = EntryOf(faceOf(r));
        std::size_t end = r;
        while (end < triangleCount && EntryOf(faceOf(end)) == g) {
            ++end;
        }
        RkFaceTessData& face = target.faceRecords.data[g];
        const std::uint32_t s = reader.textureSets.data[g];
        // With the entries written, a face without colours or a style per
        // triangle asks nothing of its triangles past the first.
        const bool perTriangle =
            !directEntries || reader.faceHasColours.data[g] != 0 || reader.severalStyles.data[g] != 0;
        for (std::size_t i = r; i < (perTriangle ? end : r + 1); ++i) {
            const std::uint32_t o = directEntries ? static_cast<std::uint32_t>(i) : records[i].key.ordinal;
            const bool keep = !forward.empty() && forward[o] != 0;
            const std::uint32_t order[3] = {0, keep ? 1u : 2u, keep ? 2u : 1u};
            if (!directEntries) {
                const std::uint32_t* p = triangles.data() + 3 * std::size_t{o};
                const std::uint32_t base = records[i].textureOrdinal;
                const auto corner = [&](std::uint32_t c) {
                    put(9 * o + 3 * c);
                    for (std::uint32_t j = 0; j < s; ++j) {
                        put(6 * base + 2 * s * c + 2 * j);
                    }
                    put(3 * p[c]);
                };
                for (const std::uint32_t c : order) {
                    corner(c);
                }
            }
            const bool firstOfGroup = i == r;
            if (firstOfGroup && g < reader.behaviours.size) {
                face.behaviour =
                    static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<std::int8_t>(reader.behaviours.data[g])));
            }
            if (reader.faceHasColours.data[g] != 0) {
                if (nextColour >= colourRecords.size()) {
                    return -1;
                }
                const std::uint8_t* bytes = colourRecords[nextColour++].bytes;
                const bool rgba = bytes[0] != 0;
                if (firstOfGroup) {
                    face.vertexColors.Append(rgba ? 1 : 0);
                }
                for (const std::uint32_t c : order) {
                    const std::uint8_t* col = bytes + 5 * c + 1;
                    for (std::uint32_t k = 0; k < (rgba ? 4u : 3u); ++k) {
                        face.vertexColors.Append(col[k]);
                    }
                }
            }
            if (firstOfGroup || reader.severalStyles.data[g] != 0) {
                if (nextStyle >= styleRecords.size()) {
                    return -1;
                }
                const std::uint32_t value = styleRecords[nextStyle++].value;
                std::uint16_t style = 0xFFFF;
                if (reader.mapLineStyle != nullptr) {
                    style = reader.mapLineStyle(reader.mapContext, value);
                }
                face.lineAttributes.Append(style);
            }
        }
        face.startWire = 0;
        face.wireSizes.Clear();
        face.usedEntities = s > 0 ? FaceTessTriangleTextured : FaceTessTriangle;
        if (s > 0) {
            face.textureIndexCount = static_cast<std::uint16_t>(s);
        }
        face.startTriangulated = runningStart;
        face.triangulatedSizes.Clear();
        face.triangulatedSizes.Append(static_cast<std::uint32_t>(end - r));
        runningStart += static_cast<std::uint32_t>(end - r) * (s + 2) * 3;
        r = end;
    }
    indices.size = static_cast<std::uint32_t>(out - indices.data);
    // The reservation holds every entry the records name.
    if (overrun) {
        return -1;
    }
    std::uint8_t flags = target.GetFlags();
    flags = static_cast<std::uint8_t>(reader.isCalculated != 0 ? flags | RkBaseTessData::kCalculated
                                                               : flags & ~RkBaseTessData::kCalculated);
    flags = static_cast<std::uint8_t>(reader.hasFaces != 0 ? flags | RkBaseTessData::kHasFaces
                                                           : flags & ~RkBaseTessData::kHasFaces);
    target.SetFlags(flags);
    if (reader.mustRecalculateNormals != 0) {
        target.mustRecalculateNormals = 1;
        target.normalsRecalculationFlags = reader.normalsRecalculationFlags;
        target.creaseAngle = reader.creaseAngle;
        // The file's angle is in degrees, the recomputation's in radians.
        if (target.RecomputeNormals(created, reader.creaseAngle * kDegreesToRadians) != 0) {
            return -1;
        }
    }
    target.readGridTolerance = tol;
    target.readGridOrigin[0] = static_cast<float>(reader.origin.x);
    target.readGridOrigin[1] = static_cast<float>(reader.origin.y);
    target.readGridOrigin[2] = static_cast<float>(reader.origin.z);
    std::copy(box, box + 6, target.readGridBox);
    return 0;
}

}  // namespace

std::int32_t RebuildTess3DMesh(XKRk3DTessDataReader& reader) {
    if (reader.target == nullptr || reader.recordPool != nullptr) {
        return -1;
    }
    // The pool of this run replaces any other in the pointer (one run at a
    // time); whoever made that one still owns it.
    auto* pool = new (std::nothrow) PrcMeshRecordPool(kPrcPoolBlockSize);
    if (pool == nullptr) {
        return -1;
    }
    reader.recordPool = pool;
    SetCurrentMeshPools(pool);
    if (pool->Setup(kPrcPoolBlockSize) != 0) {
        return -1;
    }
    try {
        MeshWalk walk(reader);
        return walk.Run();
    } catch (const std::bad_alloc&) {
    } catch (const RkStrongAssertFailed&) {
    }
    return -1;
}
