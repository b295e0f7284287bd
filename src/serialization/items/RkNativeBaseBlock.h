#pragma once
// The native base block of an entity written as the class a record is read
// as. A record laid down under another class's type id (a pure CSG solid
// under the CSG solid's) must carry that class's base block: from 6300 a
// referencable class reads its PRC base content there, any other the record
// and additional data. RkStep's own members take the entity's PRC type.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;
class RkStep;

namespace palvex::detail {

// What RkStep::PrepareSerialize does for an entity of PRC type
// `recordPrcType`.
PALVEX_API void PrepareStepDataAs(RkStep& entity, RkSerializationWriteContext& context, std::uint32_t recordPrcType);
// What RkStep::SerializeStepData writes for an entity of PRC type
// `recordPrcType`. Always 1.
PALVEX_API std::uint32_t SerializeStepDataAs(RkStep& entity, RkSerialization& stream, std::uint32_t recordPrcType);
// What RkStep::Deserialize reads for an entity of PRC type `recordPrcType`:
// 1, or 0 with the input status set.
PALVEX_API std::uint32_t DeserializeStepDataAs(RkStep& entity, RkDeserialization& stream, std::uint32_t recordPrcType);

}  // namespace palvex::detail
