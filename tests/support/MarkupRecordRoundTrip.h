#pragma once
// Markup records through the own format and through the semantic block of a
// PRC markup entity: writers that share one context between a prepare pass
// and the write, readers bound to a context of the same version, the round
// trips through the factories, and the every-seventh-bit cut of a record.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/RkStringWithFont.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupTextProperties.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "serialization/SerializationTestSupport.h"
#include "streaming/MarkupGlobalsTables.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/CountingAllocator.h"
#include "support/PrcEntityStreams.h"
#include "support/SerializedBits.h"

namespace palvex::test {

constexpr std::uint32_t kRecordSentinel = 0xBEEF;

// Writes through one context (second version = version), so that a prepare
// pass and the write share its tables; every write ends with the sentinel.
struct RecordWriter {
    explicit RecordWriter(std::uint32_t version) : context(version) { context.FileInfo().SecondVersion = version; }
    std::vector<std::uint8_t> Bits(const std::function<void(RkSerialization&)>& write) {
        return SerializedBits(context, [&](RkSerialization& s) {
            write(s);
            s.WriteUnsignedInteger(kRecordSentinel);
        });
    }
    RkSerializationWriteContext context;
};

struct RecordReader : PlainReader {
    RecordReader(std::vector<std::uint8_t> bits, std::uint32_t version) : PlainReader(std::move(bits), version) {
        context.FileInfo().SecondVersion = version;
    }
    bool AtSentinel() {
        std::uint32_t value = 0;
        return stream.ReadUnsignedInteger(value) != 0 && value == kRecordSentinel;
    }
};

inline std::u16string Utf16(const RkString& text) { return text.GetText() != nullptr ? text.GetText() : u""; }

inline RkStringWithFont TextWithFont(const char16_t* text, const char16_t* font = nullptr) {
    RkStringWithFont out{RkString(text)};
    if (font != nullptr) {
        out.SetFont(RkString(font));
    }
    return out;
}

inline RkgArray<RkStringWithFont> TextsWithFont(std::initializer_list<RkStringWithFont> texts) {
    RkgArray<RkStringWithFont> out;
    for (const RkStringWithFont& text : texts) {
        out.Append(text);
    }
    return out;
}

// Text and font name of each entry.
inline std::vector<std::pair<std::u16string, std::u16string>> TextsAndFonts(const RkgArray<RkStringWithFont>& texts) {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    for (std::uint32_t i = 0; i < texts.size; ++i) {
        out.emplace_back(Utf16(texts.data[i]), Utf16(texts.data[i].GetFont()));
    }
    return out;
}

inline bool SamePoint(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

inline RkgCountedPtr<RkMarkupTextProperties> TextProperties(double slant, std::uint8_t weight) {
    RkgCountedPtr<RkMarkupTextProperties> p(new RkMarkupTextProperties);
    p->SlantAngle = slant;
    p->SlantFlag = 1;
    p->Weight = weight;
    return p;
}

template <class Markup>
Markup* As(const RkgCountedPtr<RkMarkup>& markup) {
    return dynamic_cast<Markup*>(markup.GetPointer());
}

// The markup's whole record (type id and body) read back through the
// factory, the stream checked to end right after it. `beforeWrite` runs on
// the write context after nothing else (a prepare pass is the caller's),
// `beforeRead` on the read one (tables of the globals).
inline RkgCountedPtr<RkMarkup> NativeRoundTrip(
    RkMarkup& markup, std::uint32_t version, const std::function<void(RkSerializationWriteContext&)>& beforeWrite = {},
    const std::function<void(RkDeserializationContext&)>& beforeRead = {}) {
    RecordWriter writer(version);
    if (beforeWrite) {
        beforeWrite(writer.context);
    }
    std::uint32_t writeStatus = 0;
    const auto bits = writer.Bits([&](RkSerialization& s) {
        markup.Serialize(s);
        writeStatus = s.GetStatus();
    });
    EXPECT_EQ(writeStatus, 0u) << version;
    RecordReader reader(bits, version);
    if (beforeRead) {
        beforeRead(reader.context);
    }
    RkgCountedPtr<RkMarkup> back;
    EXPECT_EQ(CreateMarkupFromTypeId(reader.stream, back), 1u) << version;
    EXPECT_EQ(reader.stream.GetStatus(), 0u) << version;
    EXPECT_TRUE(reader.AtSentinel()) << version;
    if (back.GetPointer() != nullptr) {
        EXPECT_EQ(back->GetType(), markup.GetType()) << version;
    }
    return back;
}

// The same with the prepare pass run and the write context's markup tables
// carried over to the read context, as the globals carry them.
// `beforeRead` then runs on the read context as well.
inline RkgCountedPtr<RkMarkup> PreparedRoundTrip(RkMarkup& markup, std::uint32_t version,
                                                 const std::function<void(RkDeserializationContext&)>& beforeRead = {}) {
    RecordWriter tables(version);
    markup.PrepareSerialize(tables.context);
    const auto section = tables.Bits([&](RkSerialization& s) { tables.context.MarkupGlobals().WriteV6300(s); });
    return NativeRoundTrip(
        markup, version, [&](RkSerializationWriteContext& context) { markup.PrepareSerialize(context); },
        [&](RkDeserializationContext& context) {
            std::vector<std::uint8_t> bytes = section;
            RkDeserialization read(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
            read.SetReadContext(&context);
            EXPECT_EQ(context.MarkupGlobals().ReadV6300(read), 1u);
            if (beforeRead) {
                beforeRead(context);
            }
        });
}

// The markup as a PRC markup entity whose user data holds its semantic
// block, the linked context's markup tables written ahead of it as the
// globals' user data carries them, read back with the interpretation
// option. Needs a running session.
inline RkgCountedPtr<RkMarkup> PrcRoundTrip(RkMarkup& markup, std::uint32_t version = 8227) {
    PrcEntityWriter writer(version);
    markup.PrepareWritePRC(writer.context);
    std::uint32_t status = 0;
    const auto bits = writer.Write([&](RkSerialization& s) {
        {
            SaveWriteContext linked(s);
            s.GetWriteContext()->MarkupGlobals().WriteV6300(s);
        }
        markup.WritePRC(s);
        status = s.GetStatus();
        s.WriteUnsignedInteger(kRecordSentinel);
    });
    EXPECT_EQ(status, 0u);
    PrcEntityReader reader(bits, version, false);
    {
        RkReadContextGuard guard;
        SwitchReadContext(guard, reader.stream);
        EXPECT_EQ(reader.stream.GetReadContext()->MarkupGlobals().ReadV6300(reader.stream), 1u);
    }
    RkgCountedPtr<RkMarkup> back;
    EXPECT_EQ(ReadPrcMarkup(reader.stream, back), 1u);
    EXPECT_EQ(reader.Status(), 0u);
    std::uint32_t sentinel = 0;
    EXPECT_EQ(reader.stream.ReadUnsignedInteger(sentinel), 1u);
    EXPECT_EQ(sentinel, kRecordSentinel);
    if (back.GetPointer() != nullptr) {
        EXPECT_EQ(back->GetType(), markup.GetType());
    }
    return back;
}

// The first `bits` bits of `whole`.
inline std::vector<std::uint8_t> FirstBits(const std::vector<std::uint8_t>& whole, std::size_t bits) {
    if (bits > whole.size() * 8) {
        ADD_FAILURE() << "a cut past the end: " << bits << " of " << whole.size() * 8;
        return whole;
    }
    std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(bits / 8));
    if (bits % 8 != 0) {
        part.push_back(static_cast<std::uint8_t>(whole[bits / 8] & (0xFF00u >> (bits % 8))));
    }
    return part;
}

// The markup's record (written after its prepare pass, with no tables on
// the read side) cut at every 7th bit short of the whole: each cut that
// fails answers 0 with a status, each that reads answers 1 without one
// (zero bits left at the end may complete it), nothing read is left behind
// once released, and at least one cut fails.
inline void ExpectEveryCutFailsCleanly(RkMarkup& markup, std::uint32_t version) {
    RkSerializationWriteContext context(version);
    context.FileInfo().SecondVersion = version;
    const auto bits = SerializedBits(context, [&](RkSerialization& s) { markup.Serialize(s); });
    // The read-error trace keeps its first record for good.
    TraceReadError(1, __FILE__, static_cast<std::uint32_t>(__LINE__));
    std::uint32_t failures = 0;
    for (std::size_t cut = 0; cut + 8 < bits.size() * 8; cut += 7) {
        const auto part = FirstBits(bits, cut);
        const BlockBalance balance;
        {
            RecordReader reader(part, version);
            RkgCountedPtr<RkMarkup> back;
            const std::uint32_t result = CreateMarkupFromTypeId(reader.stream, back);
            EXPECT_EQ(result == 1, reader.stream.GetStatus() == 0) << markup.GetType() << ' ' << version << ' ' << cut;
            failures += result == 0 ? 1 : 0;
        }
        EXPECT_EQ(balance.Net(), 0) << markup.GetType() << ' ' << version << ' ' << cut;
    }
    EXPECT_GT(failures, 0u) << markup.GetType() << ' ' << version;
}

}  // namespace palvex::test
