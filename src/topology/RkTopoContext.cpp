#include "topology/RkTopoContext.h"

#include "base/RkMapPtrToPtr.h"
#include "base/RkTypeIds.h"
#include "topology/RkBody.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"

namespace {

template <typename T, typename Visit>
void ForEachPresent(const RkgArray<RkgCountedPtr<T>>& list, Visit&& visit) {
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (T* const element = list.data[i].GetPointer()) {
            visit(*element);
        }
    }
}

template <typename Visit>
void ForEachCoEdgeOf(const RkBrepData& data, Visit&& visit) {
    ForEachPresent(data.Connexes(), [&](const RkConnex& connex) {
        ForEachPresent(connex.Shells(), [&](const RkShell& shell) {
            ForEachPresent(shell.Faces(), [&](const RkFace& face) {
                ForEachPresent(face.Loops(), [&](const RkLoop& loop) { ForEachPresent(loop.CoEdges(), visit); });
            });
        });
    });
}

// Calls `visit` on each coedge of the B-rep data bodies to walk, in order.
template <typename Visit>
void ForEachCoEdge(const RkgArray<RkBody*>& bodies, const RkBody* only, Visit&& visit) {
    for (std::uint32_t i = 0; i < bodies.size; ++i) {
        const RkBody* const body = bodies.data[i];
        if (body == nullptr || (only != nullptr && body != only) || !body->IsOfType(kRkBrepDataType)) {
            continue;
        }
        ForEachCoEdgeOf(static_cast<const RkBrepData&>(*body), visit);
    }
}

// Appends the object unless the map has seen it.
template <typename T>
void AppendDistinct(RkMapPtrToPtr& seen, RkgArray<RkgCountedPtr<T>>& out, T* object) {
    std::uintptr_t ignored = 0;
    const auto key = reinterpret_cast<std::uintptr_t>(object);
    if (object == nullptr || seen.Lookup(key, ignored)) {
        return;
    }
    seen[key] = 1;
    out.Append(RkgCountedPtr<T>(object));
}

}  // namespace

RkTopoContext::~RkTopoContext() = default;

std::uint32_t RkTopoContext::GetType() const { return kRkTopoContextType; }

bool RkTopoContext::IsOfType(std::uint32_t type) const {
    return type == kRkTopoContextType || RkPRCBase::IsOfType(type);
}

std::uint32_t RkTopoContext::GetPRCType() const { return 141; }

void RkTopoContext::SetBehaviourBit7(bool set) noexcept {
    behaviour = static_cast<std::uint8_t>(set ? (behaviour | kBit7) : (behaviour & ~kBit7));
}

std::int32_t RkTopoContext::AddBody(RkBody* body) {
    const RkTopoContext* const current = palvex::detail::NonNull(body).TopoContext().GetPointer();
    if (current != nullptr && current != this) {
        return -1;
    }
    bodies.AppendUnique(body);
    return 0;
}

std::int32_t RkTopoContext::RemoveBody(RkBody* body) {
    const std::int32_t index = bodies.Find(body);
    if (index < 0) {
        return -1;
    }
    bodies.RemoveAt(static_cast<std::uint32_t>(index));
    return 0;
}

std::int32_t RkTopoContext::CollectCoEdges(RkgArray<RkgCountedPtr<RkCoEdge>>& out, const RkBody* body) {
    out.Clear();
    RkMapPtrToPtr seen;
    ForEachCoEdge(bodies, body, [&](RkCoEdge& coedge) { AppendDistinct(seen, out, &coedge); });
    return 0;
}

std::int32_t RkTopoContext::CollectEdges(RkgArray<RkgCountedPtr<RkEdge>>& out, const RkBody* body) {
    out.Clear();
    RkMapPtrToPtr seen;
    ForEachCoEdge(bodies, body, [&](const RkCoEdge& coedge) { AppendDistinct(seen, out, coedge.Edge().GetPointer()); });
    return 0;
}
