#include "streaming/FeatureModuleState.h"

#include "geometry/features/RkFeature.h"
#include "legacy/RkFeatureFunctionsHandler.h"
#include "geometry/features/RkFeatureParameter.h"
#include "streaming/MarkupReferenceTable.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

namespace {

constexpr std::uint32_t kFeatureAtomEnumType = 1000279;
constexpr std::int64_t kParameterMarker = -1;
// An enumeration entry takes at least its value and its name's presence bit.
constexpr std::uint32_t kEnumEntryBits = 2;

bool IsEnumeratedAtom(const RkFeature& feature) { return feature.IsOfType(kFeatureAtomEnumType); }

// The module of a parameter is that of its first feature; null when it has
// none.
RkgCountedPtr<RkFeature> FeatureOf(const RkFeatureParameter& parameter) {
    return RkgCountedPtr<RkFeature>(parameter.GetFirstFeature());
}

}  // namespace

FeatureModuleBlock::~FeatureModuleBlock() { DropData(); }

void FeatureModuleBlock::DropData() noexcept {
    if (OwnsData != 0) {
        delete[] Data;
    }
    Data = nullptr;
    Size = 0;
    OwnsData = 0;
}

RkFeatureFunctionsHandler* GetUsableHandler(RkFeatureFunctionsHandler* handler, bool* absent) {
    if (absent != nullptr) {
        *absent = handler == nullptr;
    }
    if (handler == nullptr || handler->LoadFunctions() != 0 || !handler->IsLoaded()) {
        return nullptr;
    }
    return handler;
}

FeatureModuleState::~FeatureModuleState() { ReleaseSession(); }

std::uint32_t FeatureModuleState::ReleaseSession() noexcept {
    if (handler != nullptr && session != nullptr && handler->ReleaseSession() != nullptr) {
        handler->ReleaseSession()(&session);
    }
    session = nullptr;
    return 0;
}

void FeatureModuleState::OpenSession(RkFeatureFunctionsHandler* from) {
    if (from == nullptr || session != nullptr || from->CreateSession() == nullptr) {
        return;
    }
    from->CreateSession()(&session);
    // The session goes back to the handler that made it.
    if (handler == nullptr) {
        handler = from;
    }
}

int FeatureModuleState::CallBlock(FeatureModuleBlock& record, std::uint32_t version) {
    if (record.Handler == nullptr || record.Handler->Block() == nullptr) {
        return 0;
    }
    OpenSession(record.Handler);
    return record.Handler->Block()(&record, &version, session);
}

std::uint32_t FeatureModuleState::WriteBlocks(RkSerialization& stream, FeatureModuleBlock& record,
                                              bool& firstWasNew) {
    const std::uint32_t version = stream.GetVersion();
    for (bool first = true;; first = false) {
        stream.WriteBoolean(record.Key != nullptr ? 1 : 0);
        if (record.Key == nullptr) {
            return 1;
        }
        std::uintptr_t& slot = blockMap[reinterpret_cast<std::uintptr_t>(record.Key)];
        const std::uintptr_t known = slot;
        stream.WriteBoolean(known != 0 ? 1 : 0);
        if (first) {
            firstWasNew = known == 0;
        }
        if (known != 0) {
            stream.WriteInteger(static_cast<std::int32_t>(known));
            return 1;
        }
        // An empty block would read as the end of the chain, leaving its index
        // and the rest unread: it ends the chain as a block not made does.
        const bool made = record.Handler != nullptr && record.Handler->Block() != nullptr &&
                          CallBlock(record, version) == 0 && record.Size != 0;
        if (!made) {
            stream.WriteInteger(0);
            record.DropData();
            return 1;
        }
        stream.WriteInteger(static_cast<std::int32_t>(record.Size));
        for (std::uint32_t i = 0; i < record.Size; ++i) {
            stream.WriteCharacter(record.Data[i]);
        }
        record.DropData();
        // Indices start at 2: the object itself was entered with 0 first.
        const std::uintptr_t index = blockMap.GetCount() + 1;
        blockMap[reinterpret_cast<std::uintptr_t>(record.Key)] = index;
        stream.WriteInteger(static_cast<std::int32_t>(index));
        record.Key = record.Next;
    }
}

std::uint32_t FeatureModuleState::ReadBlocks(RkDeserialization& stream, FeatureModuleBlock& record,
                                             bool& firstWasNew, void*& first) {
    const std::uint32_t version = stream.GetVersion();
    void* previous = nullptr;
    const auto failed = [&stream] {
        stream.Fail(1);
        return std::uint32_t{0};
    };
    for (bool firstBlock = true;; firstBlock = false) {
        std::uint32_t present = 0;
        std::uint32_t known = 0;
        if (stream.ReadBoolean(present) == 0) {
            return failed();
        }
        if (present == 0) {
            return 1;
        }
        if (stream.ReadBoolean(known) == 0) {
            return failed();
        }
        if (known != 0) {
            std::int32_t index = 0;
            std::uintptr_t object = 0;
            // An index no block of this file was read under names nothing:
            // the module never receives a null object for it.
            if (stream.ReadInteger(index) == 0 ||
                !blockMap.Lookup(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(index)), object)) {
                return failed();
            }
            // A block read where no module took it (a feature of no bound
            // module) was entered without an object: there is nothing to
            // link, and a module must never be handed a null object.
            if (previous != nullptr && object != 0) {
                record.Key = reinterpret_cast<void*>(object);
                record.Mode = 1;
                CallBlock(record, version);
                record.Next = previous;
                record.Mode = 0;
                CallBlock(record, version);
            }
            if (firstBlock) {
                first = reinterpret_cast<void*>(object);
                firstWasNew = false;
            }
            return 1;
        }
        std::int32_t size = 0;
        if (stream.ReadInteger(size) == 0) {
            return failed();
        }
        if (size == 0) {
            return 1;
        }
        if (size < 0 || stream.GetInput() == nullptr ||
            !stream.GetInput()->MayHold(std::uint64_t{static_cast<std::uint32_t>(size)} * 8)) {
            return failed();
        }
        RkgArray<std::uint8_t> bytes;
        const auto count = static_cast<std::uint32_t>(size);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint8_t byte = 0;
            if (stream.ReadCharacter(byte) == 0) {
                return failed();
            }
            if (!palvex::detail::AppendReadElement(stream, bytes, count, byte)) {
                return 0;
            }
        }
        record.Mode = 0;
        record.Next = previous;
        record.Key = nullptr;
        record.Data = bytes.data;
        record.Size = count;
        record.OwnsData = 0;
        const int result = CallBlock(record, version);
        record.Data = nullptr;
        record.Size = 0;
        std::int32_t index = 0;
        if (result != 0 || stream.ReadInteger(index) == 0) {
            return failed();
        }
        blockMap[static_cast<std::uintptr_t>(static_cast<std::uint32_t>(index))] =
            reinterpret_cast<std::uintptr_t>(record.Key);
        previous = record.Key;
        if (firstBlock) {
            first = record.Key;
            firstWasNew = true;
        }
    }
}

std::uint32_t FeatureModuleState::WriteFeatureData(RkSerialization& stream, RkFeature& feature) {
    if (handler == nullptr) {
        handler = GetUsableHandler(feature.FunctionsHandler, nullptr);
    }
    // The context's blocks and session are its first module's: a feature of
    // another module, or of none, hands that module nothing of its own.
    if (handler == nullptr || feature.FunctionsHandler != handler) {
        return 1;
    }
    OpenSession(handler);
    FeatureModuleBlock record;
    record.Mode = 1;
    record.Handler = handler;
    record.Key = reinterpret_cast<void*>(static_cast<std::uintptr_t>(feature.ModuleData));
    if (handler->Block() == nullptr) {
        return 1;
    }
    bool firstWasNew = false;
    const std::uint32_t written = WriteBlocks(stream, record, firstWasNew);
    RkFeatureFunctionsHandler* const own = feature.FunctionsHandler;
    if (written != 1 || !firstWasNew || !IsEnumeratedAtom(feature) || own == nullptr) {
        return written;
    }
    FeatureEnumRecord values;
    values.Mode = 1;
    values.Handler = own;
    values.ModuleObject = reinterpret_cast<void*>(static_cast<std::uintptr_t>(feature.ModuleData));
    const std::uint32_t version = stream.GetVersion();
    if (own->Enumeration() != nullptr && own->Enumeration()(&values, &version) == 0) {
        stream.WriteUnsignedInteger(values.Entries.size);
        for (std::uint32_t i = 0; i < values.Entries.size; ++i) {
            stream.WriteInteger(static_cast<std::int32_t>(values.Entries.data[i].Value));
            stream.WriteString(values.Entries.data[i].Name);
        }
    }
    return 1;
}

std::uint32_t FeatureModuleState::WriteParameterData(RkSerialization& stream, RkFeatureParameter& parameter) {
    const RkgCountedPtr<RkFeature> feature = FeatureOf(parameter);
    if (feature.GetPointer() == nullptr) {
        return 1;
    }
    RkFeatureFunctionsHandler* const usable = GetUsableHandler(feature->FunctionsHandler, nullptr);
    if (usable == nullptr || (handler != nullptr && usable != handler)) {
        return 1;
    }
    FeatureModuleBlock record;
    record.Mode = 1;
    record.Marker = kParameterMarker;
    record.Handler = usable;
    record.Key = reinterpret_cast<void*>(static_cast<std::uintptr_t>(parameter.ModuleData));
    bool firstWasNew = false;
    return WriteBlocks(stream, record, firstWasNew);
}

std::uint32_t FeatureModuleState::ReadFeatureData(RkDeserialization& stream, RkFeature& feature) {
    bool absent = false;
    RkFeatureFunctionsHandler* const usable = GetUsableHandler(feature.FunctionsHandler, &absent);
    if (absent) {
        return 1;
    }
    FeatureModuleBlock record;
    record.Handler = usable;
    bool firstWasNew = false;
    void* first = nullptr;
    const std::uint32_t read = ReadBlocks(stream, record, firstWasNew, first);
    feature.ModuleData = reinterpret_cast<std::uintptr_t>(first);
    if (read != 1 || !firstWasNew || !IsEnumeratedAtom(feature)) {
        return read;
    }
    FeatureEnumRecord values;
    values.Handler = feature.FunctionsHandler;
    values.ModuleObject = reinterpret_cast<void*>(static_cast<std::uintptr_t>(feature.ModuleData));
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kEnumEntryBits, count)) {
        stream.Fail(1);
        return 0;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t value = 0;
        FeatureEnumEntry entry;
        if (stream.ReadInteger(value) == 0 || stream.ReadString(entry.Name) == 0) {
            stream.Fail(1);
            return 0;
        }
        entry.Value = static_cast<std::uint32_t>(value);
        if (!palvex::detail::AppendReadElement(stream, values.Entries, count, entry)) {
            return 0;
        }
    }
    // A module that cannot be used is not asked, as for its blocks.
    if (usable == nullptr) {
        return 1;
    }
    const std::uint32_t version = stream.GetVersion();
    if (usable->Enumeration() == nullptr || usable->Enumeration()(&values, &version) != 0) {
        stream.Fail(1);
        return 0;
    }
    return 1;
}

std::uint32_t FeatureModuleState::ReadParameterData(RkDeserialization& stream, RkFeatureParameter& parameter) {
    const RkgCountedPtr<RkFeature> feature = FeatureOf(parameter);
    if (feature.GetPointer() == nullptr) {
        return 1;
    }
    bool absent = false;
    RkFeatureFunctionsHandler* const usable = GetUsableHandler(feature->FunctionsHandler, &absent);
    if (absent) {
        return 1;
    }
    FeatureModuleBlock record;
    record.Marker = kParameterMarker;
    record.Handler = usable;
    bool firstWasNew = false;
    void* first = nullptr;
    const std::uint32_t read = ReadBlocks(stream, record, firstWasNew, first);
    parameter.ModuleData = reinterpret_cast<std::uintptr_t>(first);
    return read;
}
