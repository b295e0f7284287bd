/*
 * Holds the settings a test chooses and hands them to the fake feature module's entry and
 * callbacks when they run. Settings persist from one load to the next until a setter changes them,
 * while events and pointers go on to the reader probe.
 */
#include "FeatureProbe.h"

#include <deque>
#include <string>

#include "ReaderProbe.h"

namespace {

std::int32_t entryMode = FEATUREPROBE_FILL_ALL;
std::int32_t kindStatus = 0;
std::int32_t kindCode = -1;
std::uint32_t moduleValue = 0;
void (*entryHook)(void*) = nullptr;
// A deque keeps the objects where they are as it grows.
std::deque<FeatureProbeObject> objects;

}  // namespace

extern "C" {

int32_t featureprobe_entry_mode(void) { return entryMode; }
void featureprobe_set_entry_mode(int32_t mode) { entryMode = mode; }
int32_t featureprobe_kind_status(void) { return kindStatus; }
int32_t featureprobe_kind(void) { return kindCode; }
void featureprobe_set_kind(int32_t status, int32_t kind) {
    kindStatus = status;
    kindCode = kind;
}
uint32_t featureprobe_value(void) { return moduleValue; }
void featureprobe_set_value(uint32_t value) { moduleValue = value; }
void featureprobe_record(const char* event) { readerprobe::Record(event); }
// The event text is also the note's key: repeating an event adds another record entry but replaces
// the pointer noted before.
void featureprobe_record_pointer(const char* event, const void* pointer) {
    readerprobe::Record(event);
    readerprobe::Note(event, reinterpret_cast<std::uintptr_t>(pointer));
}
void featureprobe_run_entry_hook(void* handler) {
    if (entryHook != nullptr) {
        entryHook(handler);
    }
}
void featureprobe_set_entry_hook(void (*hook)(void* handler)) { entryHook = hook; }
FeatureProbeObject* featureprobe_new_object(uint32_t value, FeatureProbeObject* next) {
    objects.push_back(FeatureProbeObject{value, next});
    return &objects.back();
}
// Every pointer handed out by featureprobe_new_object dangles after this, including the Next links
// between objects.
void featureprobe_clear_objects(void) { objects.clear(); }

}  // extern "C"
