/*
 * Stores colours as flat triples in two parallel arrays, floats for tolerant matching and doubles
 * for exact values, and names a colour by the position of its red channel. The storing methods
 * search first and append only when nothing matches, through one private helper that keeps both
 * arrays equally long. Searches run from the front and the first match wins, so an index depends
 * on the order of storing. The session readers check an index before copying a triple out.
 */
#include "visual/RkRgbColors.h"

#include <bit>
#include <cstdlib>

#include "base/util/RoundToInt.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "base/hooks/RkWriterEntries.h"

namespace {

// Within one 8-bit step: the scaled difference, computed in f32 and rounded
// with halves going up, is -1, 0 or 1. So -1.5 steps match and +1.5 do not.
bool ChannelsMatch(float given, float stored) noexcept {
    const float difference = given * 255.0f - stored * 255.0f;
    // A channel that is no number (a damaged file's) matches nothing.
    if (difference != difference) {
        // Infinity minus infinity ends here too. Such a colour is never found, so StoreColor
        // appends it anew each time.
        return false;
    }
    return std::abs(static_cast<std::int64_t>(RoundToInt(static_cast<double>(difference)))) <= 1;
}

bool ColorsMatch(const float* stored, float red, float green, float blue) noexcept {
    return ChannelsMatch(red, stored[0]) && ChannelsMatch(green, stored[1]) && ChannelsMatch(blue, stored[2]);
}

struct ColorCode {
    float red;
    float green;
    float blue;
    std::uint32_t code;
};

constexpr ColorCode kStandardColors[] = {
    {0, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 3}, {0, 0, 1, 4},
    {1, 1, 0, 5}, {1, 0, 1, 6}, {0, 1, 1, 7}, {1, 1, 1, 8},
};

constexpr std::uint32_t kOtherColorCode = 1000;

}  // namespace

RkRgbColor::~RkRgbColor() = default;

// This object's channels are the given side, so at exactly 1.5 steps a == b and b == a can differ.
bool RkRgbColor::operator==(const RkRgbColor& other) const noexcept {
    const auto f = [](double channel) { return static_cast<float>(channel); };
    return ChannelsMatch(f(blue), f(other.blue)) && ChannelsMatch(f(red), f(other.red)) &&
           ChannelsMatch(f(green), f(other.green));
}

std::uint32_t RkRgbColor::StandardColorCode() const noexcept {
    for (const ColorCode& standard : kStandardColors) {
        // Exact after narrowing to float: 0.999999999999 becomes 1.0f and counts as 1, while 0.999
        // leads to the code 1000.
        if (static_cast<float>(red) == standard.red && static_cast<float>(green) == standard.green &&
            static_cast<float>(blue) == standard.blue) {
            return standard.code;
        }
    }
    return kOtherColorCode;
}

RkRgbColors::~RkRgbColors() = default;

std::uint32_t RkRgbColors::StoreColor(const RkRgbColor& color) {
    const std::int32_t found = FindColor(color);
    if (found >= 0) {
        return static_cast<std::uint32_t>(found);
    }
    return Append(color.red, color.green, color.blue);
}

std::uint32_t RkRgbColors::StoreColor(float red, float green, float blue) {
    const std::int32_t found = FindColor(red, green, blue);
    if (found >= 0) {
        return static_cast<std::uint32_t>(found);
    }
    return Append(red, green, blue);
}

std::uint32_t RkRgbColors::StoreExactColor(double red, double green, double blue) {
    // Comparing bits keeps 0.0 and -0.0 apart and finds a NaN again when its bits are the same; ==
    // would do neither.
    const auto same = [](double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); };
    // Written as i + 2 because size - 2 would wrap round on an empty table.
    for (std::uint32_t i = 0; i + 2 < exactValues.size; i += 3) {
        const double* stored = exactValues.data + i;
        if (same(stored[0], red) && same(stored[1], green) && same(stored[2], blue)) {
            return i;
        }
    }
    return Append(red, green, blue);
}

std::uint32_t RkRgbColors::Append(double red, double green, double blue) {
    // Taken before the appends, so it names the red channel: with two colours stored the size is
    // 6, the new index 6 and the size afterwards 9.
    const std::uint32_t index = values.size;
    for (const double channel : {red, green, blue}) {
        values.Append(static_cast<float>(channel));
        exactValues.Append(channel);
    }
    return index;
}

std::int32_t RkRgbColors::StoreColors(const RkgArray<float>& colours, RkgArray<std::uint32_t>& indices) {
    // Room for the worst case, in which no colour matches a stored one.
    values.Reserve(values.size + colours.size);
    exactValues.Reserve(exactValues.size + colours.size);
    // Zeroed slots: a partial colour raises before every index is written.
    indices = RkgArray<std::uint32_t>(colours.size / 3);
    for (std::uint32_t j = 0; j < colours.size; j += 3) {
        // With 7 floats there are 7 / 3 = 2 index slots; at j = 6 the test 9 > 7 raises before a
        // third slot or missing channels are touched.
        if (j + 3 > colours.size) {
            RaiseStrongAssert();
        }
        indices.data[j / 3] = StoreColor(colours.data[j], colours.data[j + 1], colours.data[j + 2]);
    }
    return 0;
}

std::int32_t RkRgbColors::FindColor(const RkRgbColor& color) const noexcept {
    return FindColor(static_cast<float>(color.red), static_cast<float>(color.green), static_cast<float>(color.blue));
}

// Matching does not chain: with reds of 0 and 2 steps stored, a red of 1 step matches both and
// gets the earlier index.
std::int32_t RkRgbColors::FindColor(float red, float green, float blue) const noexcept {
    for (std::uint32_t i = 0; i + 2 < values.size; i += 3) {
        if (ColorsMatch(values.data + i, red, green, blue)) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::uint32_t RkRgbColors::Write(void* argument) { return CallWriterEntry(kRkRgbColorsWriter, this, argument); }

namespace palvex::detail {

bool ReadSessionColor(std::uint32_t index, float rgb[3]) {
    const RkgArray<float>& values = SessionColors().Values();
    const auto signedIndex = static_cast<std::int32_t>(index);
    // The size test must precede size - 3, which would wrap below 3. With 6 floats, index 3 passes
    // and 6 fails; 0xFFFFFFFF is -1 when signed and fails at once.
    if (signedIndex < 0 || index % 3 != 0 || values.size < 3 || index > values.size - 3) {
        return false;
    }
    rgb[0] = values.data[index];
    rgb[1] = values.data[index + 1];
    rgb[2] = values.data[index + 2];
    return true;
}

bool ReadSessionColor(std::uint32_t index, double rgb[3]) {
    const RkgArray<double>& values = SessionColors().ExactValues();
    const auto signedIndex = static_cast<std::int32_t>(index);
    if (signedIndex < 0 || index % 3 != 0 || values.size < 3 || index > values.size - 3) {
        return false;
    }
    rgb[0] = values.data[index];
    rgb[1] = values.data[index + 1];
    rgb[2] = values.data[index + 2];
    return true;
}

}  // namespace palvex::detail
