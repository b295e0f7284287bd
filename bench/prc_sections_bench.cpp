/*
 * Times writing and reading a large attribute list, and writing graphics records with and without
 * a repeat of the previous one. The list is built in memory and turned into a byte block; the
 * write benchmark repeats that serialization, while the read benchmark makes the block once and
 * parses it on each pass. The graphics benchmarks keep one stream and one context alive across all
 * iterations, because what is measured depends on the record written before. Wherever bytes are
 * taken out or dropped, the section is ended first.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "streaming/RkAttributeList.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

constexpr int kAttributeCount = 100000;

// One list holding an attribute array of 10^5 titled attributes, each with
// an integer and a text value.
RkgAdditionalDataList MakeAttributes() {
    auto* array = new RkArrayOfModellerAttributes();
    for (int i = 0; i < kAttributeCount; ++i) {
        RkModellerAttribute attribute;
        attribute.SetTitle(RkString(("attribute " + std::to_string(i)).c_str()));
        attribute.AddIntegerValue(static_cast<std::uint32_t>(i));
        attribute.AddTextValue("value");
        array->attributes.Append(attribute);
    }
    RkgAdditionalDataList list;
    // The counted pointer takes over the raw array here, so nothing deletes it by hand and it
    // lives as long as the list refers to it.
    list.Append(RkgCountedPtr<RkgAdditionalData>(array));
    return list;
}

// The attributes block of the list, as plain bits, with every attribute
// saved.
std::vector<std::uint8_t> WriteBlock(const RkgAdditionalDataList& list) {
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out(&sink, 1 << 20, 0);
    RkSerializationWriteContext context;
    context.FileInfo().SetSaveAttributes(true);
    RkSerialization stream;
    stream.SetOutput(&out);
    stream.SetWriteContext(&context);
    WriteAttributeList(&list, stream);
    // The order matters: end the section while the buffer is still attached, then detach it, and
    // only then copy the bytes from the array behind the sink.
    stream.EndSection();
    stream.SetOutput(nullptr);
    return std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size);
}

void WriteAttributeListOfAHundredThousand(benchmark::State& state) {
    const RkgAdditionalDataList list = MakeAttributes();
    for (auto _ : state) {
        // Each pass includes setting up the buffer and context and copying the result, not just
        // the attribute writing.
        benchmark::DoNotOptimize(WriteBlock(list).size());
    }
    state.SetItemsProcessed(state.iterations() * kAttributeCount);
}
BENCHMARK(WriteAttributeListOfAHundredThousand)->Unit(benchmark::kMicrosecond);

void ReadAttributeListOfAHundredThousand(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = WriteBlock(MakeAttributes());
    for (auto _ : state) {
        // Reading moves the stream forward, so each pass starts over with a new stream and context
        // on the same bytes.
        RkDeserializationContext context(8137);
        RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        stream.SetReadContext(&context);
        std::unique_ptr<RkgAdditionalDataList> list;
        benchmark::DoNotOptimize(ReadAttributeList(list, stream));
    }
    state.SetItemsProcessed(state.iterations() * kAttributeCount);
}
BENCHMARK(ReadAttributeListOfAHundredThousand)->Unit(benchmark::kMicrosecond);

// One record written over and over: a hit of the shortcut after the first,
// or two records in turn, so that every write misses it.
void WriteGraphics(benchmark::State& state, bool alternate) {
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out(&sink, 1 << 20, 0);
    RkSerializationWriteContext context;
    RkSerialization stream;
    stream.SetOutput(&out);
    stream.SetWriteContext(&context);
    const RkGraphics records[] = {RkGraphics(3, 0xFFFF, 0x0809), RkGraphics(4, 0xFFFF, 0x0001)};
    std::size_t i = 0;
    for (auto _ : state) {
        // With `alternate` the index goes 0, 1, 0, 1, so neighbouring writes always differ;
        // without it, record 0 is written each time.
        benchmark::DoNotOptimize(stream.WriteGraphics(records[alternate ? (i++ & 1) : 0]));
        // The iteration count is open-ended, so the output is dropped once it exceeds 16,777,216
        // bytes. The stream and context stay, and with them the record last written.
        if (bytes.size > (1u << 24)) {
            stream.EndSection();
            bytes.size = 0;
        }
    }
    stream.EndSection();
    stream.SetOutput(nullptr);
}
void WriteGraphicsOnAHit(benchmark::State& state) { WriteGraphics(state, false); }
void WriteGraphicsOnAMiss(benchmark::State& state) { WriteGraphics(state, true); }
BENCHMARK(WriteGraphicsOnAHit);
BENCHMARK(WriteGraphicsOnAMiss);

}  // namespace
