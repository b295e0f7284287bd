#pragma once
// The session's line-style table.
// Members on other floors (see docs/layout.md): serialization/graphics.

#include <cstddef>
#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkPRCBaseDataList.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "base/RkUuid.h"
#include "visual/styles/RkCategory1LineStyle.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

// Each distinct style once, with one PRC base data list per style. Style
// indices are 16-bit: at most 65535 styles, 0xFFFF meaning no style. The write
// and read slots join with the serializers.
class PALVEX_API RkCategory1LineStyles : public RkMemoryManageableObject {
public:
    static constexpr std::uint16_t kNoStyle = 0xFFFF;
    static constexpr std::uint32_t kMaxStyles = 65535;

    RkCategory1LineStyles() noexcept = default;
    RkCategory1LineStyles(const RkCategory1LineStyles&) = delete;
    RkCategory1LineStyles& operator=(const RkCategory1LineStyles&) = delete;
    ~RkCategory1LineStyles() override;

    // The index of the first entry with the style's data, appended when none;
    // with an id, the style's PRC base part is kept in the entry's list under
    // it. A full table with no equal entry answers 0xFFFF and adds nothing.
    std::uint16_t FindOrAdd(const RkCategory1LineStyle& style, const RkUuid* fileStructureId);
    // The same where the caller holds PRC base data: the style takes the
    // record's PRC base part and the record's UUID is the id; null gives no id.
    std::uint16_t FindOrAdd(const RkCategory1LineStyle& style, const RkPRCBaseWithFileStructure* baseData);
    std::uint16_t FindOrAdd(const RkCategory1LineStyle& style, std::nullptr_t) {
        return FindOrAdd(style, static_cast<const RkUuid*>(nullptr));
    }

    // A copy of entry `index`, dressed in the record the id has in the entry's
    // list, else in the entry's own PRC base part. An index outside the table
    // raises RkStrongAssertFailed; `out` is then unchanged.
    void GetLineStyleCopy(RkCategory1LineStyle& out, std::int32_t index, const RkUuid* fileStructureId) const;
    // Index of the first entry with the style's data after adding the style's
    // record for the id to its list; -1 when none. A null id raises
    // RkStrongAssertFailed.
    std::int32_t FindAndAddPRCBase(const RkCategory1LineStyle& style, const RkUuid* fileStructureId);

    // Both arrays emptied and their storage freed.
    void Clear() noexcept;

    // Native form: count, then each style's native form.
    virtual void Serialize(RkSerialization& stream) const;
    // The table takes exactly the count read; 1, or 0 with the stream marked
    // damaged (the styles read so far stay).
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    virtual void PrepareSerialize(RkSerializationWriteContext& context);
    // PRC form: count, then each style's 701 entity.
    virtual void WritePRC(RkSerialization& stream) const;
    // Appends each 701 entry read; entities of other codes are passed over.
    virtual std::uint32_t ReadPRC(RkDeserialization& stream);
    virtual std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context);
    // No PRC type of its own: 0.
    std::uint32_t GetPRCType() const noexcept override { return 0; }

    const RkgArray<RkCategory1LineStyle>& Styles() const noexcept { return styles; }
    const RkgArray<RkPRCBaseDataList>& BaseDataLists() const noexcept { return baseDataLists; }
    std::uint32_t Count() const noexcept { return styles.size; }
    // Entry `index` to change in place, for a file structure's own table whose
    // indices are rewritten once it is complete; RkStrongAssertFailed outside
    // the table.
    RkCategory1LineStyle& StyleAt(std::uint32_t index) { return styles[static_cast<std::int32_t>(index)]; }

private:
    RkgArray<RkCategory1LineStyle> styles;
    RkgArray<RkPRCBaseDataList> baseDataLists;
};

namespace palvex::detail {

// The session's line styles; null outside a session.
const RkCategory1LineStyles* SessionLineStyles() noexcept;
// The same table for additions; null outside a session.
RkCategory1LineStyles* SessionLineStylesForUpdate() noexcept;

}  // namespace palvex::detail
