#pragma once
// The face list of a compressed body: its connexes and shells, and the face
// factory that makes and reads each face object by its type code.
//
// Second name: ReadConnexes  ReadXKBodyTopology

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkBrepData;
class RkFace;
class RkShell;
class RkXKBrepDataReader;
class RkXKDeserialization;
class RkXKFace;

// The connexes and shells of the body into `body`, one face-flag array per
// shell in reading order into `shellFlags` (empty arrays below 5298). The
// body reader goes to every face read unchanged. 1, or 0 with a status
// (a cancel excepted); what was built before a failure stays in the body.
PALVEX_API std::int32_t ReadConnexes(RkXKDeserialization& stream, RkXKBrepDataReader* reader, RkBrepData& body,
                                     RkgArray<RkgArray<std::uint8_t>>& shellFlags);
inline std::int32_t ReadXKBodyTopology(RkXKDeserialization& stream, RkXKBrepDataReader* reader, RkBrepData& body,
                                       RkgArray<RkgArray<std::uint8_t>>& shellFlags) {
    return ReadConnexes(stream, reader, body, shellFlags);
}
// One shell record: its faces with their senses, then from 5298 one flag
// bit per face into `faceFlags`. A single-face shell is open.
PALVEX_API std::int32_t ReadShellFaces(RkXKDeserialization& stream, RkXKBrepDataReader* reader, RkShell& shell,
                                       RkgArray<std::uint8_t>& faceFlags);
// One face record into `face`: the type code, then the face object's read.
// The sense byte keeps the caller's value unless the read sets it. Iso face
// objects end with the read (deletion list); others stay attached to the
// face under key 10001. 1, or 0: status 1 for a code of no face kind, 2 when
// the object cannot be made.
PALVEX_API std::int32_t ReadXKFace(RkXKDeserialization& stream, RkXKBrepDataReader* reader, RkFace& face,
                                   std::uint8_t* sense);

namespace palvex::detail {
// What makes the face object of a type id for the face factory (null: none
// made); CreateXKFace unless replaced. Answers the previous one; null puts
// CreateXKFace back.
using XKFaceCreator = RkXKFace* (*)(std::uint32_t type);
PALVEX_API XKFaceCreator InstallXKFaceCreator(XKFaceCreator creator) noexcept;
}  // namespace palvex::detail
