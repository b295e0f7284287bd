// Standards in the own format before their records: a standard written
// fails the write, the standard factory takes only the entry without
// standard, and the norm factory refuses the ids of other classes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "model/standards/RkNorme.h"
#include "base/standards/RkStandard.h"
#include "serialization/native/graphics/RkStandardStreaming.h"
#include "support/NativeRecordReads.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// Written right after the type id, so reading it back shows that an accepting factory consumed the
// id and nothing more.
constexpr std::uint32_t kSentinel = 0x2468A;

class NativeStandards : public palvex::test::SessionTest {};

}  // namespace

TEST_F(NativeStandards, WritingAStandardFailsTheWrite) {
    const struct {
        // The temporary counted pointer holds the standard until the end of the full expression,
        // so the object is still alive while Serialize runs and is released right after it.
        const char* what;
        std::function<void(RkSerialization&)> write;
    } rows[] = {
        {"standard", [](RkSerialization& s) { RkgCountedPtr<RkStandard>(new RkStandard())->Serialize(s); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The trace count keeps running across rows and tests, so the check compares it with this
        // starting value and not with zero.
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        PrcEntityWriter writer(6000);
        std::uint32_t status = 0;
        writer.Write([&](RkSerialization& s) {
            row.write(s);
            // The status is copied inside the callback, right after the row's write, so it
            // reflects that write and nothing Write does once the callback returns.
            status = s.GetStatus();
        });
        EXPECT_EQ(status, 1u);
        EXPECT_GT(palvex::detail::LastReadError().count, traces);
    }
}

TEST_F(NativeStandards, TheFactoriesTakeTheEntryWithoutStandardAndRefuseOtherIds) {
    const auto readStandard = [](RkDeserialization& s, bool& none) {
        // The pointer starts out holding a standard, so a null afterwards proves the factory
        // cleared it. Had it started null, a factory that never touched its output would pass too.
        RkgCountedPtr<RkStandard> out(new RkStandard());
        const std::uint32_t answer = ReadStandard(s, out);
        none = !out;
        return answer;
    };
    const auto readNorm = [](RkDeserialization& s, bool& none) {
        RkgCountedPtr<RkNorme> out(new RkNorme());
        const std::uint32_t answer = CreateStandardFromTypeId(s, out);
        none = !out;
        return answer;
    };
    const struct {
        const char* what;
        std::function<std::uint32_t(RkDeserialization&, bool&)> read;
        std::uint32_t typeId;
        std::uint32_t answer;
    } rows[] = {
        {"standard entry 10000", readStandard, kNoStandardTypeId, 1},
        {"norm entry 10000", readNorm, kNoStandardTypeId, 1},
        {"a standard's record", readStandard, 1001531, 0},
        {"a general standard's record", readStandard, 1001532, 0},
        {"another class's id as a norm", readNorm, 1000052, 0},
    };
    // The pointer must come back null in every row, refused ids included. Only the answer, the
    // status and the trace count tell an accepted entry from a refused one.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PrcEntityWriter writer(6000);
        PrcEntityReader reader(writer.Write([&](RkSerialization& s) {
            s.WriteTypeId(row.typeId);
            s.WriteUnsignedInteger(kSentinel);
        }), 6000);
        // Taken after the bits are written and the reader is built, so only traces left by the
        // factory call can raise the count.
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        bool none = false;
        EXPECT_EQ(row.read(reader.stream, none), row.answer);
        EXPECT_TRUE(none);
        // The sentinel is read only after an accepted entry. A refused id leaves the stream with
        // status 1, and its position is not checked.
        if (row.answer == 1) {
            EXPECT_EQ(reader.Status(), 0u);
            EXPECT_EQ(palvex::test::Unsigned(reader.stream), kSentinel);
        } else {
            EXPECT_EQ(reader.Status(), 1u);
            EXPECT_GT(palvex::detail::LastReadError().count, traces);
        }
    }
}
