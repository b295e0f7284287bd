#pragma once
// The session's fill-pattern table: each distinct pattern once, with the PRC
// base records under which file structures stored it.

#include <cstdint>

#include "base/RkUuid.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "visual/styles/RkPattern.h"
#include "visual/styles/RkSharedEntryTable.h"

class PALVEX_API RkPatterns : public palvex::detail::SharedEntryTable<RkPattern> {
public:
    RkPatterns() noexcept = default;
    ~RkPatterns() override;

    // The entry's index by the store scheme: without an id the pattern
    // itself is stored (shared), with one its values-only copy; a null
    // pattern raises RkStrongAssertFailed.
    std::uint32_t FindOrAdd(const RkgCountedPtr<RkPattern>& pattern, const RkUuid* fileStructureId);
    // A Clone of entry `index` dressed in the id's record when its list has
    // one; RkStrongAssertFailed outside the table.
    RkgCountedPtr<RkPattern>& GetPatternCopy(RkgCountedPtr<RkPattern>& out, std::int32_t index,
                                             const RkUuid* fileStructureId) const;
    // Entry `index` itself (shared); RkStrongAssertFailed outside the table.
    void GetPattern(std::int32_t index, RkgCountedPtr<RkPattern>& out) const;
    // The equal entry's index after its list took the pattern's record for
    // the id; -1 when none. A null id raises RkStrongAssertFailed.
    std::int32_t FindAndAddPRCBase(const RkPattern& pattern, const RkUuid* fileStructureId);
    bool IsValidIndex(std::int32_t index) const noexcept {
        return index >= 0 && static_cast<std::uint32_t>(index) < Count();
    }

    // The markup symbol shapes (0 plus, 1 asterisk, 2 cross, 3 disc) as this
    // table took them, so that a session builds each shape once. A slot
    // counts only while its entry is still the one at its index.
    static constexpr std::uint32_t kSymbolShapes = 4;
    struct SymbolPatternSlot {
        RkgCountedPtr<RkPattern> Pattern;
        std::uint32_t Index = 0;
    };
    SymbolPatternSlot& SymbolPattern(std::uint32_t shape) { return symbolPatterns[shape % kSymbolShapes]; }

private:
    SymbolPatternSlot symbolPatterns[kSymbolShapes];
};

namespace palvex::detail {

// The session's patterns; raises RkStrongAssertFailed outside a session.
RkPatterns& SessionPatterns();

}  // namespace palvex::detail
