#pragma once
// Whole PRC files of small models in memory: a model whose file structures
// hold empty trees with the write contexts the writer expects, its write
// through RkModelFile::WritePRC with an optional observer, its read back
// through RkModelFile::ReadPRC, and a recorder of the host callbacks.

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/output/RkOutputFunctions.h"
#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "model/options/RkInfoLoadFile.h"
#include "streaming/RkWriterData.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "win/WideFormat.h"

namespace palvex::test {

// A model file and the root write context of its write: the model's own file
// structure and one child context per file structure, each held by the
// model's array, without occurrences or parts.
struct EmptyTreeModel {
    explicit EmptyTreeModel(std::uint32_t count,
                            std::uint32_t version = RkSerializationWriteContext::kDefaultVersion)
        : context(version), model(new RkModelFile()) {
        RkgCountedPtr<RkFileStructure> own(new RkFileStructure());
        model->SetPresetFileStructure(own.GetPointer());
        context.FileStructureRecord().SetFileStructure(own.GetPointer());
        for (std::uint32_t i = 0; i < count; ++i) {
            AddFileStructure();
        }
    }

    RkSerializationWriteContext& AddFileStructure() {
        RkgCountedPtr<RkFileStructure> structure(new RkFileStructure());
        model->FileStructures().Append(structure);
        RkSerializationWriteContext* child =
            CreateChildContext(context, &context, model.GetPointer(), structure.GetPointer(), false, nullptr);
        AddChildContext(context, child);
        return *child;
    }
    RkSerializationWriteContext& Child(std::uint32_t index) { return *GetChildContext(context, index); }

    RkSerializationWriteContext context;
    RkgCountedPtr<RkModelFile> model;
};

// The output a write goes to: memory by default, a test sink when given.
struct ModelFileOutput {
    ModelFileOutput() : out(&memory, 0, 1) {}
    explicit ModelFileOutput(RkgOutputSink* sink) : out(sink, 0, 1) {}

    std::vector<std::uint8_t> Bytes() const { return std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size); }

    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink memory{bytes};
    RkgOutputBuffer out;
};

// The preparation and the write of the model through a serialization on
// `output`, with the writer data and observer given. The serialization's
// result code.
inline std::int32_t WriteModelFile(EmptyTreeModel& written, ModelFileOutput& output,
                                   RkModelFileWriterDataPrc* data = nullptr, RkOutputFunctions* observer = nullptr,
                                   RkProgressCounter* progressAfter = nullptr) {
    RkSerialization stream;
    stream.SetOutput(&output.out);
    stream.SetWriteContext(&written.context);
    stream.SetWriterData(data);
    stream.Progress().observer = observer;
    written.model->PrepareWritePRC(written.context);
    written.model->WritePRC(stream);
    const std::int32_t code = stream.GetWriteResultCode();
    if (progressAfter != nullptr) {
        *progressAfter = stream.Progress();
    }
    stream.SetOutput(nullptr);
    output.out.Flush();
    return code;
}

inline std::vector<std::uint8_t> WriteModelFile(EmptyTreeModel& written) {
    ModelFileOutput output;
    WriteModelFile(written, output);
    return output.Bytes();
}

// A file image read back into a new model through a root read context.
struct ModelFileRead {
    explicit ModelFileRead(std::vector<std::uint8_t> image, RkInfoLoadFile* record = nullptr)
        : bytes(std::move(image)),
          stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0),
          model(new RkModelFile()) {
        stream.SetReadContext(&context);
        if (record != nullptr) {
            stream.GetStatusRecordSlot()->Record = record;
            stream.GetStatusRecordSlot()->Attached = 1;
        }
    }
    std::uint32_t Read() { return model->ReadPRC(stream); }

    std::vector<std::uint8_t> bytes;
    RkDeserializationContext context;
    RkDeserialization stream;
    RkgCountedPtr<RkModelFile> model;
};

// What the header of a written file says, read from its raw words.
struct PrcHeaderWords {
    static constexpr std::size_t kCountAt = 43;
    static constexpr std::size_t kDescriptionSize = 48;

    explicit PrcHeaderWords(const std::vector<std::uint8_t>& bytes) {
        count = Word(bytes, kCountAt);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t at = kCountAt + 4 + i * kDescriptionSize;
            reserved.push_back(Word(bytes, at + 16));
            std::vector<std::uint32_t> words;
            const std::uint32_t n = Word(bytes, at + 20);
            for (std::uint32_t k = 0; k < n && k < 6; ++k) {
                words.push_back(Word(bytes, at + 24 + 4 * k));
            }
            offsets.push_back(words);
        }
        endAt = kCountAt + 4 + count * kDescriptionSize + 4;
        start = Word(bytes, endAt - 4);
        end = Word(bytes, endAt);
    }
    // 0 past the bytes.
    static std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
        if (at + 4 > bytes.size()) {
            return 0;
        }
        return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
               std::uint32_t{bytes[at + 3]} << 24;
    }

    std::uint32_t count = 0;
    std::vector<std::uint32_t> reserved;
    std::vector<std::vector<std::uint32_t>> offsets;
    std::size_t endAt = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

// The file with its model-file data replaced by one section that `write`
// fills at `version`, the end in the header moved to the new end.
inline std::vector<std::uint8_t> ReplaceModelFileData(const std::vector<std::uint8_t>& file,
                                                      const std::function<void(RkSerialization&)>& write,
                                                      std::uint32_t version =
                                                          RkSerializationWriteContext::kDefaultVersion) {
    const PrcHeaderWords header(file);
    std::vector<std::uint8_t> out(file.begin(), file.begin() + header.start);
    RkgArray<std::uint8_t> bytes;
    {
        RkgMemoryOutputSink sink(bytes);
        RkgOutputBuffer buffer(&sink, 0, 1);
        RkSerializationWriteContext context(version);
        RkSerialization stream;
        stream.SetOutput(&buffer);
        stream.SetWriteContext(&context);
        write(stream);
        stream.EndSection();
        stream.SetOutput(nullptr);
        buffer.Flush();
    }
    out.insert(out.end(), bytes.data, bytes.data + bytes.size);
    const auto end = static_cast<std::uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) {
        out[header.endAt + i] = static_cast<std::uint8_t>(end >> (8 * i));
    }
    return out;
}

// Records the host's progress callbacks, its error reports and its prints,
// each as one line; the default table is back when the recorder goes.
class HostCallbacks {
public:
    HostCallbacks() {
        Lines().clear();
        table = DefaultOutputFunctions();
        table.print = &Print;
        table.reportError = &Report;
        table.notify8 = [](std::uint32_t phase) { Lines().push_back("begin " + std::to_string(phase)); };
        table.notify9 = [](std::uint32_t steps) { Lines().push_back("range " + std::to_string(steps)); };
        table.notify10 = [](std::uint32_t at) { Lines().push_back("position " + std::to_string(at)); };
        table.notify11 = [] { Lines().push_back("end"); };
        table.notify12 = [](void*) { Lines().push_back("message"); };
        table.context = &cancel;
        SetOutputFunctions(&table);
    }
    ~HostCallbacks() {
        const RkOutputFunctions defaults = DefaultOutputFunctions();
        SetOutputFunctions(&defaults);
    }
    HostCallbacks(const HostCallbacks&) = delete;
    HostCallbacks& operator=(const HostCallbacks&) = delete;

    // The lines so far; the record starts again.
    std::vector<std::string> Take() {
        std::vector<std::string> lines = std::move(Lines());
        Lines().clear();
        return lines;
    }
    // Only the lines starting with `prefix`.
    std::vector<std::string> Take(const std::string& prefix) {
        std::vector<std::string> kept;
        for (const std::string& line : Take()) {
            if (line.rfind(prefix, 0) == 0) {
                kept.push_back(line);
            }
        }
        return kept;
    }

    RkOutputFunctions table{};
    std::int32_t cancel = 0;

private:
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
    static int Print(const RkWChar* format, ...) {
        va_list args;
        va_start(args, format);
        Lines().push_back("print " + Narrow(FormatWideV(format, args)));
        va_end(args);
        return 0;
    }
    static int Report(const RkWChar*, const RkWChar* format, ...) {
        va_list args;
        va_start(args, format);
        Lines().push_back("error " + Narrow(FormatWideV(format, args)));
        va_end(args);
        return 0;
    }
};

}  // namespace palvex::test
