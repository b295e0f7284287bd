// The PRC form of the texture transformation: three flags, then the matrix
// in its behaviour-byte form.

#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "serialization/graphics/GraphicsValueReads.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "serialization/graphics/RkTransformationMatrixCoding.h"
#include "visual/materials/RkTextureTransformation.h"

namespace {

using palvex::detail::ReadFlag;

constexpr std::uint32_t kTextureTransformationCode = 713;

}  // namespace

void RkTextureTransformation::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kTextureTransformationCode);
    stream.WriteBool(flipS);
    stream.WriteBool(flipT);
    stream.WriteBool(is2D);
    // A matrix without a form would leave a record no reader can follow: the
    // write fails visibly instead.
    if (WriteTransformationMatrix(matrix, stream, is2D != 0) == 0 && stream.GetOutput() != nullptr) {
        stream.GetOutput()->SetStatus(1);
    }
}

std::uint32_t RkTextureTransformation::PrepareWritePRC(RkSerializationWriteContext& /*context*/) { return 1; }

std::uint32_t RkTextureTransformation::ReadPRC(RkDeserialization& stream) {
    if (!ReadFlag(stream, flipS) || !ReadFlag(stream, flipT) || !ReadFlag(stream, is2D)) {
        stream.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    RkMatrix read;
    if (ReadTransformationMatrix(read, stream, is2D != 0, flipS != 0, flipT != 0) == 0) {
        stream.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    matrix = read;
    if (stream.ReadSchemaForType(kTextureTransformationCode) == 0) {
        stream.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    return 1;
}
