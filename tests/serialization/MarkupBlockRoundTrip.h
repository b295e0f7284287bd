#pragma once
// Markups through their PRC entities and back with the library's semantic
// blocks read: the linked context's markup tables first, as the globals'
// user data carries them, then each markup entity.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "markup/RkMarkup.h"
#include "streaming/MarkupGlobalsTables.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/PrcEntityStreams.h"

namespace palvex::test {

// The markups prepared and written at `version`, then read back in order;
// each read must answer 1 with the input fine and the stream ending where
// the writes ended.
inline std::vector<RkgCountedPtr<RkMarkup>> PrcBlockRoundTrip(const std::vector<RkMarkup*>& markups,
                                                              std::uint32_t version = 8227) {
    constexpr std::uint32_t kEnd = 0x5EA1;
    PrcEntityWriter writer(version);
    for (RkMarkup* markup : markups) {
        markup->PrepareWritePRC(writer.context);
    }
    const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
        {
            SaveWriteContext linked(s);
            s.GetWriteContext()->MarkupGlobals().WriteV6300(s);
        }
        for (RkMarkup* markup : markups) {
            markup->WritePRC(s);
        }
        EXPECT_EQ(s.GetStatus(), 0u);
        s.WriteUnsignedInteger(kEnd);
    });
    PrcEntityReader reader(bytes, version, false);
    {
        RkReadContextGuard guard;
        SwitchReadContext(guard, reader.stream);
        EXPECT_EQ(reader.stream.GetReadContext()->MarkupGlobals().ReadV6300(reader.stream), 1u);
    }
    std::vector<RkgCountedPtr<RkMarkup>> out;
    for (RkMarkup* markup : markups) {
        RkgCountedPtr<RkMarkup> read;
        EXPECT_EQ(ReadPrcMarkup(reader.stream, read), 1u);
        EXPECT_EQ(reader.Status(), 0u);
        EXPECT_TRUE(read && read->GetType() == markup->GetType()) << markup->GetType();
        out.push_back(read);
    }
    std::uint32_t end = 0;
    EXPECT_EQ(reader.stream.ReadUnsignedInteger(end), 1u);
    EXPECT_EQ(end, kEnd);
    return out;
}

}  // namespace palvex::test
