#pragma once
// The topological context that the bodies of one B-rep share: the settings
// and behaviour bits their topology is built with, the list of those bodies,
// the walks over their topology and the swap state.
// Members on other floors (see docs/layout.md): serialization/topology, streaming.

#include <cstdint>

#include "base/util/RkMapPtrToPtr.h"
#include "base/RkPRCBase.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "topology/swap/RkSwapState.h"

class RkgAxis2Placement;

class RkBody;
class RkCoEdge;
class RkEdge;
class RkFace;
class RkLoop;
class RkVertex;

// Bodies hold their context by a counted pointer; the context lists them by
// plain pointers, so it lives as long as some body (or caller) holds it.
// Granularity and smallest face thickness are stored divided by the scale and
// handed out multiplied by it. Every walk swaps the context in and marks it
// modified, even when it only reads: callers may change the topology through
// the counted pointers it hands out.
class PALVEX_API RkTopoContext : public RkPRCBase {
public:
    // One index path per result of a collection.
    using PathList = RkgArray<RkgArray<std::uint32_t>>;

    explicit RkTopoContext(std::uint8_t behaviour = 0) noexcept : behaviour(behaviour) {}
    RkTopoContext(const RkTopoContext&) = delete;
    RkTopoContext& operator=(const RkTopoContext&) = delete;
    // Frees the body list; the bodies are untouched.
    ~RkTopoContext() override;

    // 1000014, then 1000044 and 1000040; PRC 141.
    RKG_KIND(RkPRCBase);
    std::uint32_t GetPRCType() const override;
    // The type code without debug name, then WriteContent.
    void WritePRC(RkSerialization& stream) override;
    // The base part's preparation, then the line styles of the kept graphics.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // The content; the parameters count as set afterwards. 1, or 0 after a
    // trace.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // The base content, behaviour bits 0 to 2, granularity, tolerance, then
    // the thickness unless it is 100 x the granularity and the scale unless
    // it is 1.0. Parameters never set are first computed from the product
    // information of the write and stored.
    void WriteContent(RkSerialization& stream);

    // Native form, in slot order: the PRC preparation; TypeId 1000014, the
    // behaviour Character, the tolerance Double and from 5272 the Boolean
    // telling that the topology follows in memory (1); the record read back,
    // the Boolean setting the in-memory bit (1, or 0 with the input status).
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    virtual std::uint32_t Serialize(RkSerialization& stream);
    virtual std::uint32_t Deserialize(RkDeserialization& stream);

    // Null source: a new context of behaviour 0. Else the source's behaviour,
    // no-swap flag and four doubles (parameters set). Out is replaced. 0.
    static std::int32_t CreateTopoContext(const RkgCountedPtr<RkTopoContext>& source,
                                          RkgCountedPtr<RkTopoContext>& out);

    // The four doubles as given, in field order; marks the parameters set.
    void SetContextParameters(double newGranularity, double newTolerance, double newThickness, double newScale);
    // Granularity and smallest face thickness from the session's current
    // values divided by the scale; marks the parameters set.
    void SetDefaultParameters();
    bool AreParametersSet() const noexcept { return parametersSet != 0; }
    double GetGranularity() const noexcept { return granularity * scale; }
    double GetSmallestFaceThickness() const noexcept { return smallestFaceThickness * scale; }
    // The stored values, as they are kept.
    double StoredGranularity() const noexcept { return granularity; }
    double StoredSmallestFaceThickness() const noexcept { return smallestFaceThickness; }
    double GetTolerance() const noexcept { return tolerance; }
    void SetTolerance(double value) noexcept { tolerance = value; }
    double GetScale() const noexcept { return scale; }
    void SetScale(double value) noexcept { scale = value; }

    std::uint8_t Behaviour() const noexcept { return behaviour; }
    void SetBehaviour(std::uint8_t value) noexcept { behaviour = value; }
    bool IsBehaviourBit0Set() const noexcept { return (behaviour & kBit0) != 0; }
    bool IsBehaviourBit1Set() const noexcept { return (behaviour & kBit1) != 0; }
    bool IsBehaviourBit2Set() const noexcept { return (behaviour & kBit2) != 0; }
    bool IsBehaviourBit3Set() const noexcept { return (behaviour & kBit3) != 0; }
    bool IsBehaviourBit7Set() const noexcept { return (behaviour & kBit7) != 0; }
    void SetBehaviourBit0(bool set) noexcept { SetBit(kBit0, set); }
    void SetBehaviourBit1(bool set) noexcept { SetBit(kBit1, set); }
    void SetBehaviourBit2(bool set) noexcept { SetBit(kBit2, set); }
    void SetBehaviourBit3(bool set) noexcept { SetBit(kBit3, set); }
    void SetBehaviourBit7(bool set) noexcept { SetBit(kBit7, set); }
    // The behaviour byte and tolerance a file declared, kept with the values
    // its read left (a compressed body's read sets both to its own): while
    // those hold, the PRC write gives the declared ones back.
    void KeepDeclaredValues(std::uint8_t declaredBehaviour, double declaredTolerance) noexcept;
    // The current values become the ones the read left.
    void SettleReadValues() noexcept;
    std::uint8_t WrittenBehaviour() const noexcept;
    double WrittenTolerance() const noexcept;
    std::uint8_t GetNoSwapFlag() const noexcept { return noSwapFlag; }
    void SetNoSwapFlag(std::uint8_t value) noexcept { noSwapFlag = value; }

    // -1 when the body already has another context; else appended (swapped
    // in, marked modified) unless listed already. 0 otherwise.
    std::int32_t AddBody(RkBody* body);
    // -1 when the body is not listed; else its first entry goes, 0.
    std::int32_t RemoveBody(RkBody* body);
    // The same two operations under the names the body operations use.
    std::int32_t AttachBody(RkBody* body) { return AddBody(body); }
    std::int32_t DetachBody(RkBody* body) { return RemoveBody(body); }
    const RkgArray<RkBody*>& Bodies() const noexcept { return bodies; }
    // Appends the coedges of the context's B-rep data whose edge is `edge`,
    // body by body in list order; the status of the first failed coedge
    // listing, else 0.
    std::int32_t GetEdgeCoEdges(const RkEdge* edge, RkgArray<RkgCountedPtr<RkCoEdge>>& out) const;

    // The same context: 0. Else -1 when the scales differ (nothing else
    // changes); otherwise the larger tolerance is kept, bits 1 to 3 are
    // ORed in and bit 0 is kept only when both have it. 0.
    std::int32_t MergeParameters(RkTopoContext& other);
    // This new context takes over an old one's settings before bodies move
    // to it: the same context 0; else -1 when the scales differ (nothing
    // else changes); otherwise the larger tolerance is kept and the old
    // context's behaviour bits 0 to 2 are set here. 0.
    std::int32_t MergeFrom(RkTopoContext& old);

    // Resizes everything the bodies reach, each shared item once: the
    // granularity, tolerance and smallest face thickness, faces, edges,
    // vertices, curves and surfaces (made private to this context first),
    // and each B-rep data's stored box. Parameter ranges are mapped so that
    // the UV curves stay on their edges and lines reach their scaled ends.
    // 20 for a factor that is not finite and above 0 (nothing changed); else
    // the first failure met, without roll-back; 0.
    std::uint32_t Scale(double factor);
    // The same move by the placement and the factor, the parameters kept;
    // every B-rep data's box counts as unset afterwards.
    std::uint32_t Transform(const RkgAxis2Placement& placement, double factor);
    // Merges the parameters, then moves the other context's bodies here, from
    // its last to its first. The other context is held for the whole move, so
    // that it outlives the departure of its last body.
    std::int32_t MergeContext(RkTopoContext& other);

    // The walks visit the listed B-rep data bodies (others add nothing):
    // connexes, shells, faces, loops and coedges in stored order, null
    // entries skipped. Results are distinct, at their first-visit positions,
    // and replace the output.
    //
    // The distinct faces. With a body and onlyThis 0 that body is left out,
    // with onlyThis nonzero only it is visited, with null all are. 0.
    std::int32_t MapTopoItems(RkgArray<RkgCountedPtr<RkFace>>& out, const RkBody* body, std::uint8_t onlyThis);
    // With bodies given, each must be attached here (else 20, out untouched)
    // and they are visited in place of the list. perBody 0: the distinct
    // faces. Else each B-rep data's faces from the sum of the face counts of
    // those before it, a face shared by two bodies once per body. 0.
    std::int32_t CollectTopoItems(RkgArray<RkgCountedPtr<RkFace>>& out, std::uint8_t perBody,
                                  const RkgArray<RkBody*>* bodyList = nullptr);
    // With a body only that body is visited. 0.
    std::int32_t CollectLoops(RkgArray<RkgCountedPtr<RkLoop>>& out, const RkBody* body);
    // Paths: face in shell, loop in face, coedge in loop of the first visit.
    std::int32_t CollectCoEdges(RkgArray<RkgCountedPtr<RkCoEdge>>& out, const RkBody* body,
                                PathList* paths = nullptr);
    // The coedges' edges (coedges without edge skipped), with the path of the
    // first coedge met on each.
    std::int32_t CollectEdges(RkgArray<RkgCountedPtr<RkEdge>>& out, const RkBody* body, PathList* paths = nullptr);
    // Each coedge's start vertex, then its end vertex; the path adds 0 for a
    // start and 1 for an end.
    std::int32_t CollectVertices(RkgArray<RkgCountedPtr<RkVertex>>& out, const RkBody* body,
                                 PathList* paths = nullptr);
    // Appends the coedges of every body whose edge is the given one. 0.
    std::int32_t CollectCoEdgesOfEdge(const RkEdge* edge, RkgArray<RkgCountedPtr<RkCoEdge>>& out);

    RkSwapState& SwapState() noexcept { return swapState; }
    const RkSwapState& SwapState() const noexcept { return swapState; }

private:
    static constexpr std::uint8_t kBit0 = 0x01;
    static constexpr std::uint8_t kBit1 = 0x02;
    static constexpr std::uint8_t kBit2 = 0x04;
    static constexpr std::uint8_t kBit3 = 0x08;
    static constexpr std::uint8_t kBit7 = 0x80;

    void SetBit(std::uint8_t bit, bool set) noexcept {
        behaviour = static_cast<std::uint8_t>(set ? (behaviour | bit) : (behaviour & ~bit));
    }
    // What every walk starts with.
    void PrepareWalk() noexcept;

    RkgArray<RkBody*> bodies;
    double granularity = 0.001;
    double tolerance = 0.001;
    double smallestFaceThickness = 0.1;
    double scale = 1.0;
    double declaredTolerance = 0.0;
    double toleranceAtRead = 0.0;
    std::uint8_t behaviour;
    std::uint8_t noSwapFlag = 0;
    std::uint8_t parametersSet = 0;
    std::uint8_t hasDeclaredValues = 0;
    std::uint8_t declaredBehaviour = 0;
    std::uint8_t behaviourAtRead = 0;
    RkSwapState swapState;
};

// The two maps of a topology copy: each source item to its copy, and items
// to 32-bit indices.
class PALVEX_API RkTopoCopyMap {
public:
    RkTopoCopyMap();
    RkTopoCopyMap(const RkTopoCopyMap&) = delete;
    RkTopoCopyMap& operator=(const RkTopoCopyMap&) = delete;
    ~RkTopoCopyMap();

    std::int32_t SetCopy(const void* item, void* copy);
    // Null when the item has no copy.
    void* GetCopy(const void* item) const;
    bool LookupCopy(const void* item, void*& out) const;
    std::int32_t SetIndex(const void* item, std::int32_t index);
    // 0 and the index, or -1 with out untouched.
    std::int32_t GetIndex(const void* item, std::uint32_t& out) const;
    bool LookupIndex(const void* item, std::int32_t& out) const;
    // Empties both maps. 0.
    std::int32_t Clear();

private:
    RkMapPtrToPtr copies;
    RkMapPtrToPtr indices;
};

namespace palvex::detail {
// The session's current granularity and smallest face thickness.
PALVEX_API double SessionGranularity();
PALVEX_API double SessionSmallestFaceThickness();
}  // namespace palvex::detail
