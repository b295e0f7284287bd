// The font manager over an arbitrary font file: the file registers or is
// rejected, a lookup answers a key or declines, and measuring a text through
// whatever face came of it answers a finite, non-negative advance. The face
// is read from the file's bytes, so this is FreeType's and fontconfig's
// parsing of damaged fonts behind our manager.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "fontmgr/RkFontMgr.h"

namespace {

std::u16string Widen(const std::string& path) { return std::u16string(path.begin(), path.end()); }

// A private file of its own per input: the manager reads it by path.
class TempFontFile {
public:
    TempFontFile(const std::uint8_t* data, std::size_t size) {
        const char* dir = std::getenv("TMPDIR");
        path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/palvex-font-fuzz-XXXXXX";
        const int fd = mkstemp(path.data());
        PALVEX_FUZZ_CHECK(fd >= 0);
        std::size_t written = 0;
        while (written < size) {
            const ssize_t n = write(fd, data + written, size - written);
            PALVEX_FUZZ_CHECK(n > 0);
            written += static_cast<std::size_t>(n);
        }
        close(fd);
    }
    ~TempFontFile() { unlink(path.c_str()); }
    TempFontFile(const TempFontFile&) = delete;
    TempFontFile& operator=(const TempFontFile&) = delete;

    std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TempFontFile file(data, size);
    RkFontMgrInitializationData init;
    init.fontNames.push_back(Widen(file.path));
    FontLibCreateFontMgr(init);

    RkFontKey key;
    const bool found = FontLibFindFontKey(u"Any Family", 12, key, false, false, false, false);
    bool missing = false;
    const float advance = FontLibCreateTextByVector(key, u"Ag \u00e9\u4e2d", &missing);
    PALVEX_FUZZ_CHECK(std::isfinite(advance) && advance >= 0.0f);
    FontLibCreateTextByBmp(key, u"Ag");
    // A lookup that declined gives a key naming no family, which measures
    // nothing and reports its glyphs missing.
    if (!found) {
        PALVEX_FUZZ_CHECK(advance == 0.0f && missing);
    }
    FontLibDeleteFontMgr();
    return 0;
}
