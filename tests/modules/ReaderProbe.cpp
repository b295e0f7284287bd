/*
 * Keeps one process-wide record of events, noted values and initialiser counts, which modules
 * write and tests read back. Clear starts a new test's record and snapshots the initialiser
 * counts, against which later loads are measured.
 */
#include "ReaderProbe.h"

#include <map>
#include <utility>

namespace readerprobe {
namespace {

// Built on first use, as are the other stores here, so a module's static initialiser can record
// before this file's own statics would have been set up.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

std::map<std::string, int>& Initialisers() {
    static std::map<std::string, int> counts;
    return counts;
}

const void*& Table() {
    static const void* table = nullptr;
    return table;
}

std::map<std::string, std::uintptr_t>& Notes() {
    static std::map<std::string, std::uintptr_t> notes;
    return notes;
}

// The initialiser counts when Clear last ran.
std::map<std::string, int>& InitialisersAtClear() {
    static std::map<std::string, int> counts;
    return counts;
}

const void*& Watched() {
    static const void* log = nullptr;
    return log;
}

}  // namespace

void Record(const std::string& event) { Log().push_back(event); }
const std::vector<std::string>& Events() { return Log(); }
// The running initialiser counts, the kept table and the watched log survive a clear.
void Clear() {
    Log().clear();
    Notes().clear();
    InitialisersAtClear() = Initialisers();
}

int InitialiserCount(const std::string& root) {
    const auto found = Initialisers().find(root);
    return found == Initialisers().end() ? 0 : found->second;
}

int InitialisersSinceClear(const std::string& root) {
    const auto found = InitialisersAtClear().find(root);
    return InitialiserCount(root) - (found == InitialisersAtClear().end() ? 0 : found->second);
}

// With "A" counted before the last Clear and "B" not, {"init A", "init B", "entry"} becomes {"init
// B", "entry"}; the order is kept. A root is in the snapshot only once it has been counted, so
// presence alone is enough.
std::vector<std::string> Expected(std::vector<std::string> events) {
    std::vector<std::string> seen;
    for (std::string& event : events) {
        const bool initialiser = event.rfind("init ", 0) == 0;
        if (!initialiser || InitialisersAtClear().count(event.substr(5)) == 0) {
            seen.push_back(std::move(event));
        }
    }
    return seen;
}

void CountInitialiser(const std::string& root) {
    ++Initialisers()[root];
    Record("init " + root);
}

void KeepTable(const void* table) { Table() = table; }
const void* KeptTable() { return Table(); }

void Note(const std::string& key, std::uintptr_t value) { Notes()[key] = value; }

std::uintptr_t Noted(const std::string& key) {
    const auto found = Notes().find(key);
    return found == Notes().end() ? 0 : found->second;
}

void WatchLog(const void* log) { Watched() = log; }
const void* WatchedLog() { return Watched(); }

}  // namespace readerprobe
