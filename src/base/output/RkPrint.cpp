#include "base/output/RkPrint.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "base/output/RkMessageText.h"
#include "base/output/RkReportState.h"
#include "win/TextConversion.h"
#include "win/WideFormat.h"

namespace {

using palvex::detail::Reporting;

constexpr std::size_t kBufferUnits = 1024;
constexpr std::u16string_view kIndentUnit = u"   ";
constexpr RkWChar kNoTraceFileName[] = u"Unable-to-open-trace-file";

// A formatted text as the 1024-unit buffer of the Windows run time holds it.
struct Formatted {
    std::u16string text;
    int length = 0;  // negative when cut
};

Formatted FormatCut(const RkWChar* format, va_list args) {
    Formatted result{FormatWideV(format, args), 0};
    if (result.text.size() >= kBufferUnits) {
        result.text.resize(kBufferUnits - 1);
        result.length = -1;
    } else {
        result.length = static_cast<int>(result.text.size());
    }
    return result;
}

Formatted FormatCutList(const RkWChar* format, ...) {
    va_list args;
    va_start(args, format);
    Formatted result = FormatCut(format, args);
    va_end(args);
    return result;
}

std::string ToUtf8(std::u16string_view text) {
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) {
        return {};
    }
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, bytes.data(), needed);
    return bytes;
}

void WriteBytes(std::FILE* stream, const std::string& bytes) {
    if (!bytes.empty()) {
        std::fwrite(bytes.data(), 1, bytes.size(), stream);
    }
}

// Files the library opened itself get the CR LF ends of a text-mode file.
void WriteToTrace(std::u16string_view text) {
    const auto& state = Reporting();
    if (state.traceStream == nullptr) {
        return;
    }
    if (!state.traceIsOwnFile) {
        WriteBytes(state.traceStream, ToUtf8(text));
        return;
    }
    std::u16string converted;
    converted.reserve(text.size() + text.size() / 8);
    for (const RkWChar unit : text) {
        if (unit == u'\n') {
            converted.push_back(u'\r');
        }
        converted.push_back(unit);
    }
    WriteBytes(state.traceStream, ToUtf8(converted));
}

// The console of the library's own messages is standard error: standard
// output belongs to the program, which names it as the trace stream if it
// wants the messages there.
void WriteToConsole(std::u16string_view text) {
    WriteBytes(stderr, ToUtf8(text));
    std::fflush(stderr);
}

std::u16string Indentation() {
    std::u16string indent;
    for (int level = 0; level < Reporting().indentLevel; ++level) {
        indent += kIndentUnit;
    }
    return indent;
}

// Where PrintText sends a text it formatted.
void Emit(std::u16string_view text) {
    const auto& state = Reporting();
    WriteToTrace(text);
    if (state.consoleEcho) {
        WriteToConsole(text);
    }
}

struct ReportHeadings {
    const RkWChar* withContextKey;
    const RkWChar* withContext;
    const RkWChar* plainKey;
    const RkWChar* plain;
};

constexpr ReportHeadings kErrorHeadings{u"GENERAL:17", u"\n  ERROR %d : [%s]\n", u"GENERAL:1", u"\n  ERROR %d : \n  "};
constexpr ReportHeadings kWarningHeadings{u"GENERAL:18", u"\n  WARNING %d : [%s]\n", u"GENERAL:2",
                                          u"\n  WARNING %d :\n  "};

void Report(const ReportHeadings& headings, std::uint32_t number, const RkWChar* context, const RkWChar* format,
            va_list args) {
    const Formatted message = FormatCut(format, args);
    const int count = static_cast<int>(number);
    const Formatted heading =
        context != nullptr
            ? FormatCutList(GetMsgFormat(headings.withContextKey, headings.withContext), count, context)
            : FormatCutList(GetMsgFormat(headings.plainKey, headings.plain), count);
    const auto& state = Reporting();
    if (state.traceStream != nullptr) {
        WriteToTrace(heading.text);
        WriteToTrace(message.text);
    } else {
        WriteToConsole(heading.text);
        WriteToConsole(message.text);
    }
    if (state.consoleEcho) {
        WriteToConsole(heading.text);
        WriteToConsole(message.text);
    }
}

void StartReport(std::FILE* stream, bool ownFile) {
    auto& state = Reporting();
    state.errorCount = 0;
    state.warningCount = 0;
    state.indentLevel = 0;
    state.traceStream = stream;
    state.traceIsOwnFile = ownFile;
    if (stream != nullptr) {
        std::setvbuf(stream, nullptr, _IONBF, 0);
    }
}

// A trace file the library opened goes when another report starts.
void CloseOwnTraceFile() {
    auto& state = Reporting();
    if (state.traceIsOwnFile && state.traceStream != nullptr) {
        std::fclose(state.traceStream);
    }
    state.traceStream = nullptr;
    state.traceIsOwnFile = false;
}

std::u16string ToCrLfEnds(std::u16string_view text) {
    std::u16string result;
    result.reserve(text.size() + text.size() / 4 + 1);
    RkWChar previous = 0;
    for (const RkWChar unit : text) {
        if (unit == u'\n' && previous != u'\r') {
            result.push_back(u'\r');
        }
        result.push_back(unit);
        previous = unit;
    }
    return result;
}

std::u16string DecodeUtf8(const std::string& bytes) {
    if (bytes.empty()) {
        return {};
    }
    const int length = static_cast<int>(bytes.size());
    const int needed = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
    if (needed <= 0) {
        return {};
    }
    std::u16string text(static_cast<std::size_t>(needed), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, text.data(), needed);
    return text;
}

}  // namespace

int PrintText(const RkWChar* format, ...) {
    va_list args;
    va_start(args, format);
    const int length = palvex::detail::PrintTextV(format, args);
    va_end(args);
    return length;
}

int palvex::detail::PrintTextV(const RkWChar* format, va_list args) {
    const Formatted formatted = FormatCut(format, args);
    Emit(formatted.text);
    return formatted.length;
}

int ReportError(const RkWChar* context, const RkWChar* format, ...) {
    const std::uint32_t number = ++Reporting().errorCount;
    va_list args;
    va_start(args, format);
    Report(kErrorHeadings, number, context, format, args);
    va_end(args);
    return 0;
}

int ReportWarning(const RkWChar* context, const RkWChar* format, ...) {
    const std::uint32_t number = ++Reporting().warningCount;
    va_list args;
    va_start(args, format);
    Report(kWarningHeadings, number, context, format, args);
    va_end(args);
    return 0;
}

int PrintToConsole(const RkWChar* format, ...) {
    va_list args;
    va_start(args, format);
    const std::u16string text = FormatWideV(format, args);
    va_end(args);
    WriteToConsole(text);
    return 0;
}

int PrintIndented(const RkWChar* format, ...) {
    va_list args;
    va_start(args, format);
    const Formatted formatted = FormatCut(format, args);
    va_end(args);
    const std::u16string text = Indentation() + formatted.text;
    Emit(text);
    const int level = Reporting().indentLevel;
    return formatted.length + 8 * (level > 0 ? level : 0);
}

int AddIndentLevel(int amount) {
    auto& state = Reporting();
    state.indentLevel += amount;
    return state.indentLevel;
}

namespace {

void SetTraceFileName(palvex::detail::ReportState& state, std::u16string_view name) {
    auto copy = std::make_unique<RkWChar[]>(name.size() + 1);
    name.copy(copy.get(), name.size());
    copy[name.size()] = 0;
    state.traceFileName = std::move(copy);
}

}  // namespace

void OpenTraceFile(const RkWChar* path) {
    CloseOwnTraceFile();
    StartReport(nullptr, false);
    auto& state = Reporting();
    SetTraceFileName(state, kNoTraceFileName);
    if (path == nullptr) {
        return;
    }
    const std::u16string_view wide(path);
    // Standard output only when the caller names it; it then becomes
    // unbuffered, as every trace stream does.
    if (wide == u"stdout") {
        StartReport(stdout, false);
        SetTraceFileName(state, wide);
        return;
    }
    // Read and write, so that the trace text can be read back.
    std::FILE* file = std::fopen(ToUtf8(wide).c_str(), "w+b");
    if (file == nullptr) {
        return;
    }
    StartReport(file, true);
    SetTraceFileName(state, wide);
}

// The library's own trace file handed back stays open and keeps its line ends.
void SetTraceStream(std::FILE* stream) {
    const auto& state = Reporting();
    const bool same = stream != nullptr && stream == state.traceStream;
    const bool ownFile = same && state.traceIsOwnFile;
    if (!same) {
        CloseOwnTraceFile();
    }
    StartReport(stream, ownFile);
}

void CloseTraceFile() {
    auto& state = Reporting();
    if (state.traceStream != nullptr && state.traceStream != stdout && state.traceStream != stderr) {
        std::fclose(state.traceStream);
    }
    state.traceStream = stderr;
    state.traceIsOwnFile = false;
}

std::FILE* GetTraceStream() { return Reporting().traceStream; }

const RkWChar* GetTraceFileName() {
    const auto& name = Reporting().traceFileName;
    return name != nullptr ? name.get() : u"";
}

void SetConsoleEcho(std::uint8_t echo) { Reporting().consoleEcho = echo != 0; }

void GetReportCounts(std::uint32_t& errors, std::uint32_t& warnings) {
    errors = Reporting().errorCount;
    warnings = Reporting().warningCount;
}

void PrintReportSummary() {
    const RkOutputFunctions::PrintFunction print = GetOutputFunctions().print;
    const auto& state = Reporting();
    if (state.errorCount == 0 && state.warningCount == 0) {
        print(GetMsgFormat(u"GENERAL:7", u"\nNo error, no warning\n"));
        return;
    }
    const RkWChar* const rule = GetMsgFormat(u"GENERAL:3", u"  *******************************************\n");
    print(u"\n");
    print(rule);
    print(GetMsgFormat(u"GENERAL:4", u"  %d ERRORS\n"), static_cast<int>(state.errorCount));
    print(GetMsgFormat(u"GENERAL:5", u"  %d WARNINGS\n"), static_cast<int>(state.warningCount));
    print(u"\n");
    print(GetMsgFormat(u"GENERAL:6", u"  See details in file :\n"));
    print(u"  %s\n", GetTraceFileName());
    print(rule);
}

RkWChar* ReadTraceText() { return ReadStreamText(Reporting().traceStream); }

RkWChar* ReadStreamText(std::FILE* stream) {
    if (stream == nullptr) {
        return nullptr;
    }
    std::fflush(stream);
    std::rewind(stream);
    struct stat status {};
    if (fstat(fileno(stream), &status) != 0) {
        return nullptr;
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    char piece[4096];
    std::size_t read = 0;
    while ((read = std::fread(piece, 1, sizeof piece, stream)) > 0) {
        bytes.append(piece, read);
    }
    // Writing may follow: a stream switches from reading only after a seek.
    std::fseek(stream, 0, SEEK_END);
    const std::u16string text = ToCrLfEnds(DecodeUtf8(bytes));
    auto* const result = static_cast<RkWChar*>(std::malloc((text.size() + 1) * sizeof(RkWChar)));
    if (result == nullptr) {
        return nullptr;
    }
    std::memcpy(result, text.data(), text.size() * sizeof(RkWChar));
    result[text.size()] = u'\0';
    return result;
}
