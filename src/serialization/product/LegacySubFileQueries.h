#pragma once
// What the legacy sub-file table of a write's file information says of an
// entity: whether it is the table's main object, and whether an entry other
// than the main object stores it (a product definition whose content is
// written in another file).

#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"

class RkPRCAllBase;
class RkSerializationFileInfo;

// True when the information has a legacy sub-file table whose main object
// is `object`.
PALVEX_API bool IsLegacyMainObject(const RkSerializationFileInfo& info, const RkPRCAllBase* object);
// True when the information's table has an entry holding `definition` and it
// is not the main object; the entry's name then goes to `name` when given.
// False without table or for an object nothing holds (a counted pointer to
// it would delete it).
PALVEX_API bool IsExternalProductDefinition(const RkSerializationFileInfo& info, const RkPRCAllBase* definition,
                                            RkString* name);
