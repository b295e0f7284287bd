#pragma once
// Status reports of the toolkit and the library's toolkit side, and the
// diagnostic text sink, which discards what it is given.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

// Formats a report of the status when both the file and the message are
// given and hands it to KitDebugPrint; without either it does nothing. The
// conversions and the toolkit-side adapters report through this one.
PALVEX_API void ReportKitStatus(std::uint32_t code, const char* file, std::int32_t line, const char* message);
// The toolkit's own error points; forwards to ReportKitStatus.
PALVEX_API void ReportToolkitError(std::uint32_t code, const char* file, std::int32_t line, const char* message);
// The diagnostic sink: discards the text.
PALVEX_API void KitDebugPrint(const char* text);

namespace palvex {
// The entry of the B-rep services and the solver utilities; the same report.
PALVEX_API void ReportKitStatus(std::uint32_t code, const char* file, std::int32_t line, const char* message);
}  // namespace palvex

namespace palvex::detail {
// Where KitDebugPrint's text goes instead of nowhere; for tests. Null
// restores discarding.
using KitDebugSink = void (*)(const char* text, void* user);
PALVEX_API void SetKitDebugSink(KitDebugSink sink, void* user) noexcept;
// The longest text one report line hands to the sink.
inline constexpr int kReportBufferLength = 2000;
}  // namespace palvex::detail
