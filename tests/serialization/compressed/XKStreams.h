#pragma once
// Compressed records written through a plain serialization's compressed
// write context and read back through a deserialization over the same
// bytes: the bits as a string, and readers positioned on them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkXKDeserialization.h"
#include "streaming/RkXKSerialization.h"
#include "base/util/RkXKTolerances.h"

namespace xktest {

// The bytes a write through a plain serialization's compressed write
// context leaves, its section ended (padding included).
inline std::vector<std::uint8_t> Written(const std::function<void(RkXKSerialization&)>& write) {
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out(&sink, 0, 0);
    RkSerializationWriteContext context;
    RkSerialization stream;
    stream.SetOutput(&out);
    stream.SetWriteContext(&context);
    write(stream.XKSerialization());
    stream.EndSection();
    stream.SetOutput(nullptr);
    return std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size);
}

inline std::string BitsOf(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    for (const std::uint8_t b : bytes) {
        for (int i = 7; i >= 0; --i) {
            out.push_back(((b >> i) & 1) != 0 ? '1' : '0');
        }
    }
    return out;
}

// Bytes of a bit string ("1011 0"; spaces ignored), zero-padded.
inline std::vector<std::uint8_t> BytesOf(const std::string& spaced) {
    std::vector<std::uint8_t> out;
    std::uint32_t n = 0;
    for (const char c : spaced) {
        if (c != '0' && c != '1') {
            continue;
        }
        if (n % 8 == 0) {
            out.push_back(0);
        }
        if (c == '1') {
            out.back() |= static_cast<std::uint8_t>(0x80u >> (n % 8));
        }
        ++n;
    }
    return out;
}

inline std::string Strip(const std::string& spaced) {
    std::string out;
    for (const char c : spaced) {
        if (c == '0' || c == '1') {
            out.push_back(c);
        }
    }
    return out;
}

// A read context over bytes at a version.
struct XKRead {
    explicit XKRead(std::vector<std::uint8_t> data, std::uint32_t version = 8137)
        : bytes(std::move(data)), context(version), stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1) {
        stream.SetReadContext(&context);
    }
    explicit XKRead(const std::string& bits, std::uint32_t version = 8137) : XKRead(BytesOf(bits), version) {}
    RkXKDeserialization& xk() { return stream.XKDeserialization(); }
    std::uint32_t Status() { return stream.GetStatus(); }

    std::vector<std::uint8_t> bytes;
    RkDeserializationContext context;
    RkDeserialization stream;
};

// Every test that changes the process-wide compressed-stream state (the
// tolerances, the keep-coded mode, the read version) puts it back, so that
// the tests of one process do not see each other's values.
// The process-wide values of the compressed code, as taken and put back.
struct XKState {
    double epsilon = 0, tolerance = 0, tenth = 0, fine = 0, step = 0, codedTolerance = 0;
    std::uint8_t keepCoded = 0;
    std::uint32_t readVersion = 0;

    static XKState Current() {
        XKState state;
        state.epsilon = *GetXKEpsilon();
        state.tolerance = *GetXKTolerance();
        state.tenth = *GetXKTenthTolerance();
        state.fine = *GetXKFineTolerance();
        state.step = *GetXKQuantizationStep();
        state.keepCoded = IsXKKeepCodedGeometry();
        state.codedTolerance = GetXKCodedTolerance();
        state.readVersion = GetXKReadVersion();
        return state;
    }
    void Restore() const {
        SetXKEpsilon(epsilon);
        SetXKTolerance(tolerance);
        SetXKTenthTolerance(tenth);
        SetXKFineTolerance(fine);
        SetXKQuantizationStep(step);
        SetXKKeepCodedGeometry(keepCoded);
        SetXKCodedTolerance(codedTolerance);
        SetXKReadVersion(readVersion);
    }
};

class XKStateGuard : public ::testing::Test {
protected:
    void SetUp() override { saved = XKState::Current(); }
    void TearDown() override { saved.Restore(); }

private:
    XKState saved;
};

// Reads and writes set the process-wide values and leave them set: every
// test of the program ends with the values the program started with, so that
// no test sees another's.
class XKStateAtStart : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override { start.Restore(); }

private:
    const XKState start = XKState::Current();
};

inline const bool xkStateAtStartInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new XKStateAtStart);
    return true;
}();

}  // namespace xktest
