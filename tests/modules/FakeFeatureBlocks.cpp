// The fake Proevek module's data callbacks (slots 4 and 5). They know the
// block and enumeration records as the library declares them and hand their
// bytes over through AdoptModuleData, as a module would. A module object is
// a FeatureProbeObject; its block is its value, four bytes little-endian.

#include <cstdint>
#include <memory>
#include <string>

#include "FeatureProbe.h"
#include "serialization/legacy/RkFeatureModuleData.h"

namespace {

constexpr std::uint32_t kBlockSize = 4;

void Record(const std::string& event) { featureprobe_record(event.c_str()); }

std::string Text(const RkString& text) {
    const std::unique_ptr<char[]> utf8(text.ToNewUtf8());
    return utf8 != nullptr ? std::string(utf8.get()) : std::string();
}

}  // namespace

extern "C" int fakefeature_block(FeatureModuleBlock* record, const std::uint32_t* version, void* session) {
    (void)version;
    featureprobe_record_pointer(record->Mode == 1 ? "block 1" : "block 0", session);
    if (record->Mode == 1) {
        const auto* object = static_cast<const FeatureProbeObject*>(record->Key);
        if (object == nullptr) {
            return -1;
        }
        Record("encode " + std::to_string(object->Value));
        auto* bytes = new std::uint8_t[kBlockSize];
        for (std::uint32_t i = 0; i < kBlockSize; ++i) {
            bytes[i] = static_cast<std::uint8_t>(object->Value >> (8 * i));
        }
        AdoptModuleData(record, bytes, kBlockSize);
        record->Next = object->Next;
        return 0;
    }
    auto* const previous = static_cast<FeatureProbeObject*>(record->Next);
    // An object read before, named again after `previous`: only the link.
    if (record->Key != nullptr) {
        if (previous != nullptr) {
            previous->Next = static_cast<FeatureProbeObject*>(record->Key);
        }
        return 0;
    }
    if (record->Data == nullptr || record->Size != kBlockSize) {
        Record("decode refused");
        return -1;
    }
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < kBlockSize; ++i) {
        value |= std::uint32_t{record->Data[i]} << (8 * i);
    }
    Record("decode " + std::to_string(value));
    FeatureProbeObject* const object = featureprobe_new_object(value, nullptr);
    if (previous != nullptr) {
        previous->Next = object;
    }
    record->Key = object;
    return 0;
}

// Writing, the values of an enumerated atom are always "left" (1) and
// "right" (2); reading, each value handed back is recorded.
extern "C" int fakefeature_enumeration(FeatureEnumRecord* record, const std::uint32_t* version) {
    (void)version;
    if (record->Mode == 1) {
        Record("enumeration 1");
        FeatureEnumEntry left;
        left.Value = 1;
        left.Name = RkString("left");
        FeatureEnumEntry right;
        right.Value = 2;
        right.Name = RkString("right");
        record->Entries.Append(left);
        record->Entries.Append(right);
        return 0;
    }
    Record("enumeration 0");
    for (std::uint32_t i = 0; i < record->Entries.size; ++i) {
        Record("entry " + std::to_string(record->Entries.data[i].Value) + " " + Text(record->Entries.data[i].Name));
    }
    return 0;
}
