#pragma once
// The orders in which the native model-file writer lays out a product
// structure, so that every record refers only to records written before it:
// product definitions after the definitions they use, occurrence records
// after those of their prototypes, sons and imported occurrences.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkModelFile;
class RkProductDefinition;
struct RkNativeProductTreeTables;

using RkProductDefinitionList = RkgArray<RkgCountedPtr<RkProductDefinition>>;

// Positions of `definitions` with the sons and imported definitions of each
// before it, else in list order (depth first). A son outside the list must
// carry product flag 2 (its content lives elsewhere). With `scales`, the
// largest product of placement scales by which each definition is placed
// (1.0 for one placed without scaling). 0, or -1 when some definition could
// not be placed (a son outside the list without the flag, a cycle): `order`
// then holds those that could, and no scale is computed. No mark is left.
PALVEX_API std::int32_t ComputeProductDefinitionOrder(const RkProductDefinitionList& definitions,
                                                      RkgArray<std::uint32_t>& order, RkgArray<double>* scales);
PALVEX_API std::int32_t ComputeProductDefinitionOrderWithoutScales(const RkProductDefinitionList& definitions,
                                                                   RkgArray<std::uint32_t>& order);
// The model's own definitions, without scales.
PALVEX_API std::int32_t ComputeModelProductDefinitionOrder(RkModelFile& model, RkgArray<std::uint32_t>& order);

// Replaces the tree's records by one per occurrence of the model, in
// post-order from the roots (roots without prototype first): the first record
// meeting a part definition carries it, later ones name that record; roots
// are flagged. With the tree's HasScales, each record's largest accumulated
// location scale goes to Scales. 0; -1 with no record and no mark when an
// occurrence is met again within its own visit (a cycle through prototypes,
// sons or imported occurrences). `flag` has no effect.
PALVEX_API std::int32_t BuildNativeTreeRecords(RkNativeProductTreeTables& tree, RkModelFile& model, bool flag);
