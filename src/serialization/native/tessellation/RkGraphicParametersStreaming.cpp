// The own format of the tessellation parameters and of the tessellation
// record that extends them.

#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkSerialization.h"
#include "tessellation/RkGraphicParameters.h"

namespace {

std::uint32_t Failed(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

}  // namespace

std::uint32_t RkGraphicParameters::Serialize(RkSerialization& stream) {
    // Only the library's own streams are written, never a tessellation stream.
    stream.WriteBool(0);
    stream.WriteDouble(SizeToChordRatio);
    stream.WriteDouble(Angle);
    stream.WriteInteger(static_cast<std::int32_t>(Options));
    ModelBox.Serialize(stream);
    stream.WriteDouble(ChordHeight);
    stream.WriteCharacter(ExtraBandsFirst);
    stream.WriteCharacter(ExtraBandsSecond);
    stream.WriteUnsignedInteger(Results ? Results->Items.size : 0);
    return 1;
}

std::uint32_t RkGraphicParameters::Deserialize(RkDeserialization& stream) {
    std::uint8_t tessellationStream = 0;
    if (stream.ReadBool(tessellationStream) == 0 || tessellationStream != 0) {
        // A tessellation stream carries the results with their shared pool,
        // which this library does not read yet.
        return Failed(stream);
    }
    double ratio = 0.0;
    double angle = 0.0;
    std::int32_t options = 0;
    Box3 box;
    double chordHeight = 0.0;
    std::uint8_t bandsFirst = 0;
    std::uint8_t bandsSecond = 0;
    std::uint32_t resultCount = 0;
    if (stream.ReadDouble(ratio) == 0 || stream.ReadDouble(angle) == 0 || stream.ReadInteger(options) == 0 ||
        box.Deserialize(stream) == 0 || stream.ReadDouble(chordHeight) == 0 ||
        stream.ReadCharacter(bandsFirst) == 0 || stream.ReadCharacter(bandsSecond) == 0 ||
        stream.ReadUnsignedInteger(resultCount) == 0) {
        return Failed(stream);
    }
    SizeToChordRatio = ratio;
    Angle = angle;
    Options = static_cast<std::uint32_t>(options);
    ModelBox = box;
    ChordHeight = chordHeight;
    ExtraBandsFirst = bandsFirst;
    ExtraBandsSecond = bandsSecond;
    return 1;
}

std::uint32_t RkTessellationRecord::Serialize(RkSerialization& stream) {
    RkGraphicParameters::Serialize(stream);
    stream.WriteBool(TessellateAfterRead);
    stream.WriteBool(ByteOption2);
    stream.WriteInteger(static_cast<std::int32_t>(ReadMode));
    stream.WriteInteger(static_cast<std::int32_t>(IntOption1));
    return 1;
}

std::uint32_t RkTessellationRecord::Deserialize(RkDeserialization& stream) {
    if (RkGraphicParameters::Deserialize(stream) == 0) {
        return 0;
    }
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    std::int32_t mode = 0;
    std::int32_t option = 0;
    if (stream.ReadBool(first) == 0 || stream.ReadBool(second) == 0 || stream.ReadInteger(mode) == 0 ||
        stream.ReadInteger(option) == 0) {
        return Failed(stream);
    }
    TessellateAfterRead = first;
    ByteOption2 = second;
    ReadMode = static_cast<std::uint32_t>(mode);
    IntOption1 = static_cast<std::uint32_t>(option);
    return 1;
}
