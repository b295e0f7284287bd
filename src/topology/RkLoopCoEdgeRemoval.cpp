#include "topology/RkCoEdge.h"
#include "topology/RkLoop.h"

std::int32_t RkLoop::RemoveCoEdge(const RkCoEdge* coedge) {
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        RkCoEdge* const listed = coedges.data[i].GetPointer();
        if (listed == coedge && listed != nullptr) {
            // The entry may hold the last reference: clear the back-pointer
            // first.
            if (listed->GetLoop() == this) {
                listed->SetLoop(nullptr);
            }
            NoteLeaving(i);
            // Held past the removal, which may release the last reference.
            const RkgCountedPtr<RkCoEdge> removed = coedges.data[i];
            coedges.RemoveAt(i);
            UncountListing(*listed);
            return 0;
        }
    }
    return -1;
}
