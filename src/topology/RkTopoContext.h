#pragma once
// The topological context that the bodies of one B-rep share: the behaviour
// bits their topology is built with, and the list of those bodies.

#include <cstdint>

#include "base/RkPRCBase.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkBody;
class RkCoEdge;
class RkEdge;

// Bodies hold their context by a counted pointer; the context lists them by
// plain pointers, so it lives as long as some body (or caller) holds it.
// Swapping is off: the context is always in memory, and the swap-in that the
// body-list operations and the collections start with does nothing.
class PALVEX_API RkTopoContext : public RkPRCBase {
public:
    explicit RkTopoContext(std::uint8_t behaviour = 0) noexcept : behaviour(behaviour) {}
    RkTopoContext(const RkTopoContext&) = delete;
    RkTopoContext& operator=(const RkTopoContext&) = delete;
    // Frees the body list; the bodies are untouched.
    ~RkTopoContext() override;

    // 1000014, then 1000044 and 1000040; PRC 141.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    std::uint32_t GetPRCType() const override;

    std::uint8_t Behaviour() const noexcept { return behaviour; }
    void SetBehaviour(std::uint8_t value) noexcept { behaviour = value; }
    bool IsBehaviourBit7Set() const noexcept { return (behaviour & kBit7) != 0; }
    void SetBehaviourBit7(bool set) noexcept;

    // -1 when the body already has another context; else appended unless
    // listed already. 0 otherwise.
    std::int32_t AddBody(RkBody* body);
    // -1 when the body is not listed; else its first entry goes, 0.
    std::int32_t RemoveBody(RkBody* body);
    const RkgArray<RkBody*>& Bodies() const noexcept { return bodies; }

    // The distinct coedges, or the distinct edges of the coedges (coedges
    // without edge skipped), of the listed B-rep data bodies at their
    // first-visit positions: connexes, shells, faces, loops and coedges in
    // stored order, null entries skipped. With a body only that body is
    // visited. The output is replaced. 0.
    std::int32_t CollectCoEdges(RkgArray<RkgCountedPtr<RkCoEdge>>& out, const RkBody* body);
    std::int32_t CollectEdges(RkgArray<RkgCountedPtr<RkEdge>>& out, const RkBody* body);

private:
    static constexpr std::uint8_t kBit7 = 0x80;

    RkgArray<RkBody*> bodies;
    std::uint8_t behaviour;
};
