/*
 * Reads /proc/meminfo line by line into a cleared record, then derives the load and the virtual
 * figures from the physical ones. A figure whose line is absent stays 0.
 */
#include "win/MemoryStatus.h"

#include <cstdio>
#include <cstring>

namespace {

// The value of one "Name:  N kB" line, in bytes; false when it is not that line.
bool ParseKilobytes(const char* line, const char* name, std::uint64_t& bytes) {
    const std::size_t length = std::strlen(name);
    // The colon must follow at once, so a longer name that merely begins with this one does not
    // match.
    if (std::strncmp(line, name, length) != 0 || line[length] != ':') {
        return false;
    }
    unsigned long long kilobytes = 0;
    if (std::sscanf(line + length + 1, "%llu", &kilobytes) != 1) {
        return false;
    }
    bytes = static_cast<std::uint64_t>(kilobytes) * 1024u;
    return true;
}

}  // namespace

void GlobalMemoryStatus(MEMORYSTATUS* status) {
    if (status == nullptr) {
        return;
    }
    // The caller's dwLength is the one field that survives the clearing.
    const std::uint32_t length = status->dwLength;
    std::memset(status, 0, sizeof(*status));
    status->dwLength = length;
    status->dwMemoryLoad = 100;
    std::FILE* const file = std::fopen("/proc/meminfo", "re");
    if (file == nullptr) {
        return;
    }
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        (void)(ParseKilobytes(line, "MemTotal", status->dwTotalPhys) ||
               ParseKilobytes(line, "MemAvailable", status->dwAvailPhys) ||
               ParseKilobytes(line, "SwapTotal", status->dwTotalPageFile) ||
               ParseKilobytes(line, "SwapFree", status->dwAvailPageFile));
    }
    std::fclose(file);
    // Keeps the quotient below at most 100, so the unsigned subtraction cannot wrap.
    if (status->dwAvailPhys > status->dwTotalPhys) {
        status->dwAvailPhys = status->dwTotalPhys;
    }
    status->dwTotalVirtual = status->dwTotalPhys;
    status->dwAvailVirtual = status->dwAvailPhys;
    // With 16000 in total and 4000 available, the load is 100 - 25 = 75. A total of 0 keeps the
    // preset 100 and avoids a division by zero.
    if (status->dwTotalPhys != 0) {
        status->dwMemoryLoad =
            static_cast<std::uint32_t>(100 - (status->dwAvailPhys * 100) / status->dwTotalPhys);
    }
}
