#pragma once
// What a reader or host has loaded, as the walkers that find entries by file
// name and sort out the entries whose source file changed read it. The
// walkers never change the record.

#include <cstdint>

#include "base/RkString.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

struct PALVEX_API RkProductStructureRecord {
    using DefinitionList = RkgArray<RkgCountedPtr<RkProductDefinition>>;

    RkgCountedPtr<RkProductDefinition> RootProductDefinition;
    DefinitionList ProductDefinitions;
    RkgCountedPtr<RkProductOccurence> RootOccurrence;
    RkProductOccurenceList Occurrences;

    // The first entry whose (effective) information names the file, ignoring
    // case. A null entry or one without information raises
    // RkStrongAssertFailed.
    RkgCountedPtr<RkProductDefinition> FindProductDefinition(const RkString& fileName) const;
    RkgCountedPtr<RkProductOccurence> FindProductOccurence(const RkString& fileName) const;
    // The entries below the root whose file changed, each once, depth first:
    // those some recorded entry finds go to `found` with status 1, or 2 when
    // a son is not internal; the others to `notFound` with status 0. Answers
    // the largest status; 0 without a root.
    std::uint32_t ClassifyModifiedProductDefinitions(DefinitionList& found, DefinitionList& notFound) const;
    std::uint32_t ClassifyModifiedOccurrences(RkProductOccurenceList& found, RkProductOccurenceList& notFound) const;
};
