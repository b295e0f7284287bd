#include "base/output/RkMessageText.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

#include "base/output/MessageFileScrambler.h"
#include "base/output/RkPrint.h"
#include "base/runtime/RkTempStream.h"
#include "win/LibraryLoader.h"
#include "win/TextConversion.h"

namespace {

constexpr int kMaxSections = 256;
constexpr int kResultBuffers = 20;
constexpr int kResultUnits = 512;
constexpr std::size_t kMaxKeyUnits = 255;
constexpr int kBlockSize = 256;

struct SectionTable {
    int count = 0;
    RkWChar* names[kMaxSections] = {};
    std::FILE* streams[kMaxSections] = {};
};

// Plain storage: no static destructor runs at an unload of unknown order.
SectionTable sections;
RkWChar resultBuffers[kResultBuffers][kResultUnits];
int lastBuffer = kResultBuffers - 1;
HMODULE messageModule = nullptr;
KopaOrGetTxtFunction messageEntry = nullptr;

RkWChar* NextBuffer() {
    lastBuffer = (lastBuffer + 1) % kResultBuffers;
    return resultBuffers[lastBuffer];
}

std::string Utf8(const RkWChar* text) {
    std::string out;
    if (text == nullptr || *text == 0) {
        return out;
    }
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0);
    if (needed <= 0) {
        return out;
    }
    out.resize(static_cast<std::size_t>(needed));
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), needed);
    out.pop_back();
    return out;
}

std::u16string Wide(const char* text) {
    std::u16string out;
    if (text == nullptr || *text == 0) {
        return out;
    }
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    out.resize(static_cast<std::size_t>(needed));
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), needed);
    out.pop_back();
    return out;
}

// A name that can stand in a path as one component.
bool IsPlainName(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..") {
        return false;
    }
    return name.find_first_of(std::u16string_view(u"/\\\0", 3)) == std::u16string_view::npos;
}

RkWChar* MallocCopy(const RkWChar* text) {
    const std::size_t units = std::char_traits<RkWChar>::length(text) + 1;
    auto* copy = static_cast<RkWChar*>(std::malloc(units * sizeof(RkWChar)));
    if (copy != nullptr) {
        std::char_traits<RkWChar>::copy(copy, text, units);
    }
    return copy;
}

int FindSection(std::u16string_view name) {
    for (int i = 0; i < sections.count; ++i) {
        if (name == sections.names[i]) {
            return i;
        }
    }
    return -1;
}

// One whole line of UTF-16LE units without its LF (and a CR before it);
// false at the end of the stream.
bool ReadLine(std::FILE* stream, std::u16string& line) {
    line.clear();
    bool any = false;
    for (;;) {
        const int low = std::fgetc(stream);
        const int high = low == EOF ? EOF : std::fgetc(stream);
        if (high == EOF) {
            return any;
        }
        any = true;
        const auto unit = static_cast<RkWChar>(low | (high << 8));
        if (unit == u'\n') {
            if (!line.empty() && line.back() == u'\r') {
                line.pop_back();
            }
            return true;
        }
        line.push_back(unit);
    }
}

RkWChar EscapedUnit(RkWChar unit) {
    switch (unit) {
        case u'b': return 8;
        case u'f': return 12;
        case u'n': return 10;
        case u'r': return 13;
        case u't': return 9;
        case u'v': return 11;
        default: return unit;
    }
}

// The text with its escapes replaced, cut to fit one result buffer.
const RkWChar* CopyMessage(std::u16string_view text) {
    RkWChar* buffer = NextBuffer();
    int used = 0;
    for (std::size_t i = 0; i < text.size() && used < kResultUnits - 1; ++i) {
        if (text[i] != u'\\') {
            buffer[used++] = text[i];
            continue;
        }
        if (++i == text.size()) {
            break;
        }
        buffer[used++] = EscapedUnit(text[i]);
    }
    buffer[used] = 0;
    return buffer;
}

const RkWChar* FindInStream(std::FILE* stream, const std::u16string& prefix, const RkWChar* defaultText) {
    std::rewind(stream);
    std::u16string line;
    while (ReadLine(stream, line)) {
        if (!line.empty() && line[0] == u'#') {
            continue;
        }
        if (line.compare(0, prefix.size(), prefix) == 0) {
            return CopyMessage(std::u16string_view(line).substr(prefix.size()));
        }
    }
    return defaultText;
}

// Registers the section on first sight; its index, -1 when it is not (yet)
// available.
int SectionIndex(const std::u16string& section) {
    const int found = FindSection(section);
    if (found >= 0) {
        return found;
    }
    const char* folder = std::getenv("KOPAMSGS");
    const char* language = std::getenv("KOPALNG");
    if (folder == nullptr || language == nullptr) {
        return OpenMessageFile(section.c_str(), nullptr, Wide(language).c_str());
    }
    const std::u16string wideLanguage = Wide(language);
    if (!IsPlainName(wideLanguage)) {
        return -1;
    }
    const std::u16string path = Wide(folder) + u"/" + section + u"." + wideLanguage;
    return OpenMessageFile(section.c_str(), path.c_str(), wideLanguage.c_str());
}

// Splits like strtok on ':': the section and the number, empty when missing.
void SplitKey(std::u16string_view key, std::u16string& section, std::u16string& number) {
    std::u16string* tokens[] = {&section, &number};
    std::size_t at = 0;
    for (std::u16string* token : tokens) {
        while (at < key.size() && key[at] == u':') {
            ++at;
        }
        const std::size_t end = std::min(key.find(u':', at), key.size());
        *token = key.substr(at, end - at);
        at = end;
    }
}

// The argument-taking items of a format: size prefix and letter per
// conversion, "*" per star.
std::vector<std::u16string> ArgumentItems(const RkWChar* format) {
    std::vector<std::u16string> items;
    for (const RkWChar* p = format; p != nullptr && *p != 0; ++p) {
        if (*p != u'%') {
            continue;
        }
        if (p[1] == u'%') {
            ++p;
            continue;
        }
        ++p;
        while (*p != 0 && std::u16string_view(u"-+ #0").find(*p) != std::u16string_view::npos) ++p;
        if (*p == u'*') {
            items.emplace_back(u"*");
            ++p;
        }
        while (*p >= u'0' && *p <= u'9') ++p;
        if (*p == u'.') {
            ++p;
            if (*p == u'*') {
                items.emplace_back(u"*");
                ++p;
            }
            while (*p >= u'0' && *p <= u'9') ++p;
        }
        std::u16string item;
        while (*p != 0 && std::u16string_view(u"hlLIwzjt0123456789").find(*p) != std::u16string_view::npos) {
            item.push_back(*p++);
        }
        if (*p == 0) {
            items.push_back(item);
            break;
        }
        item.push_back(*p);
        items.push_back(item);
    }
    return items;
}

}  // namespace

const RkWChar* GetMsgText(const RkWChar* key, const RkWChar* defaultText) {
    if (messageEntry != nullptr) {
        RkWChar* buffer = NextBuffer();
        return messageEntry(key, defaultText, buffer, kResultUnits) >= 1 ? buffer : defaultText;
    }
    if (key == nullptr) {
        return defaultText;
    }
    const std::u16string_view keyText(key);
    if (keyText.size() > kMaxKeyUnits) {
        return defaultText;
    }
    std::u16string section;
    std::u16string number;
    SplitKey(keyText, section, number);
    if (number.empty() || !IsPlainName(section)) {
        return defaultText;
    }
    const int index = SectionIndex(section);
    if (index < 0 || sections.streams[index] == nullptr) {
        return defaultText;
    }
    return FindInStream(sections.streams[index], number + u":", defaultText);
}

bool FormatArgumentsMatch(const RkWChar* candidate, const RkWChar* reference) {
    return ArgumentItems(candidate) == ArgumentItems(reference);
}

const RkWChar* GetMsgFormat(const RkWChar* key, const RkWChar* defaultFormat) {
    const RkWChar* text = GetMsgText(key, defaultFormat);
    if (text == defaultFormat || text == nullptr) {
        return defaultFormat;
    }
    return FormatArgumentsMatch(text, defaultFormat) ? text : defaultFormat;
}

std::int32_t LoadMessageDll(const RkWChar* path) {
    UnloadMessageDll();
    dlerror();
    messageModule = LoadLibraryW(path);
    const std::string narrowPath = Utf8(path);
    if (messageModule == nullptr) {
        const char* reason = dlerror();
        std::fprintf(stderr, "Error in loading resource DLL %s\n", narrowPath.c_str());
        std::fprintf(stderr, "%s\n", reason != nullptr ? reason : "");
        return 0;
    }
    messageEntry = reinterpret_cast<KopaOrGetTxtFunction>(GetProcAddress(messageModule, "KopaOrGetTxt"));
    if (messageEntry == nullptr) {
        const char* reason = dlerror();
        std::fprintf(stderr, "No message function in DLL %s\n", narrowPath.c_str());
        std::fprintf(stderr, "%s\n", reason != nullptr ? reason : "");
    }
    return 1;
}

void UnloadMessageDll() {
    if (messageModule != nullptr) {
        FreeLibrary(messageModule);
    }
    messageModule = nullptr;
    messageEntry = nullptr;
}

void FreeMessageFiles() {
    for (int i = 0; i < sections.count; ++i) {
        std::free(sections.names[i]);
        if (sections.streams[i] != nullptr) {
            std::fclose(sections.streams[i]);
        }
        sections.names[i] = nullptr;
        sections.streams[i] = nullptr;
    }
    sections.count = 0;
}

std::int32_t OpenMessageFile(const RkWChar* section, const RkWChar* path, const RkWChar* language) {
    if (sections.count >= kMaxSections || section == nullptr) {
        return -1;
    }
    std::FILE* stream = nullptr;
    if (path != nullptr) {
        const std::string narrowPath = Utf8(path);
        std::FILE* file = narrowPath.empty() ? nullptr : std::fopen(narrowPath.c_str(), "rb");
        if (file == nullptr) {
            std::fprintf(stderr, "Unable to read message file %s.\n", narrowPath.c_str());
            std::fprintf(stderr, "\n");
            return -1;
        }
        stream = CreateTempStream();
        if (stream == nullptr) {
            std::fclose(file);
            return -1;
        }
        const std::int32_t decoded = DecodeMessageFile(file, stream, section, language);
        std::fclose(file);
        std::fflush(stream);
        if (decoded != 0) {
            std::fclose(stream);
            return -1;
        }
    }
    RkWChar* name = MallocCopy(section);
    if (name == nullptr) {
        if (stream != nullptr) {
            std::fclose(stream);
        }
        return -1;
    }
    sections.names[sections.count] = name;
    sections.streams[sections.count] = stream;
    return sections.count++;
}

std::int32_t DecodeMessageFile(std::FILE* file, std::FILE* stream, const RkWChar* section, const RkWChar* language) {
    if (file == nullptr || stream == nullptr) {
        return -1;
    }
    std::uint8_t key[kBlockSize];
    palvex::detail::MessageFileKeySequence(key);
    SetDecodeSquare(key, kBlockSize);
    std::uint8_t block[kBlockSize];
    if (std::fread(block, 1, kBlockSize, file) != kBlockSize) {
        return -1;
    }
    UnscrambleWithGlobalSquare(block, kBlockSize, block);
    const void* end = std::memchr(block, 0, kBlockSize);
    const std::string header = "FICHIER de MESSAGES:" + Utf8(section) + ":" + Utf8(language) + "\n";
    if (end == nullptr || header != reinterpret_cast<const char*>(block)) {
        return -1;
    }
    for (;;) {
        const std::size_t read = std::fread(block, 1, kBlockSize, file);
        if (read == 0) {
            break;
        }
        UnscrambleWithGlobalSquare(block, static_cast<int>(read), block);
        if (std::fwrite(block, 1, read, stream) != read) {
            return -1;
        }
        if (read < kBlockSize) {
            break;
        }
    }
    return 0;
}



int PrintMessageCallback(const RkWChar* format, ...) {
    va_list args;
    va_start(args, format);
    const int length = palvex::detail::PrintTextV(format, args);
    va_end(args);
    return length;
}
