/*
 * Turns a status with its place and message into two pieces of text and passes them to a
 * replaceable sink. The three public report functions all end in Report, which sends its text
 * through KitDebugPrint.
 */
#include "iw/rk/IwRkReport.h"

#include <cstdio>

namespace {
constinit palvex::detail::KitDebugSink debugSink = nullptr;
constinit void* debugSinkUser = nullptr;

void Report(std::uint32_t code, const char* file, std::int32_t line, const char* message) {
    if (file == nullptr || message == nullptr) return;
    // One more for the terminating zero: a line holds up to the full length.
    char text[palvex::detail::kReportBufferLength + 1];
    // The format uses %ld, which needs a long whatever type std::int32_t is.
    const long where = static_cast<long>(line);
    switch (code) {
    case 1023:
        std::snprintf(text, sizeof text, "Warning in %s at %6ld -- \n           ", file, where);
        break;
    case 1024:
        std::snprintf(text, sizeof text, "Message in %s at %6ld -- \n           ", file, where);
        break;
    case 1005:
        std::snprintf(text, sizeof text, "Assert Failure in %s at %6ld -- \n            ", file, where);
        break;
    // Any other code is printed as a number padded to six places, so 7 appears as "Error #     7".
    default:
        std::snprintf(text, sizeof text, "Error #%6ld, in %s at %6ld -- \n            ", static_cast<long>(code), file,
                      where);
        break;
    }
    KitDebugPrint(text);
    // The buffer is reused, so a sink that wants to keep the first piece must copy it.
    std::snprintf(text, sizeof text, "         Message=%s\n", message);
    KitDebugPrint(text);
}
}  // namespace

void ReportKitStatus(std::uint32_t code, const char* file, std::int32_t line, const char* message) {
    Report(code, file, line, message);
}

void palvex::ReportKitStatus(std::uint32_t code, const char* file, std::int32_t line, const char* message) {
    Report(code, file, line, message);
}

void ReportToolkitError(std::uint32_t code, const char* file, std::int32_t line, const char* message) {
    ::ReportKitStatus(code, file, line, message);
}

void KitDebugPrint(const char* text) {
    if (debugSink != nullptr && text != nullptr) debugSink(text, debugSinkUser);
}

// The user pointer is passed back with every text, so it must stay usable until the sink is
// replaced.
void palvex::detail::SetKitDebugSink(KitDebugSink sink, void* user) noexcept {
    debugSink = sink;
    debugSinkUser = user;
}
