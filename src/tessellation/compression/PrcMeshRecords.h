#pragma once
// The adjacency mesh of the compressed 3D tessellation: vertices that know
// their edges and their chain of corner normals, edges that know the
// triangle on each side with its face, corners, texture lists, colours and
// style, and the pool all records come from. The writer walks it whole; the
// reader keeps its own flat vertex and edge tables, normals among them, and
// takes only the texture lists' records from here. Records are never freed
// one by one: they die with their pool.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/compression/PrcPt.h"

struct PrcMeshEdge;
struct PrcByteBitStream;

constexpr std::uint32_t kPrcNone = 0xFFFFFFFFu;
constexpr std::uint32_t kPrcPoolBlockSize = 500;

// One link of a vertex's edge list; a list ends with an empty link.
struct PrcEdgeLink {
    PrcMeshEdge* edge = nullptr;
    PrcEdgeLink* next = nullptr;
};

// A vertex's corner normal and the links of its normal chain. As vertex data
// its fields are position, link A/B, index A/B, flag A/B, normals differ.
struct PALVEX_API PrcMeshVertexData {
    PrcPt normal{0, 0, 0};                 // position
    PrcMeshVertexData* next = nullptr;     // link A
    PrcMeshVertexData* previous = nullptr; // link B
    std::uint32_t ownerTriangle = kPrcNone; // index A
    std::uint32_t referenceIndex = kPrcNone; // index B: none for a primary node
    std::uint8_t flipFlag = 0;             // flag A
    std::uint8_t coded = 0;                // flag B
    std::uint8_t severalNormals = 0;       // normals differ (read on the embedded node)
};
using PrcNormalNode = PrcMeshVertexData;

// One texture layer of a corner's list.
struct PrcUVNode {
    double u = 0.0;
    double v = 0.0;
    PrcUVNode* next = nullptr;
};
inline void SetUVNode(PrcUVNode& node, double u, double v) {
    node.u = u;
    node.v = v;
}

// The distinct texture lists met at a vertex, in order of first meeting.
struct PrcUVSetLink {
    PrcUVNode* uvList = nullptr;
    PrcUVSetLink* next = nullptr;
};

struct PALVEX_API PrcMeshVertex {
    PrcEdgeLink edges;                 // first edge, next node
    PrcMeshVertexData normal;          // data
    PrcUVSetLink* uvSets = nullptr;    // link
    std::uint32_t index = kPrcNone;
    std::uint8_t visited = 0;          // emitted
    std::uint8_t detached = 0;         // spare flag

    // Forwards to EncodeVertexNormal and DecodeVertexNormal on the embedded node.
    std::int32_t CodeNormal(std::uint32_t t, const PrcPt& p0, const PrcPt& p1, const PrcPt& p2, const PrcPt& n,
                            PrcByteBitStream& bits, RkgArray<std::uint16_t>& codes, PrcPt& out);
    std::int32_t DecodeNormal(std::uint32_t t, const PrcPt& p0, const PrcPt& p1, const PrcPt& p2,
                              PrcByteBitStream& bits, const std::uint16_t*& cursor, const std::uint16_t* end,
                              PrcPt& out);
};

// Colour of one corner: has-alpha flag, red, green, blue, alpha.
using PrcCornerColour = std::uint8_t[5];

// The colour a side's end has when nothing was given: all zero bytes.
inline constexpr std::uint8_t kPrcNoColour[5] = {};

// What the ends of an edge's sides carry besides their corners: texture
// lists and colours. Held apart from the edge so that the edges of a mesh
// without either stay one cache line each; an edge makes its record the
// first time one of these is set to something other than null or zero.
struct PrcEdgeExtras {
    PrcUVNode* loUV[2] = {nullptr, nullptr};
    PrcUVNode* hiUV[2] = {nullptr, nullptr};
    std::uint8_t loColour[2][5] = {};  // colour bytes 0-4 and 5-9
    std::uint8_t hiColour[2][5] = {};  // colour bytes 10-14 and 15-19
};

struct PALVEX_API PrcMeshEdge {
    // Aligned so that an edge never straddles two cache lines.
    alignas(64) PrcMeshVertex* lo = nullptr;  // vertex 0: the smaller index
    PrcMeshVertex* hi = nullptr;       // vertex 1
    PrcEdgeExtras* extras = nullptr;   // null: no texture list, colours all zero
    std::uint32_t triangle[2] = {kPrcNone, kPrcNone};
    std::uint32_t faceId[2] = {kPrcNone, kPrcNone};   // region
    std::uint32_t loCorner[2] = {kPrcNone, kPrcNone}; // corner values (vertex 0, side 0 / 1)
    std::uint32_t hiCorner[2] = {kPrcNone, kPrcNone}; // corner values (vertex 1, side 0 / 1)
    std::uint16_t style[2] = {0, 0};
    // Bit 0 visited, bit 1 crease tested, bit 2 crease.
    std::uint8_t flags = 0;

    PrcUVNode* LoUV(int s) const { return extras != nullptr ? extras->loUV[s] : nullptr; }
    PrcUVNode* HiUV(int s) const { return extras != nullptr ? extras->hiUV[s] : nullptr; }
    const std::uint8_t* LoColour(int s) const { return extras != nullptr ? extras->loColour[s] : kPrcNoColour; }
    const std::uint8_t* HiColour(int s) const { return extras != nullptr ? extras->hiColour[s] : kPrcNoColour; }

    // Face of the side holding the triangle: 0, or -1 when on neither side.
    std::int32_t GetRegion(std::uint32_t t, std::uint32_t& out) const;
    // Style and the lo then hi colour of that side (side 0 tested first).
    std::int32_t GetSideAttributes(std::uint32_t t, std::uint16_t& styleOut, std::uint8_t colours[10]) const;
    // Forwards to SetEdgeSide, SetEdgeSideIndices and GetEdgeTriangles.
    std::int32_t SetSide(std::uint32_t t, std::uint32_t face, std::uint32_t loC, std::uint32_t hiC, PrcUVNode* loList,
                         PrcUVNode* hiList, std::uint16_t sideStyle, const std::uint8_t* loCol,
                         const std::uint8_t* hiCol);
    std::int32_t SetTriangle(std::uint32_t t, std::uint32_t face, std::uint32_t loC, std::uint32_t hiC);
    void GetTriangles(std::uint32_t out[2]) const;
};
static_assert(sizeof(PrcMeshEdge) == 64, "an edge is one cache line");

// Zero-filled storage of at least `bytes` for a large table walked at
// random: whole 2 MiB pages where the system lends them, which a mesh of a
// million triangles otherwise meets as hundreds of thousands of page faults
// and translation misses; pages never touched are never made. Null where
// the system has none to lend or memory runs out. Freed by
// ReleaseLargeBlock with the same size.
PALVEX_API void* AllocateLargeBlock(std::size_t bytes) noexcept;
PALVEX_API void ReleaseLargeBlock(void* block, std::size_t bytes) noexcept;

// The writer's large tables: from AllocateLargeBlock from kPrcLargeTableBytes
// on where the system has large blocks (std::bad_alloc when it has none to
// give then), from the heap below that or elsewhere. Which one a table came
// from follows from its size alone, so that it is given back to it.
constexpr std::size_t kPrcLargeTableBytes = std::size_t{4} << 20;
PALVEX_API bool LargeTable(std::size_t bytes) noexcept;

template <class T>
struct PrcLargeTableAllocator {
    using value_type = T;
    PrcLargeTableAllocator() = default;
    template <class U>
    PrcLargeTableAllocator(const PrcLargeTableAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        if (!LargeTable(n * sizeof(T))) {
            return static_cast<T*>(::operator new(n * sizeof(T)));
        }
        void* block = AllocateLargeBlock(n * sizeof(T));
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(block);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (LargeTable(n * sizeof(T))) {
            ReleaseLargeBlock(p, n * sizeof(T));
        } else {
            ::operator delete(p);
        }
    }
    template <class U>
    bool operator==(const PrcLargeTableAllocator<U>&) const noexcept {
        return true;
    }
};

// Block chain of one record kind.
template <class T>
struct PrcPoolBlock {
    T* items = nullptr;
    PrcPoolBlock* next = nullptr;
    std::uint32_t count = 0;
    std::uint32_t level = 0;  // ordinal in the chain
    // From AllocateLargeBlock: its records are made as they are handed out.
    std::uint8_t large = 0;

    // Record `index` counted from this block along the chain, appending blocks
    // of growCount (this block's count when 0) as needed; null when memory
    // runs out.
    T* RecordAt(std::uint32_t index, std::uint32_t growCount);
    // 0, or -1 when the block cannot be made.
    std::int32_t AppendBlock(std::uint32_t blockCount);
    void Release() noexcept;
};
using PrcMeshEdgeBlock = PrcPoolBlock<PrcMeshEdge>;

template <class T>
struct PrcSubPool {
    PrcPoolBlock<T> first;
    PrcPoolBlock<T>* current = nullptr;
    std::uint32_t nextIndex = 0;
    std::uint32_t handedOut = 0;
};

// The pool context of one compression or decompression run: one sub-pool per
// record kind, blocks of blockSize records.
class PALVEX_API PrcMeshRecordPool {
public:
    explicit PrcMeshRecordPool(std::uint32_t blockSize = kPrcPoolBlockSize);
    ~PrcMeshRecordPool();
    PrcMeshRecordPool(const PrcMeshRecordPool&) = delete;
    PrcMeshRecordPool& operator=(const PrcMeshRecordPool&) = delete;

    // The first block of every sub-pool: 0, or -1 when one cannot be made.
    std::int32_t Initialise();

    // The reader's set-up: first blocks of n records each. 0, or -1 when a
    // block cannot be made or the pool was set up before.
    std::int32_t Setup(std::uint32_t n) {
        if (edges.current != nullptr) {
            return -1;
        }
        blockSize = n;
        return Initialise();
    }

    // 0 with a fresh record, or -1 with null when memory runs out: a record is
    // never handed out null with success.
    std::int32_t AllocateEdge(PrcMeshEdge*& out);
    std::int32_t AllocEdgeLink(PrcEdgeLink*& out);
    std::int32_t AllocUVNode(PrcUVNode*& out);
    std::int32_t AllocUVSetLink(PrcUVSetLink*& out);
    std::int32_t AllocNormalNode(PrcNormalNode*& out);
    // Its first block is made on the first request: most meshes ask none.
    std::int32_t AllocEdgeExtras(PrcEdgeExtras*& out);

    // Before the first edge or link is taken: a first block of `count`
    // records from AllocateLargeBlock in place of the usual one, the
    // following blocks as usual. Nothing changes where no large block can
    // be had, or after a record was taken.
    void ReserveEdges(std::uint32_t count);
    void ReserveLinks(std::uint32_t count);

    std::uint32_t blockSize;
    PrcSubPool<PrcMeshEdge> edges;
    PrcSubPool<PrcEdgeLink> links;
    PrcSubPool<PrcUVNode> uvNodes;
    PrcSubPool<PrcUVSetLink> uvSetLinks;
    PrcSubPool<PrcNormalNode> normals;
    PrcSubPool<PrcEdgeExtras> extras;

private:
    template <class T>
    std::int32_t Take(PrcSubPool<T>& pool, T*& out);
    template <class T>
    void ReserveLarge(PrcSubPool<T>& pool, std::uint32_t count);
};
using PrcMeshPools = PrcMeshRecordPool;

// The pool context in force (process-wide; one run at a time).
PALVEX_API PrcMeshRecordPool* GetCurrentMeshPools();
PALVEX_API void SetCurrentMeshPools(PrcMeshRecordPool* pools);
PALVEX_API std::int32_t AllocMeshEdge(PrcMeshRecordPool* pools, PrcMeshEdge*& out);
// The edge's texture and colour record, made from the current pool context
// on first use; null when there is no context or memory runs out.
PALVEX_API PrcEdgeExtras* EdgeExtras(PrcMeshEdge& e);
// Whether any of the five bytes is set (null: none given).
inline bool AnyColour(const std::uint8_t* c) {
    return c != nullptr && (c[0] | c[1] | c[2] | c[3] | c[4]) != 0;
}

// Edge accessors; side s is the side whose triangle is t.
PALVEX_API void GetEdgeTriangles(const PrcMeshEdge& e, std::uint32_t out[2]);
PALVEX_API void GetEdgeFaceIds(const PrcMeshEdge& e, std::uint32_t out[2]);
PALVEX_API void GetEdgeCorners(const PrcMeshEdge& e, std::uint32_t out[4]);
PALVEX_API void GetEdgeUVLists(const PrcMeshEdge& e, PrcUVNode* out[4]);
PALVEX_API std::int32_t CornerOfVertex(const PrcMeshEdge& e, const PrcMeshVertex* v, std::uint32_t t, std::uint32_t& out);
PALVEX_API std::int32_t UVListOfVertex(const PrcMeshEdge& e, const PrcMeshVertex* v, std::uint32_t t, PrcUVNode*& out);
PALVEX_API std::int32_t FaceIdOfSide(const PrcMeshEdge& e, std::uint32_t t, std::uint32_t& out);
PALVEX_API std::int32_t StyleAndColoursOfSide(const PrcMeshEdge& e, std::uint32_t t, std::uint16_t& style,
                                              std::uint8_t loColour[5], std::uint8_t hiColour[5]);
// Fill side 0, else side 1; -1 (edge unchanged) when both are taken.
PALVEX_API std::int32_t SetEdgeSide(PrcMeshEdge& e, std::uint32_t t, std::uint32_t faceId, std::uint32_t loCorner,
                                    std::uint32_t hiCorner, PrcUVNode* loUV, PrcUVNode* hiUV, std::uint16_t style,
                                    const std::uint8_t* loColour, const std::uint8_t* hiColour);
PALVEX_API std::int32_t SetEdgeSideIndices(PrcMeshEdge& e, std::uint32_t t, std::uint32_t faceId,
                                           std::uint32_t loCorner, std::uint32_t hiCorner);
PALVEX_API std::int32_t SetEdgeSides(PrcMeshEdge& e, std::uint32_t t0, std::uint32_t t1, std::uint32_t f0,
                                     std::uint32_t f1, std::uint32_t lo0, std::uint32_t hi0, std::uint32_t lo1,
                                     std::uint32_t hi1);
// 0, or -1 (edge unchanged) when the edge's texture record cannot be made.
PALVEX_API std::int32_t SetEdgeUVLists(PrcMeshEdge& e, PrcUVNode* const lists[4]);
// Exchanges the ends and their corners; texture lists and colours stay.
PALVEX_API std::int32_t SwapEdgeEnds(PrcMeshEdge& e);

// Copies the edge head, the normal, index and visited (not detached), and
// gives the destination its own links to the same texture lists.
PALVEX_API std::int32_t CopyMeshVertex(PrcMeshVertex& destination, const PrcMeshVertex& source);
// Clears this vertex from its edges (nothing when detached), then itself.
PALVEX_API void DestroyMeshVertex(PrcMeshVertex& vertex);

// The vertex array of a run over the caller's triangle indices.
struct PALVEX_API PrcMesh {
    RkgArray<std::uint32_t>* indices = nullptr;
    PrcMeshVertex* vertices = nullptr;
    std::uint32_t vertexCount = 0;
    // Per triangle the builder's edges between its corners 0-1, 0-2 and 1-2:
    // what FindEdge finds for those ends while the lists stay as built, at
    // the cost of a look instead of a walk (TriangleEdge). Empty for a mesh
    // made by hand; whatever re-links edges empties it.
    std::vector<PrcMeshEdge*, PrcLargeTableAllocator<PrcMeshEdge*>> triangleEdges;
    // The records of `vertices` when it came from AllocateLargeBlock; 0 for
    // an array from new[]. FreeMeshVertices frees either.
    std::uint32_t largeVertexRecords = 0;
};
// Frees the mesh's vertex array without destroying the records (null after).
PALVEX_API void FreeMeshVertices(PrcMesh& mesh) noexcept;
// Destroys the vertices, then the current pool context, which becomes null.
PALVEX_API void ReleaseCompressionMesh(PrcMesh& mesh);

// Last in, first out list of gate edges; the list owns its nodes, those
// popped included.
class PALVEX_API PrcGateList {
public:
    struct Node {
        PrcMeshEdge* value = nullptr;
        Node* previous = nullptr;
        Node* next = nullptr;
    };
    PrcGateList() = default;
    ~PrcGateList() { Clear(); }
    PrcGateList(const PrcGateList&) = delete;
    PrcGateList& operator=(const PrcGateList&) = delete;

    // 0, or -1 when memory runs out.
    std::int32_t Push(PrcMeshEdge* value);
    // 0, or -1 when empty.
    std::int32_t Pop(PrcMeshEdge*& out);
    void Clear() noexcept;

    // Unlinks and frees the first node from the head holding the value;
    // nothing when none does. Always 0. (Defined with the simplifier.)
    std::int32_t Remove(PrcMeshEdge* value);

    Node* head = nullptr;
    Node* tail = nullptr;
    // Popped nodes kept for the next pushes; freed by Clear.
    Node* spare = nullptr;
};

// 1 when *a > *b as u32, else -1 (equal keys too).
PALVEX_API int CompareUnsignedKeys(const void* a, const void* b);

// A buffer that remembers whether it came from array new.
struct PALVEX_API OwnedBuffer {
    void* pointer = nullptr;
    std::uint8_t isArray = 0;
    template <class T>
    void Release() noexcept {
        if (pointer != nullptr) {
            if (isArray != 0) {
                delete[] static_cast<T*>(pointer);
            } else {
                delete static_cast<T*>(pointer);
            }
            pointer = nullptr;
        }
    }
};

// The simplifier's candidate edges: {edge, previous, next} nodes.
struct PALVEX_API PrcCandidateList {
    struct Node {
        PrcMeshEdge* edge = nullptr;
        Node* previous = nullptr;
        Node* next = nullptr;
    };
    Node* first = nullptr;
    Node* last = nullptr;
    ~PrcCandidateList();
    std::int32_t Append(PrcMeshEdge* edge);
};
// Unlinks and deletes the node of the edge; an absent edge changes nothing.
PALVEX_API std::int32_t RemoveSimplifierCandidate(PrcCandidateList* list, PrcMeshEdge* edge);
