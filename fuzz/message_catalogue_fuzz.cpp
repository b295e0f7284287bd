// Seeds: fuzz/corpus/message_catalogue
// The message-catalogue reader over arbitrary file contents. The leading
// byte picks the form: even, the rest is the UTF-16LE body behind a valid
// header; odd, the rest is the whole file (header block included). The
// entry scrambles it as the catalogue tools do, so that the fuzzer works on
// the plain text. Every lookup answers a text of at most a buffer, and a
// format looked up always takes the default's arguments.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "base/output/MessageFileScrambler.h"
#include "base/output/RkMessageText.h"

namespace {

constexpr int kBlock = 256;

std::vector<std::uint8_t> Scrambled(const std::uint8_t* data, std::size_t size, bool wholeFile) {
    std::vector<std::uint8_t> bytes;
    if (!wholeFile) {
        const std::string header = "FICHIER de MESSAGES:FZ:en\n";
        bytes.assign(kBlock, 0);
        std::copy(header.begin(), header.end(), bytes.begin());
    }
    bytes.insert(bytes.end(), data, data + size);
    std::uint8_t key[kBlock];
    palvex::detail::MessageFileKeySequence(key);
    std::uint8_t* square = NewEncodeSquare(key, kBlock);
    PALVEX_FUZZ_CHECK(square != nullptr);
    for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
        const int length = static_cast<int>(std::min<std::size_t>(kBlock, bytes.size() - at));
        ScrambleBlock(bytes.data() + at, length, square, kBlock, bytes.data() + at);
    }
    std::free(square);
    return bytes;
}

std::size_t LengthOf(const RkWChar* text) {
    std::size_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > (1u << 16)) {
        return 0;
    }
    const std::vector<std::uint8_t> file = Scrambled(data + 1, size - 1, (data[0] & 1) != 0);
    const std::string path = "/tmp/palvex-fuzz-catalogue-" + std::to_string(getpid()) + ".en";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    PALVEX_FUZZ_CHECK(out != nullptr);
    PALVEX_FUZZ_CHECK(std::fwrite(file.data(), 1, file.size(), out) == file.size());
    std::fclose(out);
    const std::u16string widePath(path.begin(), path.end());
    const std::int32_t index = OpenMessageFile(u"FZ", widePath.c_str(), u"en");
    std::remove(path.c_str());
    if (index < 0) {
        FreeMessageFiles();
        return 0;
    }
    const RkWChar* const defaultText = u"default";
    const RkWChar* const defaultFormat = u"%d of %s at %5.2f%%";
    for (int number : {0, 1, 2, 3, 7, 10, 25, 99, 255, 2750, 65535}) {
        const std::string digits = std::to_string(number);
        const std::u16string key = u"FZ:" + std::u16string(digits.begin(), digits.end());
        const RkWChar* text = GetMsgText(key.c_str(), defaultText);
        PALVEX_FUZZ_CHECK(text != nullptr && LengthOf(text) < 512);
        const RkWChar* format = GetMsgFormat(key.c_str(), defaultFormat);
        PALVEX_FUZZ_CHECK(format != nullptr && FormatArgumentsMatch(format, defaultFormat));
    }
    FreeMessageFiles();
    return 0;
}
