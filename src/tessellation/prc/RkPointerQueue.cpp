/*
 * Keeps queued and spare nodes in two separate chains linked through the same field. A node moves
 * from one chain to the other and is never in both, which lets the destructor delete along each in
 * turn.
 */
#include "tessellation/prc/RkPointerQueue.h"

#include <initializer_list>

RkPointerQueue::~RkPointerQueue() {
    for (Node* chain : {oldest, spare}) {
        while (chain != nullptr) {
            Node* const next = chain->newer;
            delete chain;
            chain = next;
        }
    }
}

void RkPointerQueue::Push(void* pointer) {
    Node* node = spare;
    if (node != nullptr) {
        spare = node->newer;
    } else {
        node = new Node;
    }
    node->pointer = pointer;
    // A reused node still links to the next spare one, which would otherwise join the queue.
    node->newer = nullptr;
    if (newest == nullptr) {
        oldest = node;
    } else {
        newest->newer = node;
    }
    newest = node;
}

std::int32_t RkPointerQueue::Pop(void*& pointer) noexcept {
    Node* const node = oldest;
    if (node == nullptr) {
        return -1;
    }
    pointer = node->pointer;
    oldest = node->newer;
    // Otherwise the next push would link onto a node that is already spare.
    if (oldest == nullptr) {
        newest = nullptr;
    }
    node->newer = spare;
    spare = node;
    return 0;
}
