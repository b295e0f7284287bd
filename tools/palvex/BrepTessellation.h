#pragma once
// The stripe tessellation of every B-rep model of a model file, measured
// against the exact surfaces: one line per model, or one line saying what
// the file holds instead.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

class RkBrepModel;
class RkModelFile;

namespace palvex::host {

struct BrepTessellationFigures {
    // The model's tessellation call failed (its status); nothing else holds.
    std::uint32_t status = 0;
    std::uint32_t faces = 0;
    std::uint32_t tessellated = 0;
    std::uint32_t failed = 0;
    std::uint32_t triangles = 0;
    // In the model's units, as the results hold their points.
    double chordHeight = 0.0;
    // Largest distance from its face's exact surface of a triangle corner, of
    // a triangle's centroid; -1 while no triangle was measured.
    double vertexDistance = -1.0;
    double centroidDistance = -1.0;
    // A point whose projection on its surface failed.
    std::uint32_t unprojected = 0;
};

// Tessellates the model as a host asks for it: full run with fill stripes
// (options 1 | 4) on default parameters, then each face tessellation
// triangulated on its face's surface. A face counts as tessellated when it
// has face data whose triangulation succeeded, else as failed.
// With `keep`, a model whose every face tessellated also keeps what was
// measured as its stored tessellation (one record per face over the points
// the faces use), which a save then writes beside the exact B-rep; a model
// that could not keep it gets status 0xFFFFFFFF.
BrepTessellationFigures TessellateBrepModel(RkBrepModel& model, bool keep = false);

// "brep model[ "name"]: F faces tessellated, N failed, T triangles, chord
// height H, vertex distance V, centroid distance C" (three significant
// digits), or "brep model[ "name"]: tessellation failed (status S)".
std::string FiguresLine(const std::string& name, const BrepTessellationFigures& figures);

// The representation items of the model's tree (each part definition once),
// counted by PRC type.
std::map<std::uint32_t, std::uint32_t> CountItemKinds(RkModelFile& model);

// What a file without B-rep model holds instead: "no B-rep model to
// tessellate: 2 meshes, 1 wire" (meshes, wires, curves, point sets, planes,
// directions, sets, coordinate systems, other items; the kinds it has), or
// "...: no representation items".
std::string NoBrepModelLine(const std::map<std::uint32_t, std::uint32_t>& kinds);

// Every B-rep model of the model's tree (each part definition once), in the
// order the tree prints them, one line each to out; without any, the line of
// NoBrepModelLine. false when a model's tessellation failed, a face failed
// or a point could not be measured. With `keep`, each model keeps its
// tessellation (TessellateBrepModel).
bool PrintBrepTessellations(RkModelFile& model, std::FILE* out, bool keep = false);

// Each B-rep model of the model's tree, as PrintBrepTessellations visits
// them.
void ForEachBrepModel(RkModelFile& model, const std::function<void(RkBrepModel&)>& visit);

}  // namespace palvex::host
