#pragma once
// The line that ties a markup to what it annotates, with its end symbol and
// its stub of coded values. Created empty here; positions, copies and the
// translation come with the markup model.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkStep.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTessData.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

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

    // The own-format record comes with the markup serializers: until then
    // the write fails the stream (status 1) rather than leave a record out.
    std::uint32_t Serialize(RkSerialization& stream) const;
    // Nothing to prepare.
    void PrepareSerialize(RkSerializationWriteContext& context) const;

private:
    std::uint32_t kind = 14;
    double size = 0.0;
    double angle = 30.0;
};

// (code, value) pairs; codes are group x 32 + kind.
class PALVEX_API RkMarkupLeaderStub : public RkMemoryManageableObject {
public:
    RkMarkupLeaderStub() noexcept = default;
    RkMarkupLeaderStub(const RkMarkupLeaderStub& other) = default;
    RkMarkupLeaderStub& operator=(const RkMarkupLeaderStub&) = delete;
    ~RkMarkupLeaderStub() override;

    const RkgArray<double>& Values() const noexcept { return values; }
    const RkgArray<std::uint32_t>& Codes() const noexcept { return codes; }
    RkgArray<double>& Values() noexcept { return values; }
    RkgArray<std::uint32_t>& Codes() noexcept { return codes; }

private:
    RkgArray<double> values;
    RkgArray<std::uint32_t> codes;
};

// Stub selector 11 by default: kind 11 of group 0.
constexpr std::uint32_t kRkDefaultStubSelector = 11;

class PALVEX_API RkMarkupLeader : public RkStep {
public:
    RkMarkupLeader() noexcept = default;
    // The copy is deep along the leader chain; it comes with the markup model.
    RkMarkupLeader(const RkMarkupLeader&) = delete;
    RkMarkupLeader& operator=(const RkMarkupLeader&) = delete;
    // Releases tessellation, stub, next leader and end symbol, then the
    // positions. The linked item is not owned.
    ~RkMarkupLeader() override;

    // 1000618.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // 503.
    std::uint32_t GetPRCType() const override;

    const RkgArray<RkgCountedPtr<RkMarkupPosition>>& Positions() const noexcept { return positions; }
    RkMarkupLinkedItem* GetLinkedItem() const noexcept { return linkedItem; }
    // The anchor: one of the markup's linked items, not counted, or null.
    void SetLinkedItem(RkMarkupLinkedItem* item) noexcept { linkedItem = item; }
    std::uint32_t GetEndSymbolCode() const noexcept { return endSymbolCode; }
    const RkgArray<double>& Parameters() const noexcept { return parameters; }
    const RkgCountedPtr<RkLeaderSymbol>& GetEndSymbol() const noexcept { return endSymbol; }
    const RkgCountedPtr<RkMarkupLeader>& GetNextLeader() const noexcept { return nextLeader; }
    void SetNextLeader(RkMarkupLeader* leader) { nextLeader = leader; }
    std::uint32_t GetStubSelector() const noexcept { return stubSelector; }
    const RkgCountedPtr<RkMarkupLeaderStub>& GetStub() const noexcept { return stub; }
    const RkgCountedPtr<RkMarkupTessData>& GetTessellation() const noexcept { return tessellation; }
    void SetTessellation(RkMarkupTessData* newTessellation) { tessellation = newTessellation; }

private:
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
