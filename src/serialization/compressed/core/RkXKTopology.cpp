/*
 * Ties model items to their compressed objects and writes the vertex records at the ends of a
 * curve. The attachment is found through the item's additional data, and its type is tested before
 * it is used as a vertex. The owner coedge decides the form of a record: it writes the point and
 * is then cleared, so that later records carry an index. Owners and indices must therefore be set
 * before writing starts.
 */
#include "serialization/compressed/core/RkXKTopology.h"

#include "base/RkTypeIds.h"
#include "base/RkXKTypeIds.h"
#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkAttributeAccess.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "streaming/RkXKSerialization.h"
#include "topology/RkCoEdge.h"
#include "topology/RkVertex.h"

RkXKVertex::~RkXKVertex() = default;

std::uint32_t RkXKVertex::GetType() const { return kRkXKVertexType; }

bool RkXKVertex::IsOfType(std::uint32_t type) const {
    return type == kRkXKVertexType || type == kRkMemoryManageableObjectType;
}

bool RkXKVertex::SetOwner(RkCoEdge* coedge) noexcept {
    // Null passes even when an owner is stored; WriteXKVertex depends on that to clear it.
    if (owner != nullptr && coedge != nullptr) {
        return false;
    }
    owner = coedge;
    return true;
}

RkXKEdge::~RkXKEdge() = default;

std::uint32_t RkXKEdge::GetType() const { return kRkXKEdgeType; }

bool RkXKEdge::IsOfType(std::uint32_t type) const {
    return type == kRkXKEdgeType || type == kRkMemoryManageableObjectType;
}

bool RkXKEdge::SetOwner(RkCoEdge* coedge) noexcept {
    // Unlike a vertex, an edge that has an owner refuses null too, so its first coedge stays
    // fixed.
    if (owner != nullptr) {
        return false;
    }
    owner = coedge;
    return true;
}

RkgCountedObject* GetXKAttachment(const RkgObjectWithAdditionalData* object) {
    return object != nullptr ? GetPointerAttribute10001(object) : nullptr;
}

std::int32_t SetXKAttachment(RkgObjectWithAdditionalData* object, RkgCountedObject* pointer) {
    if (object == nullptr) {
        return -1;
    }
    SetPointerAttribute10001(object, pointer);
    return 0;
}

void MarkXKIsoFaceRead(RkgObjectWithAdditionalData* face, const std::uint32_t* value) {
    if (face == nullptr) {
        return;
    }
    RkgCountedPtr<RkgAdditionalDataBaseTypes> entry(new RkgAdditionalDataBaseTypes(kRkIsoFaceReadKey, 1, 0));
    entry->bytes.Append(73);
    if (value != nullptr) {
        entry->words.Append(*value);
    }
    face->AddAdditionalData(entry.Get());
}

std::uint32_t WriteXKVertex(RkXKSerialization& writer, RkCoEdge* coedge, RkVertex* vertex) {
    RkgCountedObject* attached = GetXKAttachment(vertex);
    // The same key also holds the objects of faces and edges, so the type test must come before
    // the cast.
    auto* xk = attached != nullptr && static_cast<RkgCountedObjectWithType*>(attached)->IsOfType(kRkXKVertexType)
                   ? static_cast<RkXKVertex*>(attached)
                   : nullptr;
    if (xk == nullptr) {
        return 0;
    }
    // Without the null test a cleared owner would equal a null coedge, and the point would be
    // written again.
    if (xk->GetOwner() != nullptr && xk->GetOwner() == coedge) {
        Point3 point;
        vertex->Point(point);
        if (WriteFixedWidthUnsignedInteger(writer, 1, 1) == 0 || WriteXKPoint(writer, point) == 0) {
            return 0;
        }
        // Reached after both writes have succeeded; when the stream fails, owner and counter keep
        // their values.
        ++writer.vertexCounter;
        xk->SetOwner(nullptr);
        return 1;
    }
    return WriteFixedWidthUnsignedInteger(writer, 0, 1) != 0 &&
                   WriteFixedWidthUnsignedInteger(writer, xk->GetIndex(), writer.indexWidth) != 0
               ? 1
               : 0;
}

std::uint32_t WriteXKCurveEnds(RkXKSerialization& writer, RkCoEdge* coedge, const Point3& start, const Point3& end) {
    if (coedge == nullptr) {
        return WriteXKPoint(writer, start) != 0 && WriteXKPoint(writer, end) != 0 ? 1 : 0;
    }
    const RkgCountedPtr<RkVertex> first = coedge->StartVertex();
    const RkgCountedPtr<RkVertex> second = coedge->EndVertex();
    // With an orientation other than 1 the two vertices the coedge reports trade places.
    const bool same = coedge->GetOrientationWithLoop() == 1;
    RkVertex* a = same ? first.GetPointer() : second.GetPointer();
    RkVertex* b = same ? second.GetPointer() : first.GetPointer();
    if (a == nullptr || b == nullptr) {
        return 0;
    }
    return WriteXKVertex(writer, coedge, a) != 0 && WriteXKVertex(writer, coedge, b) != 0 ? 1 : 0;
}
