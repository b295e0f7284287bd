// Seeds: fuzz/corpus/xk_codings
// The value codings of the compressed B-rep streams over arbitrary bits: a
// program of fields, each chosen by the three bits before it, read until a
// read fails. A read that fails leaves its output as it was and a status; a
// read that succeeds leaves none, and its value written again reads back the
// same.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkXKDeserialization.h"
#include "streaming/RkXKSerialization.h"

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// A point as the writer puts it on the grid. A point travels as it is when a
// coordinate is no number or its largest magnitude, rounded to steps, needs
// more than the widest grid's 29 magnitude bits (2^29 steps or more).
Point3 AsWritten(const Point3& p) {
    const double s = *GetXKQuantizationStep();
    const double m = std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z)));
    const double steps = m / s;
    const double rounded = steps - std::trunc(steps) > 0.5 ? std::trunc(steps) + 1 : std::trunc(steps);
    if (!(rounded < 536870912.0) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        return p;
    }
    auto grid = [s](double c) {
        const double q = std::fabs(c / s);
        double n = std::trunc(q);
        if (q - n > 0.5) {
            n += 1;
        }
        return c < 0 ? -n * s : n * s;
    };
    return Point3(grid(p.x), grid(p.y), grid(p.z));
}

// What one written field reads back as, through a fresh read context.
template <class Write, class Read>
void RoundTrip(Write write, Read read) {
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out(&sink, 0, 0);
    RkSerializationWriteContext writeContext;
    RkSerialization writer;
    writer.SetOutput(&out);
    writer.SetWriteContext(&writeContext);
    PALVEX_FUZZ_CHECK(write(writer.XKSerialization()) == 1);
    writer.EndSection();
    writer.SetOutput(nullptr);
    std::vector<std::uint8_t> copy(bytes.data, bytes.data + bytes.size);
    RkDeserializationContext context(8137);
    RkDeserialization stream(copy.data(), static_cast<std::uint32_t>(copy.size()), 1);
    stream.SetReadContext(&context);
    read(stream.XKDeserialization());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > (1u << 14)) {
        return 0;
    }
    // The first byte picks the grid: the step of the compressed points.
    SetXKToleranceState(std::ldexp(1.0, static_cast<int>(data[0] % 16) - 8));
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    RkDeserializationContext context(8137);
    RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    stream.SetReadContext(&context);
    RkXKDeserialization& xk = stream.XKDeserialization();
    for (;;) {
        std::uint32_t op = 0;
        if (ReadBits(xk, 3, op) == 0) {
            PALVEX_FUZZ_CHECK(stream.GetStatus() != 0);
            break;
        }
        std::uint32_t width = 0;
        if (op < 4 && ReadBits(xk, 6, width) == 0) {
            break;
        }
        std::uint32_t ok = 0;
        switch (op) {
            case 0: {
                std::uint32_t v = 0xA5A5A5A5u;
                ok = ReadBits(xk, width, v);
                if (ok != 0) {
                    RoundTrip([&](RkXKSerialization& w) { return WriteFixedWidthUnsignedInteger(w, v, width); },
                              [&](RkXKDeserialization& r) {
                                  std::uint32_t back = 0;
                                  PALVEX_FUZZ_CHECK(ReadBits(r, width, back) == 1 && back == v);
                              });
                } else {
                    PALVEX_FUZZ_CHECK(v == 0xA5A5A5A5u);
                }
                break;
            }
            case 1: {
                std::int32_t v = 0x5A5A5A5A;
                ok = ReadSignedBits(xk, width, v);
                if (ok != 0) {
                    RoundTrip([&](RkXKSerialization& w) { return WriteFixedWidthSignedInteger(w, v, width); },
                              [&](RkXKDeserialization& r) {
                                  std::int32_t back = 0;
                                  PALVEX_FUZZ_CHECK(ReadSignedBits(r, width, back) == 1 && back == v);
                              });
                } else {
                    PALVEX_FUZZ_CHECK(v == 0x5A5A5A5A);
                }
                break;
            }
            case 2: case 3: {
                double v = 12345.5;
                ok = ReadQuantizedValue(xk, width, 0.25, v);
                PALVEX_FUZZ_CHECK(ok != 0 || SameBits(v, 12345.5));
                if (ok != 0) {
                    RoundTrip([&](RkXKSerialization& w) { return WriteQuantizedDouble(w, v, 0.25, width); },
                              [&](RkXKDeserialization& r) {
                                  double back = 0;
                                  PALVEX_FUZZ_CHECK(ReadQuantizedValue(r, width, 0.25, back) == 1 && back == v);
                              });
                }
                break;
            }
            case 4: {
                std::uint32_t v = 0xA5A5A5A5u;
                ok = ReadNumberOfBitsThenUnsignedInteger(xk, v);
                PALVEX_FUZZ_CHECK(ok != 0 || v == 0xA5A5A5A5u);
                // The writer takes values up to 2^30, the smallest width each.
                if (ok != 0 && v <= (1u << 30)) {
                    RoundTrip([&](RkXKSerialization& w) { return WriteNumberOfBitsThenUnsignedInteger(w, v); },
                              [&](RkXKDeserialization& r) {
                                  std::uint32_t back = 0;
                                  PALVEX_FUZZ_CHECK(ReadNumberOfBitsThenUnsignedInteger(r, back) == 1 && back == v);
                              });
                }
                break;
            }
            case 5: case 6: {
                Point3 p(1.5, 2.5, 3.5);
                ok = ReadCompressedPoint(xk, p);
                PALVEX_FUZZ_CHECK(ok != 0 || (p.x == 1.5 && p.y == 2.5 && p.z == 3.5));
                if (ok != 0) {
                    RoundTrip([&](RkXKSerialization& w) { return WriteXKPoint(w, p); },
                              [&](RkXKDeserialization& r) {
                                  Point3 back;
                                  PALVEX_FUZZ_CHECK(ReadCompressedPoint(r, back) == 1);
                                  const Point3 want = AsWritten(p);
                                  PALVEX_FUZZ_CHECK(Same(back.x, want.x) && Same(back.y, want.y) &&
                                                    Same(back.z, want.z));
                              });
                }
                break;
            }
            default: {
                std::uint32_t type = 7;
                ok = ReadXKTypeCode(xk, type);
                if (ok != 0) {
                    RoundTrip([&](RkXKSerialization& w) {
                                  // Face code 15 has no writer.
                                  return type == 1001130 ? WriteFixedWidthUnsignedInteger(w, 15, 5)
                                                         : WriteXKTypeCode(w, type);
                              },
                              [&](RkXKDeserialization& r) {
                                  std::uint32_t back = 0;
                                  PALVEX_FUZZ_CHECK(ReadXKTypeCode(r, back) == 1 && back == type);
                              });
                } else {
                    PALVEX_FUZZ_CHECK(type == 7);
                }
                break;
            }
        }
        if (ok == 0) {
            // The curve code that names no kind is no damage of the stream.
            PALVEX_FUZZ_CHECK(op == 7 || stream.GetStatus() != 0);
            if (stream.GetStatus() != 0) {
                break;
            }
        } else {
            PALVEX_FUZZ_CHECK(stream.GetStatus() == 0);
        }
    }
    SetXKToleranceState(0.0);
    SetXKEpsilon(1e-9);
    return 0;
}
