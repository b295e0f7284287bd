#pragma once
// A first-in first-out queue of pointers, for breadth-first walks over mesh
// records. Nodes taken out are kept for the next pushes, so a queue reused
// across walks allocates only for its longest run.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkPointerQueue {
public:
    RkPointerQueue() noexcept = default;
    RkPointerQueue(const RkPointerQueue&) = delete;
    RkPointerQueue& operator=(const RkPointerQueue&) = delete;
    // Frees every node still queued, then the spare ones.
    ~RkPointerQueue();

    // Puts the pointer at the newest end; the first one pushed into an empty
    // queue is also the oldest. Null is a value like any other.
    void Push(void* pointer);
    // Takes the oldest pointer out: 0, or -1 with `pointer` untouched when
    // the queue is empty.
    std::int32_t Pop(void*& pointer) noexcept;
    bool IsEmpty() const noexcept { return oldest == nullptr; }

private:
    struct Node {
        void* pointer;
        Node* newer;
    };

    Node* oldest = nullptr;
    Node* newest = nullptr;
    // Nodes popped, chained through `newer`, reused before allocating.
    Node* spare = nullptr;
};
