#pragma once
// The attributes block of an entity's PRC base content: its modeller
// attributes as PRC attribute records, or, in item-block mode, its
// additional-data entries one by one in their native form.

#include <cstdint>
#include <memory>

#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "base/attributes/RkModellerAttribute.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgObjectWithAdditionalData.h"

class RkDeserialization;
class RkSerialization;

// The PRC type code of an attribute record.
constexpr std::uint32_t kPrcAttributeType = 201;

// Null writes the empty block.
PALVEX_API void WriteAttributeList(const RkgAdditionalDataList* list, RkSerialization& stream);
// `out` is null after an empty block; 1, or 0 on a failed read.
PALVEX_API int ReadAttributeList(std::unique_ptr<RkgAdditionalDataList>& out, RkDeserialization& stream);
// Appends to `target` what a write of the list carries: every persistent
// entry with `saveAll`, else only the library's reserved attributes. 1.
PALVEX_API std::uint32_t CollectPrcAttributes(const RkgAdditionalDataList& list, bool saveAll,
                                              RkArrayOfModellerAttributes& target);

PALVEX_API std::uint32_t WriteAttributeArray(const RkArrayOfModellerAttributes& array, RkSerialization& stream);
// Reads `count` records into the array; records of another type are read
// past. 1, or 0.
PALVEX_API int ReadAttributeArray(RkArrayOfModellerAttributes& array, RkDeserialization& stream,
                                  std::uint32_t count);
PALVEX_API std::uint32_t WritePrcAttribute(const RkModellerAttribute& attribute, RkSerialization& stream);
PALVEX_API int ReadPrcAttribute(RkModellerAttribute& attribute, RkDeserialization& stream);
PALVEX_API std::uint32_t WriteAttributeTitle(const RkAttributeEntry& entry, RkSerialization& stream);
PALVEX_API int ReadAttributeTitle(RkAttributeEntry& entry, RkDeserialization& stream);
PALVEX_API std::uint32_t WriteSingleAttribute(const RkSingleModellerAttribute& attribute, RkSerialization& stream);
// A value of the published two-part kind is read and kept without value,
// since the model has no place for it; an unknown kind fails.
PALVEX_API int ReadSingleAttribute(RkSingleModellerAttribute& attribute, RkDeserialization& stream);
