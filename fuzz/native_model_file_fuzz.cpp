// A model file in the library's own layout through RkModelFile::Deserialize:
// the first byte picks the version gate (3335, 3336, 5000, 6003, 6130, 6131,
// 6299 in the old-form framing; 8227 current-framed, as the serving side
// writes it, for an input that is no PRC file) and, with bit 0x80, forbids
// the tree build below 6131; the rest is the stream, flat or tree form. A
// read answers 1 with the input fine, or 0 with a status. What reads is
// written again at its version (the serving side's serializer at 8227) and,
// when that write succeeds, read again.
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "model/RkModelFile.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/structure/RkModelFileServer.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkServerSerialization.h"

namespace {

constexpr std::uint32_t kVersions[] = {3335, 3336, 5000, 6003, 6130, 6131, 6299, 8227};
constexpr std::uint32_t kCurrentForm = 6300;

// Definitions and occurrences hold each other: every link goes before the
// model does.
void Release(RkModelFile& model, RkDeserializationContext& context) {
    RkModelFile::DefinitionList& definitions = model.ProductDefinitions();
    for (std::uint32_t i = 0; i < definitions.size; ++i) {
        if (definitions.data[i]) {
            definitions.data[i]->ClearSons();
            definitions.data[i]->ClearFathers();
        }
    }
    RkNativeProductTreeTables& tree = context.NativeProductTree;
    for (std::uint32_t i = 0; i < tree.Records.size; ++i) {
        if (RkProductOccurence* const occurrence = tree.Records.data[i]->Occurrence.GetPointer()) {
            occurrence->ClearProductOccurences();
            occurrence->ClearFather();
            occurrence->SetPrototype(RkgCountedPtr<RkProductOccurence>());
        }
    }
}

struct Read {
    Read(const std::uint8_t* data, std::size_t size, std::uint32_t version, bool noBuild)
        : context(version),
          stream(data, static_cast<std::uint32_t>(size), version < kCurrentForm ? 1 : 0),
          model(new RkModelFile()) {
        context.FileStructureRecord().SetFileStructure(new RkFileStructure());
        stream.SetReadContext(&context);
        stream.SetOwner(model.GetPointer());
        stream.NoStructureBuild = noBuild ? 1 : 0;
    }
    ~Read() { Release(*model, context); }

    RkDeserializationContext context;
    RkDeserialization stream;
    RkgCountedPtr<RkModelFile> model;
};

// The model written at `version`; empty when the write leaves a status.
std::vector<std::uint8_t> Write(RkModelFile& model, std::uint32_t version) {
    RkSerializationWriteContext context(version);
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink(bytes);
    // The serving side's stream is bound to the model its server holds.
    const RkgCountedPtr<RkModelFileServer> server(new RkModelFileServer(&model));
    std::unique_ptr<RkSerialization> stream;
    std::unique_ptr<RkgOutputBuffer> output;
    if (version < kCurrentForm) {
        stream = std::make_unique<RkSerialization>(&model);
        output = std::make_unique<RkgLegacyOutput>(*stream, &sink);
    } else {
        stream = std::make_unique<RkServerSerialization>(server.GetPointer(), 1);
        output = std::make_unique<RkgOutputBuffer>(&sink, 0, 1);
        stream->SetOutput(output.get());
    }
    stream->SetWriteContext(&context);
    model.Serialize(*stream);
    stream->EndSection();
    const bool flushed = output->Flush();
    const std::uint32_t status = output->GetStatus();
    stream->SetOutput(nullptr);
    if (!flushed || status != 0) {
        return {};
    }
    return std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::uint32_t version = kVersions[(data[0] & 0x7F) % (sizeof(kVersions) / sizeof(kVersions[0]))];
    const bool noBuild = (data[0] & 0x80) != 0;
    ++data;
    --size;
    // A current-framed input that starts with the signature is a PRC file:
    // prc_model_file reads those.
    if (version >= kCurrentForm && size >= 3 && data[0] == 'P' && data[1] == 'R' && data[2] == 'C') {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    Read first(data, size, version, noBuild);
    const std::uint32_t answer = first.model->Deserialize(first.stream);
    palvex::fuzz::CheckAnswer(first.stream, answer);
    if (answer != 1) {
        return 0;
    }
    const std::vector<std::uint8_t> again = Write(*first.model, version);
    if (again.empty()) {
        return 0;
    }
    Read second(again.data(), again.size(), version, true);
    PALVEX_FUZZ_CHECK(second.model->Deserialize(second.stream) == 1);
    return 0;
}
