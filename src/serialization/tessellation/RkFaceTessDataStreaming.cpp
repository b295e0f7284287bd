// The PRC face record of a 3D tessellation (174): line attributes by the
// file structure's own indices, the runs of the shared index arrays, the
// vertex colours and the behaviour.

#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkGraphicsIndex.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/tessellation/PrcTessellationValues.h"
#include "tessellation/prc/RkFaceTessData.h"

namespace {

using palvex::detail::FailTessellationRead;

constexpr std::uint32_t kFaceCode = 174;
constexpr char kFaceName[] = "PRC_TYPE_TESS_Face";

// An UnsignedInteger the record keeps in 16 bits: a wider value is damage,
// never cut to another one.
bool ReadNarrow(RkDeserialization& stream, std::uint16_t& out) {
    std::uint32_t value = 0;
    if (stream.ReadUnsignedInteger(value) != 1) {
        return false;
    }
    // The test comes before the cast: 65535 is stored, while 65536, which the cast would turn into
    // 0, marks the stream as damaged and leaves out untouched.
    if (value > 0xFFFFu) {
        stream.Fail(kRkgInputDamaged);
        return false;
    }
    out = static_cast<std::uint16_t>(value);
    return true;
}

// A checked count, then each UnsignedInteger stored as T (the record keeps
// 16-bit wire sizes, as the format's values are); a wider value is damage.
template <class T>
bool ReadNarrowList(RkDeserialization& stream, RkgArray<T>& out) {
    RkgArray<std::uint32_t> wide;
    if (!palvex::detail::ReadUnsignedList(stream, wide)) {
        return false;
    }
    for (std::uint32_t i = 0; i < wide.size; ++i) {
        // For a 16-bit T the ~ works on an int, so the cast back to T is needed to get 65535, the
        // largest value T holds. The whole list is checked before anything is narrowed.
        if (wide.data[i] > static_cast<std::uint32_t>(static_cast<T>(~T{0}))) {
            stream.Fail(kRkgInputDamaged);
            return false;
        }
    }
    // Built aside, so that out is replaced only once the narrow list is complete.
    RkgArray<T> narrow;
    const bool made = palvex::detail::GuardAllocation(stream, [&] {
        narrow.Reserve(wide.size);
        for (std::uint32_t i = 0; i < wide.size; ++i) {
            narrow.Append(static_cast<T>(wide.data[i]));
        }
        return true;
    });
    if (made) {
        palvex::detail::TakeArray(out, narrow);
    }
    return made;
}

// The number of colours the array carries for c components, when it holds
// one per triangulated vertex; 0 otherwise.
std::uint32_t WritableColorComponents(const RkFaceTessData& face) {
    std::uint8_t rgba = 0;
    if (!face.GetVertexColorMode(rgba)) {
        return 0;
    }
    const std::uint32_t c = rgba != 0 ? 4 : 3;
    // One leading mode byte, then c bytes per vertex: 6 vertices with four components need 6 * 4 +
    // 1 = 25 bytes. The product is formed in 64 bits so that a large vertex count cannot wrap
    // round to a size that happens to match. A face without triangulated vertices gives 1, which
    // the next line turns into "no colours".
    const std::uint64_t expected = std::uint64_t{face.GetNumberOfTriangulatedVertices()} * c + 1;
    return expected > 1 && face.vertexColors.size == expected ? c : 0;
}

}  // namespace

// Puts the type code in front of the content. ReadPRC starts at the line attribute count, so its
// caller has to have consumed the code already.
std::uint32_t RkFaceTessData::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kFaceCode, kFaceName);
    return WriteContent(stream);
}

// The order of the fields and the two conditional blocks are mirrored in ReadPRC; a change to one
// side has to be made on the other as well.
std::uint32_t RkFaceTessData::WriteContent(RkSerialization& stream) const {
    stream.WriteUnsignedInteger(lineAttributes.size);
    for (std::uint32_t i = 0; i < lineAttributes.size; ++i) {
        WriteGraphicsIndex(stream, lineAttributes.data[i]);
    }
    stream.WriteUnsignedInteger(startWire);
    stream.WriteUnsignedInteger(wireSizes.size);
    for (std::uint32_t i = 0; i < wireSizes.size; ++i) {
        stream.WriteUnsignedInteger(wireSizes.data[i]);
    }
    stream.WriteUnsignedInteger(usedEntities);
    stream.WriteUnsignedInteger(startTriangulated);
    stream.WriteUnsignedInteger(triangulatedSizes.size);
    RkProgressCounter& progress = stream.Progress();
    // Tested once ahead of the loop: without an observer no steps are counted. With one, a size of
    // 12 advances the progress by 12 steps, not by one per entry.
    const bool counting = progress.observer != nullptr;
    for (std::uint32_t i = 0; i < triangulatedSizes.size; ++i) {
        const std::uint32_t size = triangulatedSizes.data[i];
        stream.WriteUnsignedInteger(size);
        if (counting) {
            for (std::uint32_t step = 0; step < size; ++step) {
                AdvanceProgress(progress, progress.phase);
            }
        }
    }
    stream.WriteUnsignedInteger(textureIndexCount);
    // Decided once, because both the flag and the block depend on it. An array whose length does
    // not match the vertices gives 0 and is written as a face without colours, so a reader never
    // meets a block of the wrong length.
    const std::uint32_t components = WritableColorComponents(*this);
    stream.WriteBool(components != 0 ? 1 : 0);
    if (components != 0) {
        stream.WriteBool(components == 4 ? 1 : 0);
        // The optimised form is not written: no reader is known to take it.
        stream.WriteBool(0);
        WriteVertexColors(stream, components, vertexColors);
    }
    // The behaviour has no flag of its own: the line attribute count written first tells the
    // reader whether it follows.
    if (lineAttributes.size != 0) {
        stream.WriteUnsignedInteger(behaviour);
    }
    return 1;
}

// Hands the context the same line attributes that WriteContent writes as graphics indices.
std::uint32_t RkFaceTessData::PrepareWritePRC(RkSerializationWriteContext& context) {
    for (std::uint32_t i = 0; i < lineAttributes.size; ++i) {
        context.PrepareWriteLineStyle(lineAttributes.data[i]);
    }
    return 1;
}

// Members are stored as their fields arrive, so a read that fails part way can leave the face with
// a mixture of new and former values.
std::uint32_t RkFaceTessData::ReadPRC(RkDeserialization& stream) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return FailTessellationRead(stream);
    }
    RkgArray<std::uint16_t> styles;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint16_t style = 0xFFFF;
        if (ReadGraphicsIndex(stream, &style) == 0) {
            palvex::detail::ListElementFailed(stream);
            return FailTessellationRead(stream);
        }
        // Room is made inside the guard whenever the list is full, so the Append below does not
        // have to allocate outside it.
        if (styles.size == styles.capacity &&
            !palvex::detail::GuardAllocation(stream, [&] {
                styles.Reserve(palvex::detail::NextListCapacity(styles.capacity, count, sizeof(std::uint16_t)));
                return true;
            })) {
            return FailTessellationRead(stream);
        }
        styles.Append(style);
    }
    palvex::detail::TakeArray(lineAttributes, styles);
    // The short-circuit chain keeps the fields in wire order and stops at the first failure. These
    // members have to be set before the colours are read, because the colour block carries no
    // count and is sized from the face's own triangulated vertices.
    if (stream.ReadUnsignedInteger(startWire) != 1 || !ReadNarrowList(stream, wireSizes) ||
        !ReadNarrow(stream, usedEntities) || stream.ReadUnsignedInteger(startTriangulated) != 1 ||
        !palvex::detail::ReadUnsignedList(stream, triangulatedSizes) || !ReadNarrow(stream, textureIndexCount)) {
        return FailTessellationRead(stream);
    }
    std::uint8_t hasColors = 0;
    if (stream.ReadBool(hasColors) != 1) {
        return FailTessellationRead(stream);
    }
    // Colours left from an earlier read must not survive when the record has none.
    vertexColors.Clear();
    if (hasColors != 0) {
        std::uint8_t rgba = 0;
        std::uint8_t optimised = 0;
        if (stream.ReadBool(rgba) != 1 || stream.ReadBool(optimised) != 1 || optimised != 0) {
            return FailTessellationRead(stream);
        }
        const std::uint32_t c = rgba != 0 ? 4 : 3;
        const std::uint64_t vertices = GetNumberOfTriangulatedVertices();
        // The first colour takes 8c bits and each further one a bit at
        // least: a block for no vertex, or one the stream cannot hold,
        // sizes nothing.
        if (vertices == 0 || vertices * c + 1 > 0xFFFFFFFFu ||
            !palvex::detail::CountFits(*stream.GetInput(), vertices - 1 + 8 * c, 1)) {
            return FailTessellationRead(stream);
        }
        RkgArray<std::uint8_t> colors;
        if (!palvex::detail::GuardAllocation(stream, [&] {
                RkgArray<std::uint8_t> sized(static_cast<std::uint32_t>(vertices * c + 1));
                palvex::detail::TakeArray(colors, sized);
                return true;
            })) {
            return FailTessellationRead(stream);
        }
        // Byte 0 is the mode, 1 for four components and 0 for three; it accounts for the extra
        // byte in the array's size.
        colors.data[0] = rgba != 0 ? 1 : 0;
        if (ReadVertexColors(stream, c, colors) != 1) {
            return FailTessellationRead(stream);
        }
        palvex::detail::TakeArray(vertexColors, colors);
    }
    // Present under the same condition as in WriteContent. Without line attributes the member
    // keeps the value it had.
    if (lineAttributes.size != 0 && !ReadNarrow(stream, behaviour)) {
        return FailTessellationRead(stream);
    }
    // Has to stay last: what a file's schema adds to type 174 stands after the known fields.
    if (stream.ReadSchemaForType(kFaceCode) == 0) {
        return FailTessellationRead(stream);
    }
    return 1;
}
