#pragma once
// A fill pattern of the session's pattern table: dotting, hatching, solid
// colour or material, or a repeated vector picture.
// Members on other floors (see docs/layout.md): serialization/graphics.

#include <cstdint>

#include "base/RkPRCBase.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class RkPRCBaseWithFileStructure;
struct RkUuid;

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

class PALVEX_API RkPattern : public RkPRCBase {
public:
    static constexpr std::uint32_t kNoPattern = 0xFFFFFFFF;

    RkPattern() noexcept = default;
    // The PRC base part and the next pattern index.
    RkPattern(const RkPattern& other) = default;
    RkPattern& operator=(const RkPattern& other) = default;
    ~RkPattern() override;

    // Its own id, 1000044, 1000040.
    RKG_KIND(RkPRCBase);

    // Each kind writes its type code and content; the base writes nothing.
    void WritePRC(RkSerialization& stream) override;
    // The PRC base's schema and registration.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // The part all kinds share, after the type code: base content, the next
    // pattern index (file numbering, 0xFFFFFFFF for none) and the schema data
    // of the shared part. 1, or 0 after a trace.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;

    // Same kind and pattern values; neither the PRC base part nor the next
    // pattern index is compared.
    virtual bool IsSame(const RkPattern& other) const = 0;
    // With `copy`, a new pattern of the same kind with the pattern values and
    // the next pattern index but no PRC base part; `record` takes this PRC
    // base part under the id. 0; the base answers 0xFFFFFFFF and does nothing.
    virtual std::uint32_t SplitPRCBase(const RkUuid* fileStructureId, RkPattern** copy,
                                       RkPRCBaseWithFileStructure& record) const;
    // The colour-table indices the pattern uses, none left out as
    // 0xFFFFFFFF; the array is emptied first.
    virtual std::uint32_t GetColorIndices(RkgArray<std::uint32_t>& indices) const;
    // The colour index at position k of `oldIndices` becomes entry k of
    // `newIndices`. The base changes nothing and answers 0.
    virtual std::uint32_t UpdateColorIndices(const RkgArray<std::uint32_t>& oldIndices,
                                             const RkgArray<std::uint32_t>& newIndices);
    // A full copy, PRC base part and next pattern index included; count 0.
    virtual RkPattern* Clone() const = 0;

    std::uint32_t GetNextPatternIndex() const noexcept { return nextPatternIndex; }
    std::uint32_t SetNextPatternIndex(std::uint32_t index) noexcept {
        nextPatternIndex = index;
        return 0;
    }
    // A next pattern of the session's table is registered in the context
    // too, so that a whole chain enters the file structure.
    void PrepareNextPattern(RkSerializationWriteContext& context) const;

protected:
    // The values-only copy of SplitPRCBase: the next pattern index goes with
    // the pattern data, the PRC base part stays behind.
    std::uint32_t SplitInto(RkPattern* bare, const RkUuid* fileStructureId, RkPattern** copy,
                            RkPRCBaseWithFileStructure& record) const;

private:
    std::uint32_t nextPatternIndex = kNoPattern;
};

namespace palvex::detail {

template <class Entry>
struct SharedEntryData;

template <>
struct SharedEntryData<RkPattern> {
    static bool Same(const RkPattern& value, const RkPattern& entry) { return value.IsSame(entry); }
};

// Position of the first `value` in `oldIndices`, then `value` replaced by the
// entry there of `newIndices` (RkStrongAssertFailed past its end): 0; 20 and
// no change when `oldIndices` does not hold it.
std::uint32_t ReplaceColorIndex(std::uint32_t& value, const RkgArray<std::uint32_t>& oldIndices,
                                const RkgArray<std::uint32_t>& newIndices);

}  // namespace palvex::detail
