// The PRC form of the wire tessellation (175): the common part, the wire
// runs, and the colours in the vertex colour block with the per-segment bit.

#include <limits>

#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "streaming/TessellationStreaming.h"
#include "serialization/tessellation/VertexColorStreaming.h"
#include "tessellation/prc/Rk3DWireTessData.h"

namespace {

// Sets the corrupted status only while the output still reports 0, so an error recorded earlier is
// kept. The result is 0, which lets a caller fail and return in one statement.
std::uint32_t FailWrite(RkSerialization& stream) {
    if (RkgOutputBuffer* output = stream.GetOutput(); output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(kRkgOutputCorrupted);
    }
    return 0;
}

}  // namespace

std::uint32_t Rk3DWireTessData::WritePRC(RkSerialization& stream) {
    // The type code goes out here and not in WriteContent, while ReadPRC starts at the base
    // content. Whoever calls ReadPRC must therefore have consumed the code already.
    stream.WriteUnsignedInteger(kPrcTess3DWire, "PRC_TYPE_TESS_3D_Wire");
    return WriteContent(stream);
}

std::uint32_t Rk3DWireTessData::PrepareWritePRC(RkSerializationWriteContext& context) {
    return RkBaseTessData::PrepareWritePRC(context);
}

std::uint32_t Rk3DWireTessData::WriteContent(RkSerialization& stream) const {
    // Byte 0 of wireColors holds the flags and the colours follow it. An empty array counts as
    // flags 0, which means three bytes a colour and no colours at all.
    const std::uint8_t colourFlags = wireColors.size != 0 ? wireColors.data[0] : 0;
    const std::uint32_t c = (colourFlags & WireColorRgba) != 0 ? 4 : 3;
    const bool perSegment = (colourFlags & WireColorPerSegment) != 0;
    const bool hasColours = palvex::detail::CountWholeColors(wireColors.size, c) != 0;
    // The reader sizes the block from the runs: colours of another count
    // would put every later field out of step.
    if (hasColours && wireColors.size != 1 + std::uint64_t{ComputeColorCount(perSegment)} * c) {
        return FailWrite(stream);
    }
    for (std::uint32_t i = 0; i < wireIndices.size; ++i) {
        // WriteInteger takes a signed value, so an index above 2147483647 would turn negative in
        // the cast below.
        if (wireIndices.data[i] > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
            return FailWrite(stream);
        }
    }
    WriteBaseContent(stream);
    stream.WriteUnsignedInteger(wireIndices.size);
    // The published coding is Integer; for these non-negative values an
    // UnsignedInteger decoder reads the same number.
    for (std::uint32_t i = 0; i < wireIndices.size; ++i) {
        stream.WriteInteger(static_cast<std::int32_t>(wireIndices.data[i]));
    }
    stream.WriteBool(hasColours ? 1 : 0);
    if (hasColours) {
        stream.WriteBool(c == 4 ? 1 : 0);
        stream.WriteBool(perSegment ? 1 : 0);
        stream.WriteBool(0);  // optimised: never written
        ::WriteVertexColors(stream, c, wireColors);
    }
    return 1;
}

std::uint32_t Rk3DWireTessData::ReadPRC(RkDeserialization& stream) {
    using palvex::detail::FailTessellationRead;
    // ReadBaseContent has already failed the stream when it returns 0, so only the trace is added
    // here.
    if (ReadBaseContent(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return FailTessellationRead(stream);
    }
    // The runs gather in a local array, so a read that stops halfway leaves wireIndices as it was.
    RkgArray<std::uint32_t> runs;
    for (std::uint32_t i = 0; i < count; ++i) {
        // UnsignedInteger reads both the Integer form and the unsigned one
        // other writers use as the same value.
        std::uint32_t value = 0;
        if (stream.ReadUnsignedInteger(value) == 0) {
            return FailTessellationRead(stream);
        }
        if (runs.size == runs.capacity && !palvex::detail::GuardAllocation(stream, [&] {
                runs.Reserve(palvex::detail::NextListCapacity(runs.capacity, count, sizeof(value)));
                return true;
            })) {
            return 0;
        }
        runs.Append(value);
    }
    // The runs must be in place before the colours are read, because ComputeColorCount works from
    // the member and not from the local list.
    palvex::detail::TakeArray(wireIndices, runs);
    // Colours from an earlier read are dropped here, so a stream without colours leaves none
    // behind.
    wireColors.SetCapacity(0);
    std::uint8_t hasColours = 0;
    if (stream.ReadBool(hasColours) == 0) {
        return FailTessellationRead(stream);
    }
    if (hasColours != 0) {
        std::uint8_t rgba = 0;
        std::uint8_t perSegment = 0;
        std::uint8_t optimised = 0;
        // The three bits come in the order WriteContent puts them. A set third bit is refused,
        // since only the plain form is read here.
        if (stream.ReadBool(rgba) == 0 || stream.ReadBool(perSegment) == 0 || stream.ReadBool(optimised) == 0 ||
            optimised != 0) {
            return FailTessellationRead(stream);
        }
        const std::uint32_t c = rgba != 0 ? 4 : 3;
        // Rebuilds the flag byte that WriteContent later takes from wireColors.data[0].
        const auto flag = static_cast<std::uint8_t>((rgba != 0 ? WireColorRgba : 0) |
                                                    (perSegment != 0 ? WireColorPerSegment : 0));
        // The array has to be sized first, because ReadVertexColors fills storage that already
        // exists.
        if (!palvex::detail::SizeVertexColors(stream, flag, ComputeColorCount(perSegment != 0), c, wireColors) ||
            ::ReadVertexColors(stream, c, wireColors) == 0) {
            return FailTessellationRead(stream);
        }
    }
    if (stream.ReadSchemaForType(kPrcTess3DWire) == 0) {
        return PALVEX_TRACE_READ();
    }
    Validate();
    return 1;
}
