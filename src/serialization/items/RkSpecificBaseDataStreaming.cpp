// The native form of an entity's specific base data: graphics and name each
// as a bit when they equal the stream's current ones, then the identifier
// pair.

#include "base/RkGraphics.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkGraphicsIndex.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkStepIdentifier.h"

namespace {

// The same object, or both named with equal texts.
bool SameName(const RkPRCName& name, const RkString& current) {
    if (name.GetText() == current.GetText()) {
        return true;
    }
    return name.GetText() != nullptr && current.GetText() != nullptr && RkString(name.GetText()) == current;
}

}  // namespace

std::uint32_t RkSpecificBaseData::Serialize(RkSerialization& stream) const {
    const RkGraphics& graphics = *this;
    if (GraphicsRecordEquals(graphics, stream.GetCurrentGraphics())) {
        stream.WriteBoolean(1);
    } else {
        stream.WriteBoolean(0);
        WriteLegacyGraphicsContent(graphics, stream);
        stream.SetCurrentGraphics(graphics);
    }
    if (SameName(PRCName(), stream.GetCurrentName())) {
        stream.WriteBoolean(1);
    } else {
        stream.WriteBoolean(0);
        stream.WriteWideString(PRCName().GetText());
        stream.SetCurrentName(RkString(PRCName().GetText()));
    }
    return WriteStepIdentifier(Identifiers(), stream);
}

void RkSpecificBaseData::PrepareSerialize(RkSerializationWriteContext& context) const {
    context.PrepareWriteLineStyle(GetLineStyleIndex());
}

std::uint32_t RkSpecificBaseData::Deserialize(RkDeserialization& stream) {
    std::uint32_t sameGraphics = 0;
    if (stream.ReadBoolean(sameGraphics) == 0) {
        stream.Fail(kRkgInputDamaged);
        return 0;
    }
    RkGraphics& graphics = *this;
    if (sameGraphics != 0) {
        graphics = stream.CurrentGraphics();
    } else {
        if (ReadLegacyGraphicsContent(graphics, stream) == 0) {
            return 0;
        }
        stream.CurrentGraphics() = graphics;
    }
    std::uint32_t sameName = 0;
    if (stream.ReadBoolean(sameName) == 0) {
        stream.Fail(kRkgInputDamaged);
        return 0;
    }
    if (sameName != 0) {
        if (stream.CurrentName().GetText() != nullptr) {
            PRCName().Assign(stream.CurrentName().GetText());
        }
    } else {
        RkString read;
        if (stream.ReadString(read) == 0) {
            return 0;
        }
        // A name without units is no name: the older string form reads an
        // empty text as absent, so only that form writes back the same.
        if (read.GetText() != nullptr && read.GetText()[0] == u'\0') {
            read = RkString();
        }
        PRCName().Assign(read.GetText());
        stream.SetCurrentName(read);
    }
    return ReadStepIdentifier(Identifiers(), stream);
}
