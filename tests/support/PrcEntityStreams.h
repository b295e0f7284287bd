#pragma once
// Entities written through a root write context with one file structure and
// its linked context, and read back through a read context with its linked
// context, as the entity serializers meet them in a model write and read.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "base/RkUuid.h"
#include "model/RkFileStructure.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkProductOccurenceRecord.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/RecordingDeserialization.h"
#include "support/SerializedBits.h"

namespace palvex::test {

struct PrcEntityWriter {
    explicit PrcEntityWriter(std::uint32_t version = RkSerializationWriteContext::kDefaultVersion,
                             const RkUuid& uuid = RkUuid())
        : context(version) {
        context.FileStructureRecord().SetFileStructure(structure.GetPointer(), 0);
        context.FileStructureRecord().SetFileStructureUuid(uuid);
        CreateLinkedContext(context);
    }
    std::vector<std::uint8_t> Write(const std::function<void(RkSerialization&)>& write) {
        return SerializedBits(context, write);
    }
    RkgCountedPtr<RkFileStructure> structure{new RkFileStructure()};
    RkSerializationWriteContext context;
};

// What `write` puts through a serialization bound to the writer's file
// structure, as the tree section's entities are written, with a current tree
// record (`record`, else an empty one); `status` receives the output status
// after it.
inline std::vector<std::uint8_t> WriteInFileStructure(PrcEntityWriter& writer,
                                                      const std::function<void(RkSerialization&)>& write,
                                                      std::uint32_t* status = nullptr,
                                                      RkProductOccurenceRecord* record = nullptr) {
    RkSerialization stream(writer.structure.GetPointer());
    RkProductOccurenceRecord empty;
    return SerializedBitsThrough(stream, writer.context, [&](RkSerialization& s) {
        const CurrentRecordsGuard current(writer.context, record != nullptr ? record : &empty);
        write(s);
        if (status != nullptr) {
            *status = s.GetStatus();
        }
    });
}

// What `write` puts through a serialization bound to no model file; `status`
// receives the output status after it.
inline std::vector<std::uint8_t> WriteOutsideModelFile(PrcEntityWriter& writer,
                                                       const std::function<void(RkSerialization&)>& write,
                                                       std::uint32_t& status) {
    RkSerialization unbound;
    return SerializedBitsThrough(unbound, writer.context, [&](RkSerialization& s) {
        write(s);
        status = s.GetStatus();
    });
}

// Keeps bit arrays only when asked; logs the schema codes read.
struct PrcEntityReader {
    PrcEntityReader(std::vector<std::uint8_t> data, std::uint32_t version, bool bitArrayOnly = true,
                    const RkUuid& uuid = RkUuid())
        : bytes(std::move(data)), context(version), stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1) {
        context.FileStructureRecord().SetFileStructure(new RkFileStructure());
        context.FileStructureRecord().SetFileStructureUuid(uuid);
        context.UserDataOpaque = bitArrayOnly ? 1 : 0;
        linked = context.CreateLinkedContext();
        stream.SetReadContext(&context);
    }
    std::uint32_t Status() { return stream.GetInput()->GetStatus(); }
    std::vector<std::uint8_t> bytes;
    RkDeserializationContext context;
    RkDeserializationContext* linked = nullptr;
    RecordingDeserialization stream;
};

// Every prefix of a written entity that still holds its type code: `read`,
// run after the code on a fresh object, must answer 0 with a status set.
inline void ExpectEveryCutFails(const std::vector<std::uint8_t>& whole, std::uint32_t version,
                                const std::function<std::uint32_t(RkDeserialization&)>& read) {
    for (std::size_t cut = 1; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        PrcEntityReader reader(std::vector<std::uint8_t>(whole.begin(), whole.begin() + cut), version);
        std::uint32_t code = 0;
        if (reader.stream.ReadUnsignedInteger(code) == 0) {
            continue;
        }
        EXPECT_EQ(read(reader.stream), 0u);
        EXPECT_NE(reader.Status(), 0u);
    }
}

// What a cut read gives: the type code read, the reader's answer and the
// input status.
struct CutRead {
    std::uint32_t code = 0;
    std::uint32_t result = 0;
    std::uint32_t status = 0;
};

// Every prefix of `whole` that still holds `code`, read by `read` in both
// user-data modes, must answer 0 with a status set.
inline void ExpectEveryCutFailsInBothModes(const std::vector<std::uint8_t>& whole, std::uint32_t code,
                                           const std::function<CutRead(std::vector<std::uint8_t>, bool)>& read) {
    for (bool bitArrayOnly : {false, true}) {
        for (std::size_t cut = 1; cut < whole.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << cut << (bitArrayOnly ? " bit array" : " linked"));
            const CutRead got = read(std::vector<std::uint8_t>(whole.begin(), whole.begin() + cut), bitArrayOnly);
            if (got.code != code) {
                continue;
            }
            EXPECT_EQ(got.result, 0u);
            EXPECT_NE(got.status, 0u);
        }
    }
}

}  // namespace palvex::test
