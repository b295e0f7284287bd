// The PRC record of a topological context: its behaviour bits and the four
// parameters its bodies are built with.

#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "model/options/RkProductInformationGeneric.h"
#include "model/RkProductOccurence.h"
#include "streaming/RkDeserialization.h"
#include "serialization/topology/RkPrcTopology.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "topology/RkTopoContext.h"

namespace {

constexpr std::uint8_t kWrittenBehaviour = 7;
// A file structure shares the model file's kind; its PRC type tells it apart.
constexpr std::uint32_t kPrcModelFileType = 301;
// A thickness of this many granularities is left out of the record.
constexpr double kThicknessPerGranularity = 100.0;

// The product information the parameters of a context come from: the first
// root occurrence's in the file structure being written, else the bound
// model file's, else null (the defaults).
const RkProductInformation* ParameterSource(const RkSerialization& stream) {
    if (const RkSerializationWriteContext* const context = stream.GetWriteContext()) {
        const RkgCountedPtr<RkFileStructure> structure = context->FileStructureRecord().GetFileStructure();
        if (structure && structure->ProductOccurences().size != 0) {
            const RkProductOccurence* const first = structure->ProductOccurences().data[0].GetPointer();
            if (first != nullptr && first->GetEffectiveProductInformation()) {
                return first->GetEffectiveProductInformation().Get();
            }
        }
    }
    const RkPRCAllBase* const bound = stream.GetModelFile();
    if (bound != nullptr && bound->IsOfType(kRkModelFileType) && bound->GetPRCType() == kPrcModelFileType) {
        return &static_cast<const RkModelFile*>(bound)->ProductInformation();
    }
    return nullptr;
}

}  // namespace

void RkTopoContext::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(GetPRCType(), nullptr);
    WriteContent(stream);
}

void RkTopoContext::WriteContent(RkSerialization& stream) {
    WriteBaseContent(stream);
    stream.WriteCharacter(WrittenBehaviour());
    if (parametersSet == 0) {
        const RkProductInformationGeneric defaults;
        const RkProductInformation* const source = ParameterSource(stream);
        const RkProductInformation& information = source != nullptr ? *source : defaults;
        SetContextParameters(information.DoubleValue16() / scale, tolerance, information.DoubleValue1() / scale,
                             scale);
    }
    stream.WriteDouble(granularity);
    stream.WriteDouble(WrittenTolerance());
    const bool hasThickness = smallestFaceThickness != kThicknessPerGranularity * granularity;
    stream.WriteBool(hasThickness ? 1 : 0);
    if (hasThickness) {
        stream.WriteDouble(smallestFaceThickness);
    }
    const bool hasScale = scale != 1.0;
    stream.WriteBool(hasScale ? 1 : 0);
    if (hasScale) {
        stream.WriteDouble(scale);
    }
}

std::uint32_t RkTopoContext::PrepareWritePRC(RkSerializationWriteContext& context) {
    if (RkPRCBase::PrepareWritePRC(context) == 0) {
        return 0;
    }
    const RkgOwnedPtr<RkGraphicsInMemory>* const kept = RkSwapState::GraphicsInMemory(*this);
    if (kept != nullptr && *kept) {
        const RkgArray<RkGraphics>& records = (*kept)->GraphicsRecords();
        for (std::uint32_t i = 0; i < records.size; ++i) {
            context.PrepareWriteLineStyle(records.data[i].GetLineStyleIndex());
        }
    }
    return 1;
}

std::uint32_t RkTopoContext::ReadPRC(RkDeserialization& stream) {
    if (RkPRCBase::ReadPRC(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    std::uint8_t readBehaviour = 0;
    double readGranularity = 0.0;
    double readTolerance = 0.0;
    if (stream.ReadCharacter(readBehaviour) == 0 || stream.ReadDouble(readGranularity) == 0 ||
        stream.ReadDouble(readTolerance) == 0) {
        return PALVEX_TRACE_READ();
    }
    behaviour = static_cast<std::uint8_t>(readBehaviour & kWrittenBehaviour);
    std::uint8_t has = 0;
    double readThickness = kThicknessPerGranularity * readGranularity;
    if (stream.ReadBool(has) == 0 || (has != 0 && stream.ReadDouble(readThickness) == 0)) {
        return PALVEX_TRACE_READ();
    }
    double readScale = 1.0;
    if (stream.ReadBool(has) == 0 || (has != 0 && stream.ReadDouble(readScale) == 0)) {
        return PALVEX_TRACE_READ();
    }
    SetContextParameters(readGranularity, readTolerance, readThickness, readScale);
    // RkTopoContextRecord::Read settles the values again once the compressed
    // bodies have set theirs.
    KeepDeclaredValues(readBehaviour, readTolerance);
    return palvex::detail::EndTopoEntity(stream, GetPRCType());
}
