#pragma once
// A feature module inside the program: a handler of reader type 16 (the
// registry's Proevek entry) whose table holds functions of this file, so
// module data blocks are made and read back without a shared object. A module
// object is a run of bytes (never empty) and the next object of its chain;
// writing, a block is the object's bytes, reading, a block becomes a new
// object linked behind the one read before it. Slot 5 lists one value per
// byte (at most three) of an enumerated atom's object. Misuse the module can
// see (a block or session call out of turn, a null object, an empty block)
// is counted in Faults(). Bound while the object lives, inside a session.

#include <cstdint>
#include <deque>
#include <vector>

#include "legacy/FeatureFunctionsHandlers.h"
#include "legacy/RkFeatureFunctionsHandler.h"
#include "serialization/legacy/RkFeatureModuleData.h"

namespace palvex::test {

class InProcessFeatureModule {
public:
    struct Object {
        std::vector<std::uint8_t> bytes;
        Object* next = nullptr;
    };

    InProcessFeatureModule() {
        Active() = this;
        RkgArray<RkFeatureFunctionsHandler*>& registry = FeatureFunctionsHandlers();
        for (std::uint32_t i = 0; i < registry.size; ++i) {
            if (registry.data[i] != nullptr && registry.data[i]->Module.ReaderType == kReaderType) {
                slot = static_cast<std::int32_t>(i);
                replaced = registry.data[i];
                registry.data[i] = &handler;
                break;
            }
        }
    }
    ~InProcessFeatureModule() {
        // The session may have ended first and emptied the registry.
        RkgArray<RkFeatureFunctionsHandler*>& registry = FeatureFunctionsHandlers();
        if (slot >= 0 && static_cast<std::uint32_t>(slot) < registry.size && registry.data[slot] == &handler) {
            registry.data[slot] = replaced;
        }
        if (Active() == this) {
            Active() = nullptr;
        }
    }
    InProcessFeatureModule(const InProcessFeatureModule&) = delete;
    InProcessFeatureModule& operator=(const InProcessFeatureModule&) = delete;

    static constexpr std::uint32_t kReaderType = 16;

    // Null when the session had no handler of that reader type to replace.
    RkFeatureFunctionsHandler* Handler() noexcept { return slot >= 0 ? &handler : nullptr; }
    // A feature's or parameter's ModuleData naming a new object.
    std::uint64_t NewObject(std::vector<std::uint8_t> bytes, Object* next = nullptr) {
        return reinterpret_cast<std::uintptr_t>(Make(std::move(bytes), next));
    }
    Object* Make(std::vector<std::uint8_t> bytes, Object* next = nullptr) {
        objects.push_back(Object{std::move(bytes), next});
        return &objects.back();
    }
    static Object* ObjectOf(std::uint64_t moduleData) {
        return reinterpret_cast<Object*>(static_cast<std::uintptr_t>(moduleData));
    }

    int Faults() const noexcept { return faults; }
    // Sessions made and not yet released.
    int OpenSessions() const noexcept { return openSessions; }
    std::uint32_t BlocksMade() const noexcept { return blocksMade; }
    std::uint32_t BlocksRead() const noexcept { return blocksRead; }
    std::uint32_t EnumerationsListed() const noexcept { return enumerationsListed; }
    std::uint32_t EnumerationsTaken() const noexcept { return enumerationsTaken; }

private:
    static InProcessFeatureModule*& Active() {
        static InProcessFeatureModule* active = nullptr;
        return active;
    }

    static std::int32_t Present() { return 0; }
    static std::int32_t Kind(void* /*query*/) { return -1; }
    static std::uint32_t Value(void* /*feature*/) { return 0xFFFFFFFF; }

    static int Block(FeatureModuleBlock* record, const std::uint32_t* /*version*/, void* session) {
        InProcessFeatureModule* const module = Active();
        if (module == nullptr || record == nullptr) {
            return -1;
        }
        if (session != &module->sessionToken) {
            ++module->faults;
        }
        if (record->Mode == 1) {
            Object* const object = static_cast<Object*>(record->Key);
            if (object == nullptr || object->bytes.empty()) {
                ++module->faults;
                return -1;
            }
            SetModuleData(record, object->bytes.data(), static_cast<std::uint32_t>(object->bytes.size()));
            record->Next = object->next;
            ++module->blocksMade;
            return 0;
        }
        Object* const previous = static_cast<Object*>(record->Next);
        // An object read before, named again behind `previous`: only the link.
        if (record->Key != nullptr) {
            if (previous != nullptr) {
                previous->next = static_cast<Object*>(record->Key);
            }
            return 0;
        }
        if (record->Data == nullptr || record->Size == 0) {
            ++module->faults;
            return -1;
        }
        Object* const object = module->Make(std::vector<std::uint8_t>(record->Data, record->Data + record->Size));
        if (previous != nullptr) {
            previous->next = object;
        }
        record->Key = object;
        ++module->blocksRead;
        return 0;
    }

    static int Enumeration(FeatureEnumRecord* record, const std::uint32_t* /*version*/) {
        InProcessFeatureModule* const module = Active();
        if (module == nullptr || record == nullptr) {
            return -1;
        }
        if (record->Mode == 0) {
            ++module->enumerationsTaken;
            return 0;
        }
        const Object* const object = static_cast<const Object*>(record->ModuleObject);
        if (object == nullptr) {
            ++module->faults;
            return -1;
        }
        for (std::size_t i = 0; i < object->bytes.size() && i < 3; ++i) {
            FeatureEnumEntry entry;
            entry.Value = object->bytes[i];
            entry.Name = RkString(i % 2 == 0 ? "even" : "odd");
            record->Entries.Append(entry);
        }
        ++module->enumerationsListed;
        return 0;
    }

    static void CreateSession(void** session) {
        InProcessFeatureModule* const module = Active();
        if (module == nullptr) {
            return;
        }
        if (*session != nullptr) {
            ++module->faults;
        }
        *session = &module->sessionToken;
        ++module->openSessions;
    }

    static void ReleaseSession(void** session) {
        InProcessFeatureModule* const module = Active();
        if (module == nullptr) {
            return;
        }
        if (*session != &module->sessionToken) {
            ++module->faults;
        }
        *session = nullptr;
        --module->openSessions;
    }

    // The table is filled on every load, as a module's entry does.
    class Table : public RkFeatureFunctionsHandler {
    public:
        Table() : RkFeatureFunctionsHandler(RkString("Proevek"), RkString("provek30.dll"), RkString(), kReaderType) {
            Fill();
        }
        std::uint32_t LoadFunctions() override {
            Fill();
            return 0;
        }

    private:
        void Fill() {
            SetFunction(0, &InProcessFeatureModule::Present);
            SetFunction(1, &InProcessFeatureModule::Present);
            SetFunction(2, &InProcessFeatureModule::Kind);
            SetFunction(3, &InProcessFeatureModule::Value);
            SetFunction(4, &InProcessFeatureModule::Block);
            SetFunction(5, &InProcessFeatureModule::Enumeration);
            SetFunction(6, &InProcessFeatureModule::CreateSession);
            SetFunction(7, &InProcessFeatureModule::ReleaseSession);
        }
    };

    Table handler;
    std::int32_t slot = -1;
    RkFeatureFunctionsHandler* replaced = nullptr;
    std::deque<Object> objects;
    int sessionToken = 0;
    int faults = 0;
    int openSessions = 0;
    std::uint32_t blocksMade = 0;
    std::uint32_t blocksRead = 0;
    std::uint32_t enumerationsListed = 0;
    std::uint32_t enumerationsTaken = 0;
};

}  // namespace palvex::test
