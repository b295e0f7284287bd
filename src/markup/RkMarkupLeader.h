#pragma once
// The line that ties a markup to what it annotates: its positions, its end
// symbol, its stub of coded values and the chain of leaders that continue it.
// Members on other floors (see docs/layout.md): RkLeaderSymbol in serialization/markup; RkMarkupLeader in
//   serialization/markup; RkMarkupLeaderStub in serialization/markup.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkStep.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTessData.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

// Kind, size and angle of a leader's end symbol; no type id of its own.
class PALVEX_API RkLeaderSymbol : public RkMemoryManageableObject {
public:
    // Kind 14, size 0.0, angle 30.0.
    RkLeaderSymbol() noexcept = default;
    RkLeaderSymbol(std::uint32_t kind, double size, double angle) noexcept : kind(kind), size(size), angle(angle) {}
    RkLeaderSymbol(const RkLeaderSymbol& other) = default;
    RkLeaderSymbol& operator=(const RkLeaderSymbol&) = delete;
    ~RkLeaderSymbol() override;

    std::uint32_t Kind() const noexcept { return kind; }
    double Size() const noexcept { return size; }
    double Angle() const noexcept { return angle; }

    // Equal kinds and exactly equal sizes and angles.
    bool operator==(const RkLeaderSymbol& other) const noexcept {
        return kind == other.kind && size == other.size && angle == other.angle;
    }
    bool operator!=(const RkLeaderSymbol& other) const noexcept { return !(*this == other); }

    // Own format: unsigned kind, double size, double angle; 1.
    virtual std::uint32_t Serialize(RkSerialization& stream) const;
    // The same fields; 1, or 0 with the input's status set.
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // Registers the symbol in the write context's leader-symbol table.
    virtual void PrepareSerialize(RkSerializationWriteContext& context) const;

private:
    std::uint32_t kind = 14;
    double size = 0.0;
    double angle = 30.0;
};

// (code, value) pairs; codes are group x 32 + kind.
class PALVEX_API RkMarkupLeaderStub : public RkMemoryManageableObject {
public:
    // The kind that stands for "none" in a code.
    static constexpr std::uint32_t kNoKind = 31;

    RkMarkupLeaderStub() noexcept = default;
    RkMarkupLeaderStub(const RkMarkupLeaderStub& other) = default;
    RkMarkupLeaderStub& operator=(const RkMarkupLeaderStub&) = delete;
    ~RkMarkupLeaderStub() override;

    const RkgArray<double>& Values() const noexcept { return values; }
    const RkgArray<std::uint32_t>& Codes() const noexcept { return codes; }
    RkgArray<double>& Values() noexcept { return values; }
    RkgArray<std::uint32_t>& Codes() noexcept { return codes; }

    // Appends the n (value, code) pairs in order; answers n.
    std::uint32_t AddValues(const double* newValues, const std::uint32_t* newCodes, std::uint32_t n);
    // The value of the first entry with the code; false when none has it or
    // the two arrays differ in length.
    bool FindValue(std::uint32_t code, double& value) const;
    // FindValue of group x 32 + kind, a kind of 0xFFFFFFFF standing as 31.
    bool FindValueFor(std::uint32_t kind, std::uint32_t group, double& value) const;
    // The same entries with the same codes and values; NaN equals nothing,
    // not even itself.
    bool operator==(const RkMarkupLeaderStub& other) const noexcept;
    bool operator!=(const RkMarkupLeaderStub& other) const noexcept { return !(*this == other); }

    // Own format: the code count and codes (integers), then the value count
    // and values (doubles); 1.
    virtual std::uint32_t Serialize(RkSerialization& stream) const;
    // The same lists, each count checked against the bits left; 1, or 0 with
    // the input's status set.
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // Registers the stub in the write context's leader-stub table.
    virtual void PrepareSerialize(RkSerializationWriteContext& context) const;

private:
    RkgArray<double> values;
    RkgArray<std::uint32_t> codes;
};

// Stub selector 11 by default: kind 11 of group 0.
constexpr std::uint32_t kRkDefaultStubSelector = 11;

class PALVEX_API RkMarkupLeader : public RkStep {
public:
    static constexpr std::uint32_t kFailed = 0xFFFFFFFF;

    RkMarkupLeader() noexcept = default;
    // Positions cloned, the linked item and end symbol code copied as they
    // are, parameters and stub selector copied; end symbol, stub and
    // tessellation shared. The chain of next leaders is copied deeply, leader
    // by leader without recursion, so a long chain cannot exhaust the stack.
    RkMarkupLeader(const RkMarkupLeader& other);
    RkMarkupLeader& operator=(const RkMarkupLeader&) = delete;
    // Releases tessellation, stub, next leader and end symbol, then the
    // positions. The linked item is not owned. A chain held by this leader
    // alone dies leader by leader, without recursion.
    ~RkMarkupLeader() override;

    // 1000618.
    RKG_KIND(RkStep);
    // 503.
    std::uint32_t GetPRCType() const override;

    // A chain of leaders is followed at most this deep when it is read; a
    // deeper one, or one that reaches a leader of its own chain, is damage.
    static constexpr std::uint32_t kMaxChainDepth = 64;

    // Own format, no type id: SerializeLeaderData.
    void Serialize(RkSerialization& stream) override;
    // The body; the link resolves against the read context's current markup.
    // 1, or 0 with the input's status set and what was read kept.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The step's preparation, then the end symbol, the chained leader and the
    // stub; the positions need none.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // Step content, link into the write context's current markup, positions,
    // then by version the end symbol, the value and the parameters, the
    // chained leader, the stub selector and the stub. Always 1.
    std::uint32_t SerializeLeaderData(RkSerialization& stream);

    // Slot 22: a new copy (count 0), null when allocation fails.
    virtual RkMarkupLeader* Clone() const;
    // Slot 23: the same as Clone.
    virtual RkMarkupLeader* ShallowCopy() const;
    // Slot 24: with the key-10202 mark and at least two positions, moves the
    // first two: 3D points by (v[0], v[1], v[2]), plane coordinates by
    // (v[0], v[1]); other kinds, later positions and the chain stay.
    virtual void Translate(const double* v);

    // Null: 0xFFFFFFFF. Else appended unless held already; a reference
    // position makes its linked item the leader's (held or not). 0.
    std::uint32_t AddPosition(RkMarkupPosition* position);
    // Appends a then b when they differ; equal values add nothing.
    void AddParameterPair(double a, double b);
    // Whether the leader carries the key-10202 mark.
    bool HasTranslateMark() const;

    const RkgArray<RkgCountedPtr<RkMarkupPosition>>& Positions() const noexcept { return positions; }
    RkMarkupLinkedItem* GetLinkedItem() const noexcept { return linkedItem; }
    // The anchor: one of the markup's linked items, not counted, or null.
    void SetLinkedItem(RkMarkupLinkedItem* item) noexcept { linkedItem = item; }
    std::uint32_t GetEndSymbolCode() const noexcept { return endSymbolCode; }
    void SetEndSymbolCode(std::uint32_t code) noexcept { endSymbolCode = code; }
    const RkgArray<double>& Parameters() const noexcept { return parameters; }
    const RkgCountedPtr<RkLeaderSymbol>& GetEndSymbol() const noexcept { return endSymbol; }
    void SetEndSymbol(RkLeaderSymbol* symbol) { endSymbol = symbol; }
    const RkgCountedPtr<RkMarkupLeader>& GetNextLeader() const noexcept { return nextLeader; }
    // 0, or 0xFFFFFFFF with the chain left as it was when the leader would
    // close a cycle (this leader reached from the new next one).
    std::uint32_t SetNextLeader(RkMarkupLeader* leader);
    std::uint32_t GetStubSelector() const noexcept { return stubSelector; }
    void SetStubSelector(std::uint32_t selector) noexcept { stubSelector = selector; }
    const RkgCountedPtr<RkMarkupLeaderStub>& GetStub() const noexcept { return stub; }
    void SetStub(RkMarkupLeaderStub* newStub) { stub = newStub; }
    const RkgCountedPtr<RkMarkupTessData>& GetTessellation() const noexcept { return tessellation; }
    void SetTessellation(RkMarkupTessData* newTessellation) { tessellation = newTessellation; }

    // PRC leader entity (503): the type code, then WritePRCLeaderData.
    void WritePRC(RkSerialization& stream) override;
    // Base content; the linked item and the chained leader each behind a
    // flag that is false when it cannot be referenced; tessellation index + 1
    // or 0; then the user data: the bits kept under key 10152, else the
    // leader block (present positions, end symbol and stub by table index or
    // inline, values) under the linked write context. 1; a chain deeper than
    // kMaxChainDepth marks the output failed.
    std::uint32_t WritePRCLeaderData(RkSerialization& stream);
    // Registers each leader of the chain with its end symbol and stub (in
    // the linked write context's tables) and its tessellation.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // Everything after the type code. A reference of another kind leaves the
    // link or the chained leader empty; a chained leader that reaches this
    // one, or a chain deeper than kMaxChainDepth, fails with status 1. A
    // block that fails or runs past its length leaves the leader as the
    // entity read it, with the bits kept. 1, or 0 with a status set.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;

private:
    struct ChainLink {};
    // One link of a chain copy: everything but the next leader.
    RkMarkupLeader(const RkMarkupLeader& other, ChainLink);
    // Everything but the RkStep part and the next leader.
    void CopyOwnFields(const RkMarkupLeader& other);
    // The own-format body of a leader `depth` deep in an inline chain (the
    // head is 1).
    std::uint32_t WriteLeaderData(RkSerialization& stream, std::uint32_t depth);
    std::uint32_t ReadLeaderData(RkDeserialization& stream, std::uint32_t depth);
    // The link's index resolved against the read context's current markup.
    std::uint32_t ReadLink(RkDeserialization& stream, std::int32_t index);
    // The chained leader after its presence flag.
    std::uint32_t ReadChainedLeader(RkDeserialization& stream, std::uint32_t depth);

    RkgArray<RkgCountedPtr<RkMarkupPosition>> positions;
    RkMarkupLinkedItem* linkedItem = nullptr;
    std::uint32_t endSymbolCode = 0;
    RkgArray<double> parameters;
    RkgCountedPtr<RkLeaderSymbol> endSymbol;
    RkgCountedPtr<RkMarkupLeader> nextLeader;
    std::uint32_t stubSelector = kRkDefaultStubSelector;
    RkgCountedPtr<RkMarkupLeaderStub> stub;
    RkgCountedPtr<RkMarkupTessData> tessellation;
};
