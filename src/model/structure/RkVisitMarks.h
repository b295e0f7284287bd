#pragma once
// The marks a walk over shared product structures leaves on what it has
// visited: a base-types record under key 10150 holding one value. Other
// entries under that key (such as the PRC write context's pointer attribute)
// are no marks and stay untouched.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgObjectWithAdditionalData.h"

// Marks the object with the value unless it carries a mark already. True
// when a mark was set.
PALVEX_API bool SetVisitMark(RkgObjectWithAdditionalData* object, std::uint32_t value);
// Whether the object carries a mark; `value` (when given) receives it when
// the mark holds exactly one value.
PALVEX_API bool GetVisitMark(const RkgObjectWithAdditionalData* object, std::uint32_t* value);
// Removes the object's mark, and only that.
PALVEX_API void ClearVisitMark(RkgObjectWithAdditionalData* object);

// A product definition's position in a list being ordered, kept in its
// visit mark: Set replaces the mark's value (or adds a mark), Get answers
// false unless the mark holds exactly one value, Clear removes the mark.
PALVEX_API void SetProductDefinitionIndex(RkgObjectWithAdditionalData& definition, std::uint32_t index);
PALVEX_API bool GetProductDefinitionIndex(const RkgObjectWithAdditionalData& definition, std::uint32_t& index);
PALVEX_API void ClearProductDefinitionIndex(RkgObjectWithAdditionalData& definition);

namespace palvex::detail {

// Remembers every mark it sets and removes them all when it goes, however
// the walk ends. Marks found already in place count as visited and stay.
class VisitMarkScope {
public:
    VisitMarkScope() = default;
    VisitMarkScope(const VisitMarkScope&) = delete;
    VisitMarkScope& operator=(const VisitMarkScope&) = delete;
    ~VisitMarkScope();

    // False when the object was marked already.
    bool Mark(RkgObjectWithAdditionalData* object, std::uint32_t value);

private:
    RkgArray<RkgObjectWithAdditionalData*> marked;
};

}  // namespace palvex::detail
