// The common part every PRC tessellation begins with (171): the calculated
// bit and the points, each f32 widened to a double on write and narrowed
// back on read.

#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkSerialization.h"
#include "serialization/tessellation/PrcTessellationValues.h"
#include "tessellation/prc/RkBaseTessData.h"

namespace {

constexpr std::uint32_t kCommonPartCode = 171;

}  // namespace

std::uint32_t RkBaseTessData::WriteBaseContent(RkSerialization& stream) const {
    stream.WriteBool((flags & kCalculated) != 0 ? 1 : 0);
    stream.WriteUnsignedInteger(coordinates.size);
    for (std::uint32_t i = 0; i < coordinates.size; ++i) {
        stream.WriteDouble(static_cast<double>(coordinates.data[i]));
    }
    return 1;
}

std::uint32_t RkBaseTessData::ReadBaseContent(RkDeserialization& stream) {
    // Lent points belong to their lender: let go of them, never free them.
    if ((borrowed & kBorrowedStorage) != 0) {
        ForgetStorage(coordinates);
        borrowed = static_cast<std::uint8_t>(borrowed & ~kBorrowedStorage);
    }
    std::uint8_t calculated = 0;
    if (stream.ReadBool(calculated) == 0) {
        return palvex::detail::FailTessellationRead(stream);
    }
    if (!palvex::detail::ReadFloatsFromDoubles(stream, coordinates)) {
        return palvex::detail::FailTessellationRead(stream);
    }
    SetCalculated(calculated != 0);
    if (stream.ReadSchemaForType(kCommonPartCode) == 0) {
        return palvex::detail::FailTessellationRead(stream);
    }
    return 1;
}

std::uint32_t RkBaseTessData::WritePRC(RkSerialization& stream) {
    // Only a derived kind has an entity a reader expects here.
    if (GetPRCType() != 0) {
        RkgOutputBuffer* const output = stream.GetOutput();
        if (output != nullptr && output->GetStatus() == 0) {
            output->SetStatus(1);
        }
    }
    return 0;
}

// A derived kind without a reader of its own: its entity is well formed as
// far as anyone knows, so the read says "not read yet", not damage.
std::uint32_t RkBaseTessData::ReadPRC(RkDeserialization& stream) {
    if (GetPRCType() != 0) {
        return stream.FailNotReadYet(GetPRCType());
    }
    return ReadBaseContent(stream);
}

std::uint32_t RkBaseTessData::PrepareWritePRC(RkSerializationWriteContext& /*context*/) { return 1; }

