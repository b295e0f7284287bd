#include "serialization/prc/compressed/streams/RkXKBrepDataReader.h"

#include "base/attributes/RkAttributeAccess.h"
#include "topology/RkBrepData.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"

RkXKBrepDataReader::RkXKBrepDataReader(RkXKDeserialization* context, RkBrepData* body) noexcept
    : body(body), context(context) {}

RkXKBrepDataReader::~RkXKBrepDataReader() {
    if (body == nullptr) {
        return;
    }
    RkgArray<RkFace*> faces;
    if (body->GetFaces(faces, nullptr) == 0) {
        for (std::uint32_t i = 0; i < faces.size; ++i) {
            SetPointerAttribute10001(faces.data[i], nullptr);
        }
    }
    RkgArray<RkgCountedPtr<RkEdge>> edges;
    if (body->GetEdges(edges) == 0) {
        for (std::uint32_t i = 0; i < edges.size; ++i) {
            SetPointerAttribute10001(edges.data[i].GetPointer(), nullptr);
        }
    }
}
