#pragma once
// Colours and the session colour table: colours that differ by at most one
// step of an 8-bit channel count as the same colour.
// Members on other floors (see docs/layout.md): serialization/graphics.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

class PALVEX_API RkRgbColor : public RkMemoryManageableObject {
public:
    // Black.
    RkRgbColor() noexcept = default;
    RkRgbColor(double r, double g, double b) noexcept : red(r), green(g), blue(b) {}
    // Red, green, blue read from `rgb` in that order.
    explicit RkRgbColor(const float* rgb) noexcept : red(rgb[0]), green(rgb[1]), blue(rgb[2]) {}
    RkRgbColor(const RkRgbColor& other) = default;
    RkRgbColor& operator=(const RkRgbColor& other) = default;
    ~RkRgbColor() override;

    // All three channels, as floats, within one 8-bit step (blue, red, green
    // in that order).
    bool operator==(const RkRgbColor& other) const noexcept;
    bool operator!=(const RkRgbColor& other) const noexcept { return !(*this == other); }

    // 1 black, 2 red, 3 green, 4 blue, 5 yellow, 6 magenta, 7 cyan, 8 white
    // (channels exactly 0.0 or 1.0); 1000 for any other colour.
    std::uint32_t StandardColorCode() const noexcept;

    // Native form: the three channels, and below 5286 the standard code.
    virtual void Serialize(RkSerialization& stream) const;
    // 1, or 0 with the stream marked damaged.
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // Nothing to register.
    virtual void PrepareSerialize(RkSerializationWriteContext& context) const;

    // Doubles, as a PRC file stores them: a colour read keeps the file's
    // value through a save.
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
};

// The session's colours, three floats each; a colour index is the position of
// its red float (0, 3, 6, ...), 0xFFFFFFFF none. Colours are only appended;
// Clear empties the table. Each colour is also kept as the doubles it was
// stored with, which is what a PRC write puts out.
class PALVEX_API RkRgbColors : public RkMemoryManageableObject {
public:
    RkRgbColors() noexcept = default;
    RkRgbColors(const RkRgbColors&) = delete;
    RkRgbColors& operator=(const RkRgbColors&) = delete;
    ~RkRgbColors() override;
    // The first slot after the object root's: forwards to the RgbColors
    // writer entry; 0xFFFFFFFF while no writer module binds it.
    virtual std::uint32_t Write(void* argument);

    // Frees the storage; the next colour gets index 0.
    void Clear() noexcept {
        values.Clear();
        exactValues.Clear();
    }

    // Index of the first matching colour in table order; appended when none.
    std::uint32_t StoreColor(const RkRgbColor& color);
    std::uint32_t StoreColor(float red, float green, float blue);
    // Stores every colour of `colours` (three floats each), one index per
    // colour into `indices`; answers 0. A trailing partial colour raises
    // RkStrongAssertFailed once the complete colours before it are stored.
    std::int32_t StoreColors(const RkgArray<float>& colours, RkgArray<std::uint32_t>& indices);
    // Index of the first matching colour; -1 when none (never appends).
    std::int32_t FindColor(const RkRgbColor& color) const noexcept;
    // Index of the first colour whose doubles are bit-equal; appended when
    // none. For colours a file holds: two that differ stay apart, so each
    // is written back as read.
    std::uint32_t StoreExactColor(double red, double green, double blue);

    // The floats, red, green, blue per colour.
    const RkgArray<float>& Values() const noexcept { return values; }
    // The doubles, red, green, blue per colour, at the same positions.
    const RkgArray<double>& ExactValues() const noexcept { return exactValues; }
    std::uint32_t ColorCount() const noexcept { return values.size / 3; }

private:
    std::int32_t FindColor(float red, float green, float blue) const noexcept;
    std::uint32_t Append(double red, double green, double blue);

    RkgArray<float> values;
    RkgArray<double> exactValues;
};

namespace palvex::detail {
// The process-wide default colour, black; valid from load to unload.
PALVEX_API const RkRgbColor& DefaultRgbColor() noexcept;

// The session's colours; raises RkStrongAssertFailed outside a session.
RkRgbColors& SessionColors();

// The colour at `index` of the session's table into `rgb` when the index names
// one (at least 0 as a signed value, a multiple of 3, below the float count);
// else false and `rgb` untouched.
bool ReadSessionColor(std::uint32_t index, float rgb[3]);
// The same colour as the doubles it was stored with.
bool ReadSessionColor(std::uint32_t index, double rgb[3]);
}  // namespace palvex::detail
