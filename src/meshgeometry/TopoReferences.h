#pragma once
// References to every face, edge or coedge of B-rep data, each registered in
// a map under its CAD persistent identifier, so that plug-in modules address
// topology by identifier. B-rep data without faces takes its face references
// from its model's tessellation records.

#include <cstdint>

#include "base/RkReferenceOnTopoItem.h"
#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkAnySolidFaceTessData;
class RkAnyTessData;
class RkBaseTessData;
class RkBrepData;
class RkBrepModel;
class RkFaceTessData;
class RkPartDefinition;
class RkProductOccurence;
class RkStep;
class RkTopoItem;

using RkTopoReferenceList = RkgArray<RkgCountedPtr<RkReferenceOnTopoItem>>;

// Empties the map and the references, then collects for the kind (1000009
// faces, 1000006 edges, 1000007 coedges). With an entity: B-rep data alone
// (an identifier already in the map adds nothing; an unsupported kind -1), or
// each B-rep model of a representation item (likewise, statuses not passed
// on), or nothing for another class. Without one: every B-rep model of every
// representation item of the part definition, a repeated identifier adding a
// reference that the map then names. A null part definition or a null item
// raises RkStrongAssertFailed. Map values are the references, not counted.
PALVEX_API std::int32_t CollectTopoReferencesOfPart(const RkgCountedPtr<RkPartDefinition>& part, std::uint32_t kind,
                                                    RkStep* entity, RkTopoReferenceList& references,
                                                    RkMapPtrToPtr& map);
// The same over the occurrence's effective part definition; none collects
// nothing (0).
PALVEX_API std::int32_t CollectTopoReferencesOfOccurrence(RkProductOccurence& occurrence, std::uint32_t kind,
                                                          RkStep* entity, RkTopoReferenceList& references,
                                                          RkMapPtrToPtr& map);

namespace palvex::detail {

// One B-rep data: 0, or -1 for a kind other than faces, edges and coedges.
// Faces come from the data; without faces from the model's own-format face
// records, else from its PRC tessellation's. Without a model (null) the
// faces alone are walked.
std::int32_t CollectTopoReferences(std::uint32_t kind, RkBrepModel* model, RkBrepData& data, bool deduplicate,
                                   RkTopoReferenceList& references, RkMapPtrToPtr& map);
// A reference to the item (or face record) with the path; 0, also when left
// out as a duplicate; -1 without identifier.
std::int32_t AddTopoItemReference(RkBrepData& data, RkTopoItem& item, std::uint32_t kind,
                                  const RkgArray<std::uint32_t>& path, bool deduplicate,
                                  RkTopoReferenceList& references, RkMapPtrToPtr& map);
std::int32_t AddTessFaceReference(RkBrepData& data, RkAnyTessData& tessellation, const RkAnySolidFaceTessData& record,
                                  std::uint32_t index, bool deduplicate, RkTopoReferenceList& references,
                                  RkMapPtrToPtr& map);
std::int32_t AddFaceTessDataReference(RkBrepData& data, RkBaseTessData& tessellation, const RkFaceTessData& record,
                                      std::uint32_t index, bool deduplicate, RkTopoReferenceList& references,
                                      RkMapPtrToPtr& map);

}  // namespace palvex::detail
