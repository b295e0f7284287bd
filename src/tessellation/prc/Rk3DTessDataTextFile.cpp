// The text form of a 3D tessellation: counts and values separated by white
// space, read in the C locale whatever the host's, every value checked, and
// arrays that grow only with what the file really holds.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "tessellation/prc/Rk3DTessData.h"

namespace {

constexpr std::uint32_t kFailed = 0xFFFFFFFFu;

locale_t CLocale() noexcept {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// One white-space separated token at a time; a token longer than any number
// is unreadable rather than cut.
class TextValues {
public:
    explicit TextValues(std::FILE* source) noexcept : file(source) {}

    bool Integer(long long& value) {
        if (!Token()) {
            return false;
        }
        char* end = nullptr;
        errno = 0;
        value = strtoll_l(token, &end, 10, CLocale());
        return errno == 0 && end != token && *end == '\0';
    }
    bool Real(double& value) {
        if (!Token()) {
            return false;
        }
        char* end = nullptr;
        errno = 0;
        value = strtod_l(token, &end, CLocale());
        // Out of range (ERANGE) is unreadable: no silent infinity or zero;
        // the callers refuse NaN and infinity written out.
        return errno == 0 && end != token && *end == '\0';
    }

private:
    bool Token() {
        int c = std::getc(file);
        while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            c = std::getc(file);
        }
        std::size_t length = 0;
        while (c != EOF && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') {
            if (length + 1 >= sizeof(token) || c == '\0') {
                return false;
            }
            token[length++] = static_cast<char>(c);
            c = std::getc(file);
        }
        token[length] = '\0';
        return length != 0;
    }

    std::FILE* file;
    char token[128] = {};
};

// A count of the "%d" form: not negative, an int, and a whole number of
// groups.
bool ReadCount(TextValues& in, std::uint32_t group, std::uint32_t& count) {
    long long value = 0;
    if (!in.Integer(value) || value < 0 || value > 0x7FFFFFFF || value % group != 0) {
        return false;
    }
    count = static_cast<std::uint32_t>(value);
    return true;
}

// A "%d" value kept as its low 32 bits, as an index array or a flag stores it.
bool ReadWord(TextValues& in, std::uint32_t& word) {
    long long value = 0;
    if (!in.Integer(value) || value < -0x80000000LL || value > 0xFFFFFFFFLL) {
        return false;
    }
    word = static_cast<std::uint32_t>(value);
    return true;
}

bool ReadFloat(TextValues& in, float& out) {
    double value = 0.0;
    if (!in.Real(value) || !std::isfinite(value) || std::fabs(value) > 3.4028234663852886e38) {
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

bool ReadFloats(TextValues& in, std::uint32_t count, RkgArray<float>& array) {
    for (std::uint32_t i = 0; i < count; ++i) {
        float value = 0.0f;
        if (!ReadFloat(in, value)) {
            return false;
        }
        array.Append(value);
    }
    return true;
}

bool ReadWords(TextValues& in, std::uint32_t count, RkgArray<std::uint32_t>& array) {
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t value = 0;
        if (!ReadWord(in, value)) {
            return false;
        }
        array.Append(value);
    }
    return true;
}

std::uint32_t ReadTessellation(TextValues& in, Rk3DTessData& tess) {
    std::uint32_t count = 0;
    if (!ReadCount(in, 3, count) || !ReadFloats(in, count, tess.Coordinates())) {
        return kFailed;
    }
    std::uint32_t flags = 0;
    if (!ReadWord(in, flags)) {
        return kFailed;
    }
    tess.SetFlags(static_cast<std::uint8_t>(flags));
    if (!ReadCount(in, 3, count) || !ReadFloats(in, count, tess.normals)) {
        return kFailed;
    }
    if (!ReadCount(in, 2, count) || !ReadFloats(in, count, tess.textureCoordinates)) {
        return kFailed;
    }
    if (!ReadCount(in, 1, count) || !ReadWords(in, count, tess.wireIndices)) {
        return kFailed;
    }
    if (!ReadCount(in, 1, count) || !ReadWords(in, count, tess.triangulatedIndices)) {
        return kFailed;
    }
    float sphere[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (float& value : sphere) {
        if (!ReadFloat(in, value)) {
            return kFailed;
        }
    }
    tess.boundingSphere.radius = sphere[0];
    tess.boundingSphere.center = Point3(sphere[1], sphere[2], sphere[3]);
    // The records carry nothing in the file, so their count is bounded by
    // what the file holds: a face has a triangle or a wire.
    if (!ReadCount(in, 1, count) ||
        std::uint64_t{count} > std::uint64_t{tess.wireIndices.size} + tess.triangulatedIndices.size) {
        return kFailed;
    }
    tess.faceRecords.Reserve(count);
    for (std::uint32_t f = 0; f < count; ++f) {
        tess.faceRecords.Append(RkFaceTessData());
    }
    std::uint32_t word = 0;
    if (!ReadWord(in, word)) {
        return kFailed;
    }
    tess.mustRecalculateNormals = word != 0 ? 1 : 0;
    if (!ReadWord(in, word)) {
        return kFailed;
    }
    tess.normalsRecalculationFlags = static_cast<std::uint8_t>(word);
    double crease = 0.0;
    if (!in.Real(crease) || !std::isfinite(crease)) {
        return kFailed;
    }
    tess.creaseAngle = crease;
    return 0;
}

}  // namespace

std::uint32_t Rk3DTessData::CreateFromFile(std::FILE* file, Rk3DTessData*& out) {
    out = new Rk3DTessData;
    if (file == nullptr || CLocale() == static_cast<locale_t>(nullptr)) {
        return kFailed;
    }
    TextValues in(file);
    return ReadTessellation(in, *out);
}
