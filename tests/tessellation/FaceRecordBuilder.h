#pragma once
// Builds face records over a 3D tessellation from rows of a table: kind bits,
// size words, the face's entries, where they start, T and colours.

#include <cstdint>
#include <vector>

#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/stored/RkStoredTessData.h"

namespace facetest {

struct FaceRow {
    std::uint16_t kinds = 0;
    std::vector<std::uint32_t> sizes = {};
    // The face's own triangulated entries, placed at `start`.
    std::vector<std::uint32_t> entries = {};
    std::uint32_t start = 0;
    std::uint16_t textures = 0;
    std::vector<std::uint8_t> colours = {};
    std::vector<std::uint16_t> wires = {};
    std::uint32_t startWire = 0;
};

template <class T>
inline void Fill(RkgArray<T>& array, const std::vector<T>& values) {
    array = RkgArray<T>();
    for (const T& value : values) {
        array.Append(value);
    }
}

// A PRC face record or a stored one: both carry the same fields.
template <class Record>
inline Record MakeRecordFromRow(const FaceRow& row) {
    Record face;
    face.usedEntities = row.kinds;
    Fill(face.triangulatedSizes, row.sizes);
    face.startTriangulated = row.start;
    face.textureIndexCount = row.textures;
    Fill(face.vertexColors, row.colours);
    Fill(face.wireSizes, row.wires);
    face.startWire = row.startWire;
    return face;
}

inline RkFaceTessData MakeFace(const FaceRow& row) { return MakeRecordFromRow<RkFaceTessData>(row); }

// Writes the face's entries at `start`, growing the triangulated indices with
// zeros where the face starts past their end.
inline void PlaceEntries(RkgArray<std::uint32_t>& indices, const FaceRow& row) {
    const std::uint32_t end = row.start + static_cast<std::uint32_t>(row.entries.size());
    while (indices.size < end) {
        indices.Append(0u);
    }
    for (std::size_t i = 0; i < row.entries.size(); ++i) {
        indices.data[row.start + i] = row.entries[i];
    }
}

// n points (0,0,0), (1,0,0), ... and n normals along z: enough storage for
// every index the rows use.
inline void AppendPointsAndNormals(RkgArray<float>& points, RkgArray<float>& normals, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) {
        points.Append(static_cast<float>(i));
        points.Append(0.0f);
        points.Append(0.0f);
        normals.Append(0.0f);
        normals.Append(0.0f);
        normals.Append(1.0f);
    }
}

// Appends the face's record and places its entries.
inline std::uint32_t AddFace(Rk3DTessData& tess, const FaceRow& row) {
    PlaceEntries(tess.triangulatedIndices, row);
    tess.faceRecords.Append(MakeFace(row));
    return tess.faceRecords.size - 1;
}

inline void AddPointsAndNormals(Rk3DTessData& tess, std::uint32_t n) {
    AppendPointsAndNormals(tess.Coordinates(), tess.normals, n);
}

// The stored form: the same rows as records of a stored tessellation.
inline RkAnySolidFaceTessData MakeStoredFace(const FaceRow& row) {
    return MakeRecordFromRow<RkAnySolidFaceTessData>(row);
}

inline std::uint32_t AddStoredFace(RkStoredSCalcTessData& tess, const FaceRow& row) {
    PlaceEntries(tess.triangulatedIndices, row);
    tess.faces.Append(MakeStoredFace(row));
    return tess.faces.size - 1;
}

inline void AddStoredPointsAndNormals(RkStoredSCalcTessData& tess, std::uint32_t n) {
    AppendPointsAndNormals(tess.coordinates, tess.normals, n);
}

}  // namespace facetest
