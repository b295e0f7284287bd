#pragma once
// Counts on a toolkit B-rep, for tests of the conversion to the kit: regions,
// shells, faces, face-use orientations per shell, edge-use rings and
// attributes by identifier.

#include <cstdint>
#include <map>
#include <vector>

#include "iw/core/IwAttribute.h"
#include "iw/topology/IwBrep.h"

namespace palvex::test {

struct KitShellCounts {
    bool inExterior = false;
    bool inVoidRegion = false;
    std::uint32_t faceuses = 0;
    // Face-use orientation (1 or 2) -> count.
    std::map<std::uint32_t, std::uint32_t> orientations;
};

struct KitCounts {
    std::uint32_t regions = 0;
    std::uint32_t voidRegions = 0;
    std::uint32_t shells = 0;
    std::uint32_t faces = 0;
    std::uint32_t edges = 0;
    std::uint32_t vertices = 0;
    std::vector<KitShellCounts> shellCounts;
    // Edge-use pairs on each edge, in edge order.
    std::vector<std::uint32_t> pairsPerEdge;
};

inline KitCounts InspectKit(const IwBrep& brep) {
    KitCounts counts;
    counts.regions = brep.GetRegions().GetSize();
    for (std::uint32_t r = 0; r < brep.GetRegions().GetSize(); ++r) {
        const IwRegion* region = brep.GetRegions()[r];
        if (region->IsVoid() && region->GetOuterRegionMark() == 0) ++counts.voidRegions;
        for (std::uint32_t s = 0; s < region->GetShells().GetSize(); ++s) {
            const IwShell* shell = region->GetShells()[s];
            KitShellCounts shellCounts;
            shellCounts.inExterior = region == brep.GetExteriorRegion();
            shellCounts.inVoidRegion = region->IsVoid() && !shellCounts.inExterior;
            shellCounts.faceuses = shell->GetFaceuses().GetSize();
            for (std::uint32_t f = 0; f < shell->GetFaceuses().GetSize(); ++f)
                ++shellCounts.orientations[shell->GetFaceuses()[f]->GetOrientation()];
            counts.shellCounts.push_back(shellCounts);
        }
    }
    counts.shells = brep.GetShells().GetSize();
    counts.faces = brep.GetFaces().GetSize();
    counts.edges = brep.GetEdges().GetSize();
    counts.vertices = brep.GetVertices().GetSize();
    for (std::uint32_t e = 0; e < brep.GetEdges().GetSize(); ++e)
        counts.pairsPerEdge.push_back(brep.GetEdges()[e]->GetEdgeuses().GetSize() / 2);
    return counts;
}

// How many of the B-rep's faces carry an attribute with the identifier.
inline std::uint32_t FacesWithAttribute(const IwBrep& brep, std::uint32_t identifier) {
    std::uint32_t count = 0;
    for (std::uint32_t f = 0; f < brep.GetFaces().GetSize(); ++f)
        if (brep.GetFaces()[f]->FindAttribute(identifier) != nullptr) ++count;
    return count;
}

inline std::uint32_t EdgesWithAttribute(const IwBrep& brep, std::uint32_t identifier) {
    std::uint32_t count = 0;
    for (std::uint32_t e = 0; e < brep.GetEdges().GetSize(); ++e)
        if (brep.GetEdges()[e]->FindAttribute(identifier) != nullptr) ++count;
    return count;
}

// The first integer of a generic attribute, or -1 without one.
inline std::int32_t GenericFirstInteger(const IwAObject& object, std::uint32_t identifier) {
    const IwAttribute* attribute = object.FindAttribute(identifier);
    if (attribute == nullptr || !attribute->IsKindOf(IwGenericAttribute::kTypeId)) return -1;
    const auto& values = static_cast<const IwGenericAttribute*>(attribute)->GetIntegerElements();
    return values.GetSize() != 0 ? values[0] : -1;
}

}  // namespace palvex::test
