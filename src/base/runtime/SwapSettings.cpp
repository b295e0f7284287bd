#include "base/runtime/SwapSettings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "win/MemoryStatus.h"
#include "win/TempFile.h"

namespace {

constexpr std::uint32_t kMemoryStatusLength = 56;

// A directory of this user (not a link) that nobody else may enter.
bool IsPrivateFolder(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return false;
    }
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The folder to use at `path`: made there, or found there private, or made
// fresh beside it. Empty when none can be had.
std::string PrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) == 0 || IsPrivateFolder(path)) {
        return path;
    }
    std::string pattern = path + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    return pattern;
}

}  // namespace

SwapSettings::~SwapSettings() {
    if (!folder.IsEmpty()) {
        ::rmdir(palvex::detail::NarrowPath(folder.GetText()).c_str());
    }
}

void SwapSettings::MakeFolder(const RkWChar* base) {
    if (base == nullptr || !folder.IsEmpty()) {
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "ZuqRCache%d", static_cast<int>(::getpid()));
    const std::string made = PrivateFolder(palvex::detail::NarrowPath(base) + name);
    if (!made.empty()) {
        Utf8ToRkString(made.c_str(), folder);
    }
}

const RkWChar* SwapSettings::GetFolder() {
    if (folder.IsEmpty()) {
        std::vector<RkWChar> buffer(260, 0);
        std::uint32_t length = GetTempPathW(static_cast<std::uint32_t>(buffer.size()), buffer.data());
        if (length > buffer.size()) {
            buffer.assign(length, 0);
            length = GetTempPathW(length, buffer.data());
        }
        // Never the current directory: a failed lookup falls back to /tmp.
        MakeFolder(length == 0 || length > buffer.size() ? u"/tmp/" : buffer.data());
    }
    return folder.IsEmpty() ? nullptr : folder.GetText();
}

void SwapSettings::SetPrefix(const RkWChar* text) {
    hasPrefix = text != nullptr;
    prefix = hasPrefix ? RkString(text) : RkString();
}

std::uint32_t SetSwapThreshold(std::uint32_t percent) {
    SwapSettings* const settings = palvex::detail::SessionSwapSettings();
    if (settings == nullptr) {
        return SwapSettings::kSwappingOff;
    }
    settings->SetMemoryThreshold(percent);
    return settings->GetMemoryThreshold();
}

std::uint32_t GetSwapThreshold() {
    const SwapSettings* const settings = palvex::detail::SessionSwapSettings();
    return settings != nullptr ? settings->GetMemoryThreshold() : SwapSettings::kSwappingOff;
}

std::uint32_t SetSwapMinimumSize(std::uint32_t faces) {
    SwapSettings* const settings = palvex::detail::SessionSwapSettings();
    if (settings == nullptr) {
        return SwapSettings::kDefaultMinimumBrepSize;
    }
    settings->SetMinimumBrepSize(faces);
    return settings->GetMinimumBrepSize();
}

std::uint32_t GetSwapMinimumSize() {
    const SwapSettings* const settings = palvex::detail::SessionSwapSettings();
    return settings != nullptr ? settings->GetMinimumBrepSize() : SwapSettings::kDefaultMinimumBrepSize;
}

void SetSwapFolder(const RkWChar* basePath) {
    if (SwapSettings* const settings = palvex::detail::SessionSwapSettings()) {
        settings->MakeFolder(basePath);
    }
}

void SetSwapFilePrefix(const RkWChar* prefix) {
    if (SwapSettings* const settings = palvex::detail::SessionSwapSettings()) {
        settings->SetPrefix(prefix);
    }
}

const RkWChar* GetSwapCacheFolder() {
    SwapSettings* const settings = palvex::detail::SessionSwapSettings();
    return settings != nullptr ? settings->GetFolder() : nullptr;
}

bool IsMemoryLow(bool relaxed, double& physicalFreeShare, double& virtualFreeShare) {
    std::uint32_t threshold = GetSwapThreshold();
    if (threshold == SwapSettings::kSwappingOff) {
        return false;
    }
    if (relaxed) {
        threshold = palvex::detail::RelaxedSwapThreshold(threshold);
    }
    MEMORYSTATUS status{};
    status.dwLength = kMemoryStatusLength;
    GlobalMemoryStatus(&status);
    physicalFreeShare =
        status.dwTotalPhys != 0 ? static_cast<double>(status.dwAvailPhys) / static_cast<double>(status.dwTotalPhys)
                                : 0.0;
    virtualFreeShare = status.dwTotalVirtual != 0 ? static_cast<double>(status.dwAvailVirtual) /
                                                        static_cast<double>(status.dwTotalVirtual)
                                                  : 0.0;
    const std::int32_t freeLimit = static_cast<std::int32_t>(100u - threshold);
    return virtualFreeShare * 100.0 <= static_cast<double>(freeLimit);
}

std::int32_t SwapReserved(std::uint64_t /*first*/, std::uint64_t /*second*/) { return -1; }

namespace palvex::detail {

std::uint32_t RelaxedSwapThreshold(std::uint32_t threshold) noexcept {
    const std::int32_t t = static_cast<std::int32_t>(threshold);
    if (t >= 100) {
        return threshold;
    }
    return static_cast<std::uint32_t>(t + ((100 - t) * 3) / 4);
}

}  // namespace palvex::detail
