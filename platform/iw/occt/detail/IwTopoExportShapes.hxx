#pragma once
// What IwTopoExport holds: the exported shape and the index maps beside the
// toolkit items of each index (slot 0 unused, as OpenCASCADE counts from 1).

#include <cstdint>
#include <vector>

#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include "iw/topology/IwTopoExport.h"

struct IwTopoExport::Shapes {
    TopoDS_Shape result;
    TopTools_IndexedMapOfShape faceMap, edgeMap, vertexMap;
    std::vector<IwFace*> faces{nullptr};
    std::vector<IwEdge*> edges{nullptr};
    std::vector<IwVertex*> vertices{nullptr};
    std::uint32_t solids = 0;
};
