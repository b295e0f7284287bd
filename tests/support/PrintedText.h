#pragma once
// Test support shared by the test areas.

#include <cstdarg>
#include <string>
#include <vector>

#include "base/output/RkOutputFunctions.h"
#include "win/TextConversion.h"
#include "win/WideFormat.h"

namespace palvex::test {

// Records what the library prints through slot 0 of the output table, as a
// host would see it; the default table is back when the recorder goes.
class PrintedText {
public:
    PrintedText() {
        Buffer().clear();
        Calls().clear();
        RkOutputFunctions table = DefaultOutputFunctions();
        table.print = &Record;
        SetOutputFunctions(&table);
    }
    ~PrintedText() {
        const RkOutputFunctions defaults = DefaultOutputFunctions();
        SetOutputFunctions(&defaults);
    }
    PrintedText(const PrintedText&) = delete;
    PrintedText& operator=(const PrintedText&) = delete;

    // The text recorded so far, in UTF-8; the record starts again.
    std::string Take() {
        const std::u16string text = std::move(Buffer());
        Buffer().clear();
        Calls().clear();
        return Utf8(text);
    }

    // What each print call printed, in order, in UTF-8; the record starts
    // again.
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> calls;
        for (const std::u16string& call : Calls()) {
            calls.push_back(Utf8(call));
        }
        Buffer().clear();
        Calls().clear();
        return calls;
    }

private:
    static std::string Utf8(const std::u16string& text) {
        if (text.empty()) {
            return {};
        }
        const int length = static_cast<int>(text.size());
        const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0);
        std::string bytes(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, bytes.data(), needed);
        return bytes;
    }
    static std::vector<std::u16string>& Calls() {
        static std::vector<std::u16string> calls;
        return calls;
    }
    static std::u16string& Buffer() {
        static std::u16string text;
        return text;
    }
    static int Record(const RkWChar* format, ...) {
        va_list args;
        va_start(args, format);
        const std::u16string text = FormatWideV(format, args);
        va_end(args);
        Buffer() += text;
        Calls().push_back(text);
        return static_cast<int>(text.size());
    }
};

}  // namespace palvex::test
