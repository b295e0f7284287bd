#pragma once
// The steps of RkModelFile::BuildAssemblyTree, which turns the product
// definitions of an older native file into file structures, occurrences with
// prototypes and instances, and part definitions.

#include <cstdint>

#include "base/util/RkMapPtrToPtr.h"
#include "model/RkAnnotationEntity.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkProductRelationship.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "visual/RkCascadedAttributes.h"

class RkFilter;
class RkGraphicParameters;
class RkModelFile;

namespace palvex::detail {

// What one definition has become so far in a build.
struct DefinitionPair {
    RkgCountedPtr<RkPartDefinition> partDefinition;
    RkgCountedPtr<RkProductOccurence> prototype;
};

// Definition to pair record for the length of one build; destroying the map
// releases every pair.
class DefinitionPairMap {
public:
    DefinitionPairMap() : map(kGrowth) {}
    DefinitionPairMap(const DefinitionPairMap&) = delete;
    DefinitionPairMap& operator=(const DefinitionPairMap&) = delete;
    ~DefinitionPairMap() {
        RkgArray<std::uintptr_t> pairs;
        map.GetValues(pairs);
        for (std::uint32_t i = 0; i < pairs.size; ++i) {
            delete reinterpret_cast<DefinitionPair*>(pairs.data[i]);
        }
    }

    // Null while the definition is not mapped.
    DefinitionPair* Find(const RkProductDefinition* definition) const {
        return reinterpret_cast<DefinitionPair*>(map.GetValue(reinterpret_cast<std::uintptr_t>(definition)));
    }
    // A new empty pair for a definition not mapped yet.
    DefinitionPair& Add(const RkProductDefinition* definition) {
        auto* const pair = new DefinitionPair;
        map[reinterpret_cast<std::uintptr_t>(definition)] = reinterpret_cast<std::uintptr_t>(pair);
        return *pair;
    }

private:
    static constexpr std::intptr_t kGrowth = 10;

    RkMapPtrToPtr map;
};

}  // namespace palvex::detail

// Builds the occurrence's subtree from the definition: one son occurrence per
// son relationship (the imported ones are built but not made sons), their
// prototypes or instances, the definition's part, annotations, views and
// filters, and the markup links that `pendingLinks` and the definition's
// markups carry. A definition cycle, or a tree deeper than the walk bound,
// raises RkStrongAssertFailed.
PALVEX_API void BuildOccurenceSubtree(const RkGraphicParameters& parameters, RkProductDefinition& definition,
                                      const RkCascadedAttributes& attributes, const RkCascadedAttributes::LinkList& pendingLinks,
                                      RkProductOccurence& occurrence, palvex::detail::DefinitionPair& pair,
                                      palvex::detail::DefinitionPairMap& map, RkModelFile& model,
                                      std::uint32_t depth = 0);

// The part goes to the last occurrence of the prototype chain, which takes
// over the part's base data and attributes when it has none of its own.
PALVEX_API void AttachPartDefinition(RkProductOccurence& occurrence, const RkgCountedPtr<RkPartDefinition>& part);

// Imported solids whose relationship leads to a mapped definition point at
// that definition's prototype and forget the relationship.
PALVEX_API void LinkImportedSolids(const RkProductDefinition& definition,
                                   const palvex::detail::DefinitionPairMap& map);

// The occurrence's entity filter: the relationship filter's entities, each
// relationship among them replaced by the occurrence's first effective son
// with the same CAD persistent identifier (none matching: left out).
PALVEX_API void BuildOccurenceFilter(const RkFilter& filter, RkProductOccurence& occurrence);

// Every markup of the entities gets one linked item per old-style link, made
// for that link's target, and its leaders point at the new items. Markups
// without old-style links keep their linked items.
PALVEX_API void ConvertMarkupLinks(const RkAnnotationEntityList& entities);

// The definition's own son relationships, then those its imported solids
// record; answers the number of own ones.
PALVEX_API std::uint32_t CollectSonRelationships(const RkProductDefinition& definition,
                                                 RkProductDefinition::SonList& relationships);
