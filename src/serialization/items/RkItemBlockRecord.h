#pragma once
// The item-block record: each representation item (and each product
// relationship) of a product definition written on its own into a memory
// block, so that a reader can take one item without the others. It hangs on
// the definition or occurrence under kRkItemBlockRecordKey while the base
// block is written in item-block mode, and travels there as a persistent
// base-types entry: the words are the blocks' byte sizes, the bytes the
// blocks one after the other.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkPRCAllBase;
class RkProductDefinition;
class RkProductOccurence;
class RkSerialization;
class RkgAdditionalData;
class RkgObjectWithAdditionalData;

// Replaces any item-block record of the definition by one block per
// representation item and per product relationship, each the entity's
// native record (type id first) at `version`. The blocks are bound to
// `modelFile`, which numbers a relationship's related definition; without
// it a relationship's block names none. 0, or -1 when an item has no native
// record (it is left out) or a block could not be written.
PALVEX_API std::int32_t BuildItemBlockRecord(RkProductDefinition& definition, std::uint32_t version,
                                             RkPRCAllBase* modelFile = nullptr);
// The same for the representation items of the occurrence's effective part
// definition (no block without one).
PALVEX_API std::int32_t BuildItemBlockRecord(RkProductOccurence& occurrence, std::uint32_t version,
                                             RkPRCAllBase* modelFile = nullptr);
// Removes every entry under kRkItemBlockRecordKey. 0.
PALVEX_API std::int32_t RemoveItemBlockRecord(RkgObjectWithAdditionalData& object);

namespace palvex::detail {

// The blocks of a record as written or read back; 0 for an entry of
// another kind or sizes that do not add up to its bytes.
PALVEX_API std::uint32_t ItemBlockCount(const RkgAdditionalData& record);
// A copy of block `index`; false when there is no such block.
PALVEX_API bool ItemBlockAt(const RkgAdditionalData& record, std::uint32_t index, RkgArray<std::uint8_t>& out);

// In item-block mode, the record of the entity built at the stream's
// version for the time of the scope and removed at its end, a throwing write
// included; a record that lost an item marks the output failed. Outside
// item-block mode nothing.
class PALVEX_API ItemBlockRecordScope {
public:
    ItemBlockRecordScope(RkProductDefinition& definition, RkSerialization& stream);
    ItemBlockRecordScope(RkProductOccurence& occurrence, RkSerialization& stream);
    ItemBlockRecordScope(const ItemBlockRecordScope&) = delete;
    ItemBlockRecordScope& operator=(const ItemBlockRecordScope&) = delete;
    ~ItemBlockRecordScope();

private:
    RkgObjectWithAdditionalData* owner = nullptr;
};

}  // namespace palvex::detail
