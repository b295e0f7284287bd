// The geometry-kind test of B-rep data behind behaviour bit 3.

#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"

// False without a context or with the bit clear, and then no face is looked at.
bool RkBrepData::TestFacesForBehaviourBit3() const {
    if (!TopoContext() || !TopoContext()->IsBehaviourBit3Set()) {
        return false;
    }
    RkgArray<RkFace*> faces;
    GetFaces(faces, nullptr);
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        // Null faces are skipped, and one face with other kinds settles the answer.
        if (faces.data[i] != nullptr && faces.data[i]->HasOtherGeometryKinds()) {
            return true;
        }
    }
    return false;
}
