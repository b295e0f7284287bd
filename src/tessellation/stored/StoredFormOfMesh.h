#pragma once
// The stored tessellation a PRC tessellation becomes when an item keeps its
// mesh in the library's own form.

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkAnyTessData;
class RkBaseTessData;

namespace palvex::detail {

// A 3D tessellation of one face without the has-faces bit becomes the raw
// form, a calculated one with has-faces the calculated array form, any other
// the array form; a wire tessellation the calculated wire form. The new
// object takes the mesh's arrays. Null when the kind has no stored form or
// the fill fails (the mesh may then have given some arrays away).
RkgCountedPtr<RkAnyTessData> MakeStoredTessellation(RkBaseTessData& mesh);

}  // namespace palvex::detail
