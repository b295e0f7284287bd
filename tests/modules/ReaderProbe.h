#pragma once
// The reader tests' probe: the fake reader modules and the tests link it, so
// both see one ordered record of what happened (module initialisers, entry
// calls, load callbacks, fast checks, what a load saw).

#include <cstdint>
#include <string>
#include <vector>

#define READER_PROBE_API __attribute__((visibility("default")))

namespace readerprobe {

READER_PROBE_API void Record(const std::string& event);
READER_PROBE_API const std::vector<std::string>& Events();
READER_PROBE_API void Clear();
// Initialiser runs of one module root since the process started.
READER_PROBE_API int InitialiserCount(const std::string& root);
// Modules stay loaded for the whole process, so only a module's first load
// runs its initialiser, whichever test makes it. Runs since Clear last ran:
READER_PROBE_API int InitialisersSinceClear(const std::string& root);
// and `events` without the initialiser events of the modules already loaded
// when Clear last ran: what a test that loads them sees.
READER_PROBE_API std::vector<std::string> Expected(std::vector<std::string> events);
READER_PROBE_API void CountInitialiser(const std::string& root);
// The output table a module's SetPrintFunctions last kept.
READER_PROBE_API void KeepTable(const void* table);
READER_PROBE_API const void* KeptTable();
// Values a module noted during a load, by name; 0 when never noted.
READER_PROBE_API void Note(const std::string& key, std::uintptr_t value);
READER_PROBE_API std::uintptr_t Noted(const std::string& key);
// A log the test watches: a module notes its Silent flag during a load.
READER_PROBE_API void WatchLog(const void* log);
READER_PROBE_API const void* WatchedLog();

}  // namespace readerprobe
