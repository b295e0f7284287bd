// Seeds: tests/fixtures/prc
// Typed value reads over arbitrary bytes. The leading byte picks plain or zlib
// sections and the order in which the kinds are read, strings, schemas and
// counted lists included. Every read keeps its contract (1 with the input
// fine, else 0 with a status and the target untouched), the status sticks,
// and every value read re-encodes to bits that read back as the same value.
#include <bit>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/stream/RkgSchema.h"

namespace {

using palvex::fuzz::CheckAnswer;
using palvex::fuzz::MemoryWriter;

// ReadKind's cases 0 to 8 and its default make up this count, and it is also the modulus of the
// kind sequence. A case added there without raising it would never be picked.
constexpr int kKindCount = 10;
// Bounds the work of one input, since a long input of short values could otherwise go on
// succeeding for a very long time.
constexpr int kMostReads = 4096;

// Writes with `write`, reads back with `read` from a fresh stream of the same
// framing: the value must come back.
template <class Write, class Read>
void CheckReencodes(std::uint8_t legacy, Write write, Read read) {
    // The writer's flag has the opposite sense of the reader's: legacy 1 becomes 0 here, while the
    // reader below takes legacy as it is. Passing the same value to both would read the bytes back
    // under the other framing.
    MemoryWriter w(legacy != 0 ? 0 : 1);
    write(w);
    const std::vector<std::uint8_t> bytes = w.Finish();
    RkgDeserialization back(bytes.data(), static_cast<std::uint32_t>(bytes.size()), legacy);
    PALVEX_FUZZ_CHECK(read(back));
}

template <class T>
bool SameList(const RkgArray<T>& a, const RkgArray<T>& b) {
    if (a.size != b.size) {
        return false;
    }
    for (std::uint32_t i = 0; i < a.size; ++i) {
        if (std::bit_cast<std::conditional_t<sizeof(T) == 8, std::uint64_t, T>>(a.data[i]) !=
            std::bit_cast<std::conditional_t<sizeof(T) == 8, std::uint64_t, T>>(b.data[i])) {
            return false;
        }
    }
    return true;
}

// One read of `kind`: its answer, contract checked.
std::uint32_t ReadKind(RkgDeserialization& d, int kind, std::uint8_t legacy) {
    std::uint32_t answer = 0;
    switch (kind) {
    case 0: {
        // The start value is a marker: a failed read must leave it in place. It is looked at only
        // on failure, because a successful read may produce the same number.
        std::uint32_t v = 0xA5A5A5A5u;
        answer = d.ReadUnsignedInteger(v);
        PALVEX_FUZZ_CHECK(answer == 1 || v == 0xA5A5A5A5u);
        if (answer == 1) {
            CheckReencodes(legacy, [&](RkgSerialization& s) { s.WriteUnsignedInteger(v); },
                           [&](RkgDeserialization& b) {
                               std::uint32_t x = 0;
                               return b.ReadUnsignedInteger(x) == 1 && x == v;
                           });
        }
        break;
    }
    case 1: {
        std::int32_t v = -0x5A5A5A5A;
        answer = d.ReadInteger(v);
        PALVEX_FUZZ_CHECK(answer == 1 || v == -0x5A5A5A5A);
        if (answer == 1) {
            CheckReencodes(legacy, [&](RkgSerialization& s) { s.WriteInteger(v); },
                           [&](RkgDeserialization& b) {
                               std::int32_t x = 0;
                               return b.ReadInteger(x) == 1 && x == v;
                           });
        }
        break;
    }
    case 2: {
        // -7.25 has an exact binary form, so the plain comparison after a failure is reliable. The
        // re-encoded value is compared by bits instead, as a NaN read from the stream would never
        // equal itself.
        double v = -7.25;
        answer = d.ReadDouble(v);
        PALVEX_FUZZ_CHECK(answer == 1 || v == -7.25);
        if (answer == 1) {
            CheckReencodes(legacy, [&](RkgSerialization& s) { s.WriteDouble(v); },
                           [&](RkgDeserialization& b) {
                               double x = 0;
                               return b.ReadDouble(x) == 1 &&
                                      std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(v);
                           });
        }
        break;
    }
    case 3: {
        std::uint8_t v = 0xA5;
        answer = d.ReadCharacter(v);
        PALVEX_FUZZ_CHECK(answer == 1 || v == 0xA5);
        break;
    }
    case 4: {
        // 7 lies outside the 0 and 1 that a success may give, so a failed read that still stored a
        // boolean is noticed.
        std::uint32_t v = 7;
        answer = d.ReadBoolean(v);
        PALVEX_FUZZ_CHECK(answer == 1 ? v <= 1 : v == 7);
        break;
    }
    case 5: {
        // One unit with no terminator after it, so a failure check may look at v[0] only. It is
        // treated as a string only after a success, when the read has replaced it.
        auto v = std::make_unique<char16_t[]>(1);
        v[0] = u'#';
        answer = d.ReadString(v);
        PALVEX_FUZZ_CHECK(answer == 1 || (v != nullptr && v[0] == u'#'));
        if (answer == 1) {
            // A successful read may leave a null pointer, which counts as an absent string and not
            // as an empty one. The marker text keeps the two apart in the comparison.
            const std::u16string text = v != nullptr ? std::u16string(v.get()) : u"<absent>";
            CheckReencodes(legacy, [&](RkgSerialization& s) { s.WriteString(v.get()); },
                           [&](RkgDeserialization& b) {
                               std::unique_ptr<char16_t[]> x;
                               return b.ReadString(x) == 1 &&
                                      (x != nullptr ? std::u16string(x.get()) : u"<absent>") == text;
                           });
        }
        break;
    }
    case 6: {
        RkgSchemaRegistry registry;
        answer = registry.Load(d);
        RkgArray<std::uint32_t> types;
        RkgArray<const RkgSchema*> schemas;
        // The two arrays run in parallel: types.data[i] is the type of schemas.data[i]. The
        // re-read check below relies on this and looks each schema up by type, so the order in
        // which they are saved does not matter.
        registry.GetAllSchemas(types, schemas);
        PALVEX_FUZZ_CHECK(answer == 1 || types.size == 0);
        for (std::uint32_t i = 0; i < schemas.size; ++i) {
            PALVEX_FUZZ_CHECK(schemas.data[i]->tokens.size <= kRkgSchemaTokenLimit);
        }
        if (answer == 1) {
            CheckReencodes(legacy, [&](RkgSerialization& s) { registry.Save(s); },
                           [&](RkgDeserialization& b) {
                               RkgSchemaRegistry again;
                               if (again.Load(b) != 1) {
                                   return false;
                               }
                               for (std::uint32_t i = 0; i < types.size; ++i) {
                                   const RkgSchema* other = again.GetSchema(types.data[i]);
                                   if (other == nullptr || !SameList(other->tokens, schemas.data[i]->tokens)) {
                                       return false;
                                   }
                               }
                               return true;
                           });
        }
        break;
    }
    case 7: {
        RkgArray<double> list;
        // The bool becomes 1 or 0 to suit the common answer check at the end. The list starts
        // empty, so being untouched after a failure means it is still empty.
        answer = palvex::detail::ReadCountedList(d, 2, &RkgDeserialization::ReadDouble, list) ? 1 : 0;
        PALVEX_FUZZ_CHECK(answer == 1 || list.size == 0);
        if (answer == 1) {
            CheckReencodes(legacy,
                           [&](RkgSerialization& s) {
                               palvex::detail::WriteCountedList(s, list, &RkgSerialization::WriteDouble);
                           },
                           [&](RkgDeserialization& b) {
                               RkgArray<double> again;
                               return palvex::detail::ReadCountedList(b, 2, &RkgDeserialization::ReadDouble, again) &&
                                      SameList(again, list);
                           });
        }
        break;
    }
    case 8: {
        RkgAdditionalDataBaseTypes entry(11, 1, 1);
        answer = entry.Deserialize(d);
        PALVEX_FUZZ_CHECK(answer == 1 || (entry.GetKey() == 11 && entry.words.size == 0 && entry.doubles.size == 0 &&
                                          entry.bytes.size == 0));
        break;
    }
    default: {
        std::uint8_t bytes[16];
        // All sixteen bytes are marked and checked, so a failing read that copied only some of
        // them is caught too.
        std::memset(bytes, 0x5A, sizeof bytes);
        answer = d.ReadBytes(sizeof bytes, bytes);
        if (answer == 0) {
            for (std::uint8_t b : bytes) {
                PALVEX_FUZZ_CHECK(b == 0x5A);
            }
        }
        break;
    }
    }
    // Re-encoding ran on streams of its own, so the status compared with the answer here comes
    // from the read on d alone.
    CheckAnswer(d, answer);
    return answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no leading byte, and a size above 32 bits would be cut short by the cast
    // below.
    if (size == 0 || size > 0xFFFFFFFFu) {
        return 0;
    }
    const std::uint8_t lead = data[0];
    const std::uint8_t legacy = lead & 1;
    const int start = (lead >> 1) % kKindCount;
    // The step shares its bits with the start. Lead 0x4B (75) gives legacy 1, start 37 % 10 = 7
    // and step 1 + 2 = 3, so the kinds run 7, 0, 3, 6, 9 and so on. Steps 1, 3 and 7 reach all ten
    // kinds, even steps only the five of one parity, and step 5 just two.
    const int step = 1 + (lead >> 5);  // 1 to 8
    RkgDeserialization d(data + 1, static_cast<std::uint32_t>(size - 1), legacy);
    int kind = start;
    for (int i = 0; i < kMostReads && ReadKind(d, kind, legacy) == 1; ++i) {
        kind = (kind + step) % kKindCount;
        // Sections end after every 64 successful reads, first at i = 63. Ending one can itself set
        // a status, and the loop must then stop before another read.
        if (i % 64 == 63) {
            d.EndSection();
            if (d.GetStatus() != 0) {
                break;
            }
        }
    }
    // The status sticks: every later read answers 0 and leaves it.
    const std::uint32_t status = d.GetStatus();
    // A run that used up its reads with status 0 skips this part. Going through ReadKind also
    // repeats the checks for untouched targets, now on a stream that has already failed.
    if (status != 0) {
        for (int k = 0; k < kKindCount; ++k) {
            PALVEX_FUZZ_CHECK(ReadKind(d, k, legacy) == 0);
            PALVEX_FUZZ_CHECK(d.GetStatus() == status);
        }
    }
    return 0;
}
