/*
 * Lists the occurrences of a product structure once each, either by depth-first recursion or, for
 * teardown, from an explicit stack. Both rely on the caller's VisitMarkScope: a mark on an
 * occurrence says it is listed, and in the recursive walk a mark on a part holds the position of
 * its first user. The mark is set before any descent, so shared prototypes and cycles are entered
 * once.
 */
#include "model/structure/RkOccurrenceWalk.h"

#include "base/util/RkWalkDepth.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

constexpr std::uint32_t kNoPart = 0xFFFFFFFF;
// Shares its value with kNoPart, but this one is set as a mark on occurrences, while the other is
// written to the index list.
constexpr std::uint32_t kWalkedMark = 0xFFFFFFFF;

using palvex::detail::VisitMarkScope;

struct Walk {
    RkProductOccurenceList& occurrences;
    RkgArray<std::uint32_t>* indices;
    bool effective;
    bool internalOnly;
    VisitMarkScope& marks;

    void Visit(RkProductOccurence* occurrence, std::uint32_t depth);
    void NoteIndex(RkProductOccurence& occurrence);
};

// Adds exactly one entry per listed occurrence, so the size of the index list is also the position
// of the current occurrence, provided both lists start at equal length. Occurrences with parts P,
// none, P give 0, 0xFFFFFFFF, 0.
void Walk::NoteIndex(RkProductOccurence& occurrence) {
    RkPartDefinition* part =
        effective ? occurrence.GetEffectivePartDefinition().GetPointer() : occurrence.GetPartDefinition();
    if (part == nullptr) {
        indices->Append(kNoPart);
        return;
    }
    std::uint32_t first = 0;
    if (GetVisitMark(part, &first)) {
        indices->Append(first);
        return;
    }
    const std::uint32_t position = indices->size;
    marks.Mark(part, position);
    indices->Append(position);
}

void Walk::Visit(RkProductOccurence* occurrence, std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    if (occurrence == nullptr) {
        RaiseStrongAssert();
    }
    if (!marks.Mark(occurrence, kWalkedMark)) {
        return;
    }
    occurrences.Append(RkgCountedPtr<RkProductOccurence>(occurrence));
    if (indices != nullptr) {
        NoteIndex(*occurrence);
    }
    if (effective) {
        // A list local to this call, whose counted pointers hold the collected sons until the
        // recursion below has returned.
        RkProductOccurenceList sons;
        occurrence->CollectSons(sons);
        for (std::uint32_t i = 0; i < sons.size; ++i) {
            Visit(sons.data[i].GetPointer(), depth + 1);
        }
        return;
    }
    RkProductOccurence* const prototype = occurrence->GetPrototype();
    if (prototype != nullptr && (!internalOnly || (prototype->Status().flags & RkProductStatus::kInternalFlag) != 0)) {
        Visit(prototype, depth + 1);
    }
    if (!internalOnly && occurrence->GetExternalData() != nullptr) {
        Visit(occurrence->GetExternalData(), depth + 1);
    }
    const RkProductOccurenceList& sons = occurrence->Sons();
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        Visit(sons.data[i].GetPointer(), depth + 1);
    }
}

}  // namespace

void CollectOccurencesRecursively(RkProductOccurence* occurrence, RkProductOccurenceList& occurrences,
                                  RkgArray<std::uint32_t>* indices, bool effective, bool internalOnly,
                                  VisitMarkScope& marks) {
    Walk walk{occurrences, indices, effective, internalOnly, marks};
    walk.Visit(occurrence, 0);
}

namespace palvex::detail {

// Iterative, so no depth of tree can stop a teardown; the order does not
// matter there. Everything pending is held by an occurrence already listed
// or by the caller.
void CollectOccurencesForTeardown(RkProductOccurence* occurrence, RkProductOccurenceList& occurrences,
                                  VisitMarkScope& marks) {
    RkgArray<RkProductOccurence*> pending;
    pending.Append(occurrence);
    while (pending.size != 0) {
        RkProductOccurence* const next = pending.data[--pending.size];
        // Null links are pushed unfiltered and one occurrence may be pending several times; both
        // cases are dropped here, on removal.
        if (next == nullptr || !marks.Mark(next, kWalkedMark)) {
            continue;
        }
        occurrences.Append(RkgCountedPtr<RkProductOccurence>(next));
        pending.Append(next->GetPrototype());
        pending.Append(next->GetExternalData());
        const RkProductOccurenceList& sons = next->Sons();
        for (std::uint32_t i = 0; i < sons.size; ++i) {
            pending.Append(sons.data[i].GetPointer());
        }
    }
}

}  // namespace palvex::detail
