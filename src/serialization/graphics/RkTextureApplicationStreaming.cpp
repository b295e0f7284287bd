// The PRC form of texture applications: four indices after the base content.

#include <string>

#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/graphics/GraphicsValueReads.h"
#include "visual/materials/RkMaterials.h"
#include "visual/materials/RkTextureApplication.h"
#include "visual/materials/RkTextureDefinitions.h"

namespace {

using palvex::detail::BiasedIndex;
using palvex::detail::FailPrcRead;
using palvex::detail::UnbiasedIndex;

// The code heads the record in WritePRC, picks the schema in ReadPRC and labels the dangling-index
// failure, so the three uses must stay on one value.
constexpr std::uint32_t kTextureApplicationCode = 711;

// A registered local index + 1; 0 for one the write context does not hold.
std::uint32_t WrittenIndex(std::int32_t local) { return local < 0 ? 0 : static_cast<std::uint32_t>(local) + 1; }

// The write context and the read remap take signed indices while the members are unsigned;
// 0xFFFFFFFF turns into -1 here.
std::int32_t Signed(std::uint32_t index) { return static_cast<std::int32_t>(index); }

}  // namespace

std::uint32_t RkTextureApplication::PrepareWritePRC(RkSerializationWriteContext& context) {
    return RkPRCBase::PrepareWritePRC(context);
}

// Registers what this application points to, so that WritePRC can later ask the context for the
// file indices. An index at or past its session table's count is skipped without an error, and the
// result is 1 either way.
std::uint32_t RkTextureApplication::PrepareWriteReferences(RkSerializationWriteContext& context) {
    const std::uint32_t materials = palvex::detail::SessionMaterials().Count();
    if (materialGenericIndex < materials) {
        context.PrepareWriteMaterial(Signed(materialGenericIndex));
    }
    if (textureDefinitionIndex < palvex::detail::SessionTextureDefinitions().Count()) {
        context.PrepareWriteTextureDefinition(Signed(textureDefinitionIndex));
    }
    // The next index counts in the same session table as materialGenericIndex, hence the shared
    // count and the same registration call.
    if (nextIndex < materials) {
        context.PrepareWriteMaterial(Signed(nextIndex));
    }
    return 1;
}

// The order of the fields is the contract with ReadPRC: base content, material, definition, next,
// texture coordinates. ReadPRC starts at the base content, so the type code in front has to be
// consumed before it is called.
void RkTextureApplication::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kTextureApplicationCode, "PRC_TYPE_GRAPH_TextureApplication");
    WriteBaseContent(stream);
    const RkSerializationWriteContext* context = stream.GetWriteContext();
    // Session indices are translated to file indices through the context. Without a context the
    // lookup counts as -1 and a 0 is written; a file index of 4 is written as 5.
    const auto material = [context](std::uint32_t index) {
        return WrittenIndex(context != nullptr ? context->GetWriteMaterialIndex(Signed(index)) : -1);
    };
    stream.WriteUnsignedInteger(material(materialGenericIndex));
    stream.WriteUnsignedInteger(WrittenIndex(
        context != nullptr ? context->GetWriteTextureDefinitionIndex(Signed(textureDefinitionIndex)) : -1));
    stream.WriteUnsignedInteger(material(nextIndex));
    // The texture coordinate index is no table position to translate, so it gets its bias without
    // a context lookup.
    stream.WriteUnsignedInteger(BiasedIndex(uvCoordinatesIndex));
}

std::uint32_t RkTextureApplication::ReadPRC(RkDeserialization& stream) {
    if (RkPRCBase::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    // The four indices go to locals first: a record that ends among them leaves the four index
    // members as they were, though the base content has been read by then.
    std::uint32_t material = 0;
    std::uint32_t definition = 0;
    std::uint32_t next = 0;
    std::uint32_t uv = 0;
    if (stream.ReadUnsignedInteger(material) == 0 || stream.ReadUnsignedInteger(definition) == 0 ||
        stream.ReadUnsignedInteger(next) == 0 || stream.ReadUnsignedInteger(uv) == 0) {
        return PALVEX_TRACE_READ();
    }
    // The material and next indices lose their bias here and are stored without a remap lookup,
    // unlike the definition index.
    materialGenericIndex = UnbiasedIndex(material);
    RkDeserializationContext* context = stream.GetReadContext();
    // With the globals' texture definitions read, one past them names nothing.
    if (context != nullptr && definition != 0 &&
        context->GraphicsRemap().HasRead(ReadGraphicsRemap::kTextureDefinitionsRead) &&
        definition - 1 >= context->GraphicsRemap().TextureDefinitions.size) {
        // With 3 definitions read, a biased 3 means position 2 and passes, while a biased 4 means
        // position 3 and fails. A 0 skips the check because it stands for no definition.
        return palvex::detail::FailDanglingIndex(
            stream, kTextureApplicationCode,
            "the texture application's definition index (biased " + std::to_string(definition) +
                ") names none of the " + std::to_string(context->GraphicsRemap().TextureDefinitions.size) +
                " texture definitions");
    }
    textureDefinitionIndex =
        context != nullptr ? context->GraphicsRemap().GetReadTextureDefinitionIndex(Signed(UnbiasedIndex(definition)))
                           : kNone;
    nextIndex = UnbiasedIndex(next);
    uvCoordinatesIndex = UnbiasedIndex(uv);
    if (stream.ReadSchemaForType(kTextureApplicationCode) == 0) {
        return FailPrcRead(stream);
    }
    return 1;
}
