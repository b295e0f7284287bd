#include "ReaderProbe.h"

#include <map>

namespace readerprobe {
namespace {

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

}  // namespace

void Record(const std::string& event) { Log().push_back(event); }
const std::vector<std::string>& Events() { return Log(); }
void Clear() { Log().clear(); }

int InitialiserCount(const std::string& root) {
    const auto found = Initialisers().find(root);
    return found == Initialisers().end() ? 0 : found->second;
}

void CountInitialiser(const std::string& root) {
    ++Initialisers()[root];
    Record("init " + root);
}

void KeepTable(const void* table) { Table() = table; }
const void* KeptTable() { return Table(); }

}  // namespace readerprobe
