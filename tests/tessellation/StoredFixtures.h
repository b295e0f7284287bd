#pragma once
// Small stored tessellations for the stored-tessellation tests.

#include <cstdint>
#include <vector>

#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkStoredTessData.h"

namespace storedtest {

template <class T>
inline void Fill(RkgArray<T>& array, const std::vector<T>& values) {
    array = RkgArray<T>();
    for (const T& value : values) {
        array.Append(value);
    }
}

template <class T>
inline std::vector<T> Values(const RkgArray<T>& array) {
    return std::vector<T>(array.data, array.data + array.size);
}

// Appends one loop of the given stripes to the list.
inline void AddLoop(RkgArray<RkArrayOfStripes>& list, const std::vector<RkgCountedPtr<RkStripe>>& stripes) {
    RkArrayOfStripes loop;
    for (const RkgCountedPtr<RkStripe>& stripe : stripes) {
        loop.stripes.Append(stripe);
    }
    list.Append(loop);
}

// Five points of the plane z = 0: p0 (0,0), p1 (1,0), p2 (1,1), p3 (0,1),
// p4 (2,0); normals (0,0,1) and (0,0,-1).
// Face 0: a fan p0 p1 p2 p3 (normal 0) with one closed wire p0 p1 p2 p3 p0.
// Face 1: a triangle p1 p4 p2 (normal 3) with one open wire p1 p4 p2.
// Ten texture coordinates, one pair per point.
inline void FillTwoFaces(RkStoredSCalcTessData& t) {
    Fill(t.coordinates, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0});
    Fill(t.normals, {0, 0, 1, 0, 0, -1});
    Fill(t.textureCoordinates, {0, 0, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f, 1, 0});
    Fill(t.wireIndices, {0u, 3u, 6u, 9u, 0u, 3u, 12u, 6u});
    Fill(t.triangulatedIndices, {0u, 0u, 0u, 3u, 0u, 6u, 0u, 9u, 3u, 3u, 3u, 12u, 3u, 6u});
    RkAnySolidFaceTessData fan;
    fan.usedEntities = 4;
    Fill(fan.triangulatedSizes, {1u, 4u});
    fan.startTriangulated = 0;
    Fill(fan.wireSizes, {static_cast<std::uint16_t>(5 | 0x8000)});
    fan.startWire = 0;
    Fill(fan.lineAttributes, {std::uint16_t{7}});
    RkAnySolidFaceTessData triangle;
    triangle.usedEntities = 2;
    Fill(triangle.triangulatedSizes, {1u});
    triangle.startTriangulated = 8;
    Fill(triangle.wireSizes, {std::uint16_t{3}});
    triangle.startWire = 5;
    Fill(triangle.lineAttributes, {std::uint16_t{8}});
    t.faces = RkgArray<RkAnySolidFaceTessData>();
    t.faces.Append(fan);
    t.faces.Append(triangle);
    t.boundingSphere.center = Point3(1, 0.5, 0);
    t.boundingSphere.radius = 1.25;
}

}  // namespace storedtest
