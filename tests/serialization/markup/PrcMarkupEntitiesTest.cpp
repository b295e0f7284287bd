// Markup (502) and leader (503) entities: what the published content holds,
// the user data kept raw or read as the library's block, the blocks that fail
// and leave the entity as its content read it, and the leader block's parts
// by table index or inline.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "base/RkTypeIds.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/kinds/RkMarkupGraphics.h"
#include "markup/kinds/RkMarkupSymbol.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/CountingAllocator.h"
#include "support/MarkupFixtures.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// Layout version given to the writers and readers here, save in the old-layout test, which works
// with 6200 and sets 8227 only as the second version.
constexpr std::uint32_t kVersion = 8227;
// Written straight after a payload. A reader that took one bit too few or too many gets another
// number here, so this single value checks the alignment of the whole read.
constexpr std::uint32_t kSentinel = 4242;

class PrcMarkupEntitiesTest : public palvex::test::SessionTest {};

// Gives the bytes of whatever `write` puts out, followed by the sentinel. The callback runs before
// the function returns, so it may capture locals by reference. One writer can be used for several
// calls; tests do this to compare a real write with a handmade twin under the same registrations.
std::vector<std::uint8_t> WriteWith(PrcEntityWriter& writer, const std::function<void(RkSerialization&)>& write) {
    return writer.Write([&](RkSerialization& s) {
        write(s);
        s.WriteUnsignedInteger(kSentinel);
    });
}

// Must be called exactly where the read is meant to have ended. The ASSERT leaves only this
// helper, so on failure the calling test goes on with its next statement.
void ExpectSentinel(PrcEntityReader& reader) {
    std::uint32_t sentinel = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(sentinel), 1u);
    EXPECT_EQ(sentinel, kSentinel);
}

// The words a kept bit array holds: the count, then the bits.
std::vector<std::uint32_t> KeptWords(const RkPRCAllBase& entity) {
    // The pointer is held in a local because `words` below refers into the object it counts.
    const RkgCountedPtr<RkgAdditionalData> kept = entity.GetAdditionalData(kPrcUserDataKey);
    // Missing data and data of another class both give an empty vector, so callers can take
    // "empty" as "no bits kept". The type check is also what makes the cast below valid.
    if (kept.GetPointer() == nullptr || !kept->IsOfType(RkgAdditionalDataBaseTypesType)) {
        return {};
    }
    const auto& words = static_cast<const RkgAdditionalDataBaseTypes&>(*kept).words;
    // Copied out, since the result has to outlive `kept`.
    return std::vector<std::uint32_t>(words.data, words.data + words.size);
}

// A markup entity by hand: base content (of `base`, else of a new plain
// markup), the pair, the leader references, no linked item or tessellation,
// then `userData` (which writes the whole field).
void WriteMarkupEntity(RkSerialization& s, PrcEntityWriter& writer, std::uint32_t type, std::uint32_t subType,
                       const std::vector<RkPRCAllBase*>& leaders,
                       const std::function<void(RkSerialization&)>& userData, RkStep* base = nullptr) {
    // Stands in when no `base` is given. Comparisons with WritePRC pass the entity itself instead,
    // so that both streams open with the same base content.
    RkMarkup plain;
    // ReadPrcMarkup consumes this code itself, so its callers hand it a stream standing before the
    // 502. RkMarkupLeader::ReadPRC differs: there the code has to be taken first.
    s.WriteUnsignedInteger(502);
    (base != nullptr ? *base : plain).WriteBaseContent(s);
    s.WriteUnsignedInteger(type);
    s.WriteUnsignedInteger(subType);
    s.WriteUnsignedInteger(0);
    // The count comes from the vector, and one reference per leader must follow it. An empty list
    // is just the 0.
    s.WriteUnsignedInteger(static_cast<std::uint32_t>(leaders.size()));
    for (RkPRCAllBase* leader : leaders) {
        RkReferenceUniqueIdentifier reference;
        // Only a leader already registered with the writer's context can be turned into a
        // reference, so tests call RegisterEntity before they write. On failure the ASSERT ends
        // this function early and the entity stays cut off after its count.
        ASSERT_EQ(FindOwningFileStructure(writer.context, *leader, reference), 0);
        reference.Write(s);
    }
    s.WriteUnsignedInteger(0);
    userData(s);
}

// The user-data field around what `block` writes, as the library writes it.
std::function<void(RkSerialization&)> Block(const std::function<void(RkSerialization&)>& block) {
    // `block` is captured by value because the returned function is run after the parameter is
    // gone.
    return [block](RkSerialization& s) {
        // The order of these two locals matters: destruction runs backwards, so the user-data
        // scope ends first, while `linked` is still in force.
        SaveWriteContext linked(s);
        const RkgUserDataScope scope(s);
        block(s);
    };
}

// The shortest user-data field: a bit count of 0 and no bits after it. The field itself can't be
// dropped, because a reader would then take the next number in the stream as the count.
const auto kNoUserData = [](RkSerialization& s) { s.WriteUnsignedInteger(0); };

}  // namespace

// Reading rows of the markup entity.

TEST_F(PrcMarkupEntitiesTest, TheEntityPairIsRepairedAndAnEmptyBlockLeavesAGraphicsMarkupWithIt) {
    // One row holds the pair as written and the pair the reader should report for it.
    struct Case {
        const char* name;
        std::uint32_t type, subType, readType, readSubType;
    };
    // The rows stand on both sides of the limits. Type 16 loses the whole pair and reads as 0/0,
    // while 15 with sub-type 4 passes unchanged. Under type 2, sub-type 20 falls back to 0 but the
    // type stays, and 19 is still taken as it is.
    const Case cases[] = {
        {"type past 15", 16, 0, 0, 0},
        {"dimension sub-type 20", 2, 20, 2, 0},
        {"dimension sub-type 19 (angle)", 2, 19, 2, 19},
        {"other, sub-type 4", 15, 4, 15, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrcEntityWriter writer(kVersion);
        PrcEntityReader reader(WriteWith(writer,
                                         [&](RkSerialization& s) {
                                             WriteMarkupEntity(s, writer, c.type, c.subType, {}, kNoUserData);
                                         }),
                               kVersion, false);
        RkgCountedPtr<RkMarkup> read;
        // An out-of-range pair is repaired, not refused: the result is 1 and the status stays 0.
        ASSERT_EQ(ReadPrcMarkup(reader.stream, read), 1u);
        EXPECT_EQ(reader.Status(), 0u);
        ASSERT_TRUE(read && read->GetType() == kRkMarkupGraphicsType);
        // 9 is in no row's expected pair, so a GetMarkupType that left its arguments alone would
        // fail the checks below.
        std::uint32_t type = 9, subType = 9;
        read->GetMarkupType(type, subType);
        EXPECT_EQ(type, c.readType);
        EXPECT_EQ(subType, c.readSubType);
        // A field of zero bits leaves nothing attached to the markup, in contrast to a field whose
        // block can't be parsed.
        EXPECT_TRUE(KeptWords(*read).empty());
        ExpectSentinel(reader);
    }
}

// Checks the bytes first, against a twin built by hand, and then reads them in both modes. The
// byte check shows that the empty field is really written; the reads show that a reader ends on
// the sentinel because of it.
TEST_F(PrcMarkupEntitiesTest, APlainMarkupWritesAnEmptyUserDataSoReadersStayAligned) {
    RkgCountedPtr<RkMarkup> plain(new RkMarkup());
    PrcEntityWriter writer(kVersion);
    // Preparation comes before WritePRC and on the same context, as the write draws on what was
    // registered there.
    plain->PrepareWritePRC(writer.context);
    const std::vector<std::uint8_t> written = WriteWith(writer, [&](RkSerialization& s) { plain->WritePRC(s); });
    const std::vector<std::uint8_t> twin = WriteWith(writer, [&](RkSerialization& s) {
        // A new markup has the pair 0/0 and no leaders. Passing the markup as `base` gives the
        // twin the same base content, so any difference left lies in the fields after it.
        WriteMarkupEntity(s, writer, 0, 0, {}, kNoUserData, plain.GetPointer());
    });
    EXPECT_EQ(written, twin);
    for (bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "raw" : "interpreted");
        PrcEntityReader reader(written, kVersion, raw);
        RkgCountedPtr<RkMarkup> read;
        ASSERT_EQ(ReadPrcMarkup(reader.stream, read), 1u);
        // An RkMarkup was written, yet a graphics markup comes back: with no block to name a
        // class, the reader settles on the graphics one.
        ASSERT_TRUE(read && read->GetType() == kRkMarkupGraphicsType);
        ExpectSentinel(reader);
    }
}

// Each case puts a different unusable block behind the same valid content. The entity must still
// read with result 1 and status 0, keep the leader that stood before the block, hold the block's
// bits, and leave the stream at the end of the field.
TEST_F(PrcMarkupEntitiesTest, ABlockThatFailsLeavesTheEntityAsReadWithItsBitsAndTheReadGoesOn) {
    RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
    struct Case {
        const char* name;
        std::function<void(RkSerialization&)> block;
    };
    // The first three blocks are a bare type id of something that can't be made as a markup here;
    // 1000630 is also among the ids the factory test sees refused. The last block names a class
    // that can be made, so its failure comes later, inside that class's own data.
    const Case cases[] = {
        {"leader type id", [](RkSerialization& s) { s.WriteTypeId(kRkMarkupLeaderType); }},
        {"part type id", [](RkSerialization& s) { s.WriteTypeId(1000630); }},
        {"plain markup type id", [](RkSerialization& s) { s.WriteTypeId(kRkMarkupType); }},
        // Another writer's bits under the library's identifier.
        {"foreign bits", [](RkSerialization& s) { s.WriteUnsignedInteger(0xABCDEF); s.WriteDouble(2.5); }},
        // A graphics block cut after the position flag: the reader runs
        // past the field.
        {"cut block", [](RkSerialization& s) {
             s.WriteTypeId(kRkMarkupGraphicsType);
             s.WriteBoolean(0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrcEntityWriter writer(kVersion);
        // Without this, WriteMarkupEntity could not form the reference to the leader.
        writer.context.RegisterEntity(leader.GetPointer());
        PrcEntityReader reader(WriteWith(writer,
                                         [&](RkSerialization& s) {
                                             WriteMarkupEntity(s, writer, 1, 0, {leader.GetPointer()}, Block(c.block));
                                         }),
                               kVersion, false);
        // The same object goes into the reader's table, so the reference in the stream resolves to
        // this very pointer and the check below can compare identity.
        reader.context.IdentifierTable().AddReadEntity(leader.GetPointer(), 0);
        RkgCountedPtr<RkMarkup> read;
        ASSERT_EQ(ReadPrcMarkup(reader.stream, read), 1u);
        // A failed block must not show in the stream's status, or the caller would give up on the
        // entities that follow.
        EXPECT_EQ(reader.Status(), 0u);
        ASSERT_TRUE(read && read->GetType() == kRkMarkupGraphicsType);
        // The leader list belongs to the entity's content ahead of the block, so it has to survive
        // the block's failure.
        ASSERT_EQ(read->Leaders().size, 1u);
        EXPECT_EQ(read->Leaders().data[0].GetPointer(), leader.GetPointer());
        // Nothing of a partly parsed block may stay behind on the markup.
        EXPECT_EQ(read->GetPosition(), nullptr);
        const std::vector<std::uint32_t> kept = KeptWords(*read);
        ASSERT_FALSE(kept.empty());
        // The kept field, written again, is the field that was read.
        PrcEntityWriter again(kVersion);
        // Both sides are written without a sentinel through one writer. WriteBitArray puts out the
        // kept count and bits, and these must equal a fresh write of the same block.
        EXPECT_EQ(again.Write([&](RkSerialization& s) { ASSERT_TRUE(WriteBitArray(s, kPrcUserDataKey, read.GetPointer())); }),
                  again.Write(Block(c.block)));
        // The read has to go on from the end of the field, not from where parsing stopped. The
        // foreign bits stop it early, with the double still unread, and the cut block carries it
        // beyond the end.
        ExpectSentinel(reader);
    }
}

// Puts an entity of the wrong kind in each of the two reference lists of a markup. Unlike a bad
// block, a bad reference fails the whole entity, with result 0 and status 1.
TEST_F(PrcMarkupEntitiesTest, ReferencesThatNameNoLinkedItemOrNoLeaderFailWithStatusOne) {
    RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
    RkgCountedPtr<RkMarkup> other(new RkMarkup());
    // A leader where a linked item must stand, and a markup where a leader must.
    for (bool asLinkedItem : {true, false}) {
        SCOPED_TRACE(asLinkedItem ? "linked item slot" : "leader slot");
        PrcEntityWriter writer(kVersion);
        writer.context.RegisterEntity(leader.GetPointer());
        writer.context.RegisterEntity(other.GetPointer());
        // The cast gives both branches of the conditional one type; a leader pointer and a markup
        // pointer don't convert to each other.
        RkPRCAllBase* const wrong = asLinkedItem ? static_cast<RkPRCAllBase*>(leader.GetPointer()) : other.GetPointer();
        PrcEntityReader reader(WriteWith(writer,
                                         [&](RkSerialization& s) {
                                             // Written out here because WriteMarkupEntity fixes
                                             // the linked item count at 0.
                                             RkMarkup base;
                                             s.WriteUnsignedInteger(502);
                                             base.WriteBaseContent(s);
                                             s.WriteUnsignedInteger(1);
                                             s.WriteUnsignedInteger(0);
                                             RkReferenceUniqueIdentifier reference;
                                             ASSERT_EQ(FindOwningFileStructure(writer.context, *wrong, reference), 0);
                                             // Linked items come before leaders, each list with
                                             // its own count. The linked item row gives 1,
                                             // reference, 0; the leader row gives 0, 1, reference.
                                             s.WriteUnsignedInteger(asLinkedItem ? 1 : 0);
                                             if (asLinkedItem) {
                                                 reference.Write(s);
                                             }
                                             s.WriteUnsignedInteger(asLinkedItem ? 0 : 1);
                                             if (!asLinkedItem) {
                                                 reference.Write(s);
                                             }
                                             s.WriteUnsignedInteger(0);
                                             kNoUserData(s);
                                         }),
                               kVersion, false);
        // Both entities are known to the reader, so the reference does resolve. What fails is the
        // kind of the entity found, not the lookup.
        reader.context.IdentifierTable().AddReadEntity(leader.GetPointer(), 0);
        reader.context.IdentifierTable().AddReadEntity(other.GetPointer(), 0);
        RkgCountedPtr<RkMarkup> read;
        EXPECT_EQ(ReadPrcMarkup(reader.stream, read), 0u);
        EXPECT_EQ(reader.Status(), 1u);
        EXPECT_FALSE(read);
    }
}

// Raw mode must carry the block through without looking into it. The test therefore uses a block
// that names another class than the one the reader makes, and compares a second write with the
// first form of the entity.
TEST_F(PrcMarkupEntitiesTest, RawModeKeepsTheFieldAndWritesItBackBitForBit) {
    PrcEntityWriter writer(kVersion);
    // A text type id and one number: enough to see whether the block was parsed or merely kept.
    const auto block = Block([](RkSerialization& s) {
        s.WriteTypeId(kRkMarkupTextType);
        s.WriteUnsignedInteger(77);
    });
    PrcEntityReader reader(WriteWith(writer, [&](RkSerialization& s) { WriteMarkupEntity(s, writer, 9, 1, {}, block); }),
                           kVersion, true);
    RkgCountedPtr<RkMarkup> read;
    ASSERT_EQ(ReadPrcMarkup(reader.stream, read), 1u);
    // The block names the text class, but a raw read doesn't act on it, so the markup stays a
    // graphics one.
    ASSERT_TRUE(read && read->GetType() == kRkMarkupGraphicsType);
    ExpectSentinel(reader);
    // Written again as an entity, the markup gives the entity it was read from.
    PrcEntityWriter again(kVersion);
    read->PrepareWritePRC(again.context);
    // The markup just read serves as `base` of the handmade twin, which makes the base content
    // equal on both sides. The comparison then rests on the pair 9/1 and on the kept block coming
    // out with the same bits.
    EXPECT_EQ(again.Write([&](RkSerialization& s) { read->WritePRC(s); }),
              again.Write([&](RkSerialization& s) { WriteMarkupEntity(s, again, 9, 1, {}, block, read.GetPointer()); }));
}

// Code 0 is a legal empty entry: result 1, no markup, and only the code consumed. A code the
// reader doesn't know, here 4711, gives result 0 and a status other than 0.
TEST_F(PrcMarkupEntitiesTest, OtherEntryCodesOfAMarkupListArePassedOverOrFail) {
    PrcEntityWriter writer(kVersion);
    PrcEntityReader none(WriteWith(writer, [](RkSerialization& s) { s.WriteUnsignedInteger(0); }), kVersion, false);
    // Starts out filled, so the null checked below proves that the reader cleared the pointer and
    // did not just leave it alone.
    RkgCountedPtr<RkMarkup> read(new RkMarkup());
    EXPECT_EQ(ReadPrcMarkup(none.stream, read), 1u);
    EXPECT_FALSE(read);
    ExpectSentinel(none);
    PrcEntityReader unknown(WriteWith(writer, [](RkSerialization& s) { s.WriteUnsignedInteger(4711); }), kVersion,
                            false);
    EXPECT_EQ(ReadPrcMarkup(unknown.stream, read), 0u);
    EXPECT_NE(unknown.Status(), 0u);
}

// Walks the ids the factory accepts, then picks refused ids next to them, and last checks that
// DeserializeMarkup stops on a clear flag.
TEST_F(PrcMarkupEntitiesTest, SemanticFactoryMakesTheTwentyClassesAndNoOther) {
    // The ids are not one unbroken range: 1000618 is absent between 1000617 and 1000619, and after
    // 1000629 only 1000640 and 1000660 follow. A range check in the factory would therefore accept
    // too much.
    const std::uint32_t made[] = {1000611, 1000612, 1000613, 1000614, 1000615, 1000616, 1000617,
                                  1000619, 1000620, 1000621, 1000622, 1000623, 1000624, 1000625,
                                  1000626, 1000627, 1000628, 1000629, 1000640, 1000660};
    for (const std::uint32_t id : made) {
        SCOPED_TRACE(id);
        PrcEntityWriter writer(kVersion);
        PrcEntityReader reader(WriteWith(writer, [&](RkSerialization& s) { s.WriteTypeId(id); }), kVersion, false);
        RkgCountedPtr<RkMarkup> markup;
        ASSERT_EQ(CreateSemanticMarkupFromTypeId(reader.stream, markup), 1u);
        ASSERT_TRUE(markup);
        // Compared with the id from the stream, so a factory that mixed up two classes would be
        // caught.
        EXPECT_EQ(markup->GetType(), id);
        // Nothing is read after the type id.
        ExpectSentinel(reader);
    }
    // Chosen at the edges: 1000618 is the gap inside the run, 1000630 and 1000661 come right after
    // accepted ids, 1000601 lies below the run, and 0 and 4711 are far from it.
    for (const std::uint32_t id : {0u, 1000601u, 1000618u, 1000630u, 1000661u, 4711u}) {
        SCOPED_TRACE(id);
        PrcEntityWriter writer(kVersion);
        PrcEntityReader reader(WriteWith(writer, [&](RkSerialization& s) { s.WriteTypeId(id); }), kVersion, false);
        // Filled beforehand, so the null afterwards shows that a refusal also resets the caller's
        // pointer.
        RkgCountedPtr<RkMarkup> markup(new RkMarkup());
        EXPECT_EQ(CreateSemanticMarkupFromTypeId(reader.stream, markup), 0u);
        EXPECT_FALSE(markup);
    }
    // The native flag clear: status 1 and nothing made.
    PrcEntityWriter writer(kVersion);
    PrcEntityReader reader(WriteWith(writer, [](RkSerialization& s) { s.WriteTypeId(kRkMarkupTextType); }), kVersion,
                           false);
    RkgCountedPtr<RkMarkup> markup(new RkMarkup());
    // The second argument is the flag. A type id does stand in the stream, so the refusal comes
    // from the flag being 0 and not from missing data.
    EXPECT_EQ(DeserializeMarkup(reader.stream, 0, markup), 0u);
    EXPECT_FALSE(markup);
    EXPECT_EQ(reader.Status(), 1u);
}

// Leader entities.

namespace {

// The markup tables of the writer's linked context, as the globals' user
// data carries them, then what `write` writes.
std::vector<std::uint8_t> WriteWithTables(PrcEntityWriter& writer, const std::function<void(RkSerialization&)>& write) {
    // The tables must already be filled when this runs, so the leaders are prepared first. What is
    // written here has to be read with ReadTables before any entity.
    return WriteWith(writer, [&](RkSerialization& s) {
        {
            // Has to be in place before GetWriteContext is asked for the tables. The braces end it
            // again before `write` runs.
            SaveWriteContext linked(s);
            s.GetWriteContext()->MarkupGlobals().WriteV6300(s);
        }
        write(s);
    });
}

// Counterpart of WriteWithTables. It must run before the first leader is read, both because the
// tables come first in the stream and because leader blocks name symbols and stubs by their index
// in them.
void ReadTables(PrcEntityReader& reader) {
    // Declared first and kept to the end of the function, so that it spans the table read.
    RkReadContextGuard guard;
    SwitchReadContext(guard, reader.stream);
    ASSERT_EQ(reader.stream.GetReadContext()->MarkupGlobals().ReadV6300(reader.stream), 1u);
}

// One leader entry of a leader list: the code, then the leader.
RkgCountedPtr<RkMarkupLeader> ReadLeaderEntity(PrcEntityReader& reader, std::uint32_t expectResult = 1) {
    // The code is read here because ReadPRC starts behind it. The checks are EXPECTs, since an
    // ASSERT can't be used in a function that returns a value.
    std::uint32_t code = 0;
    EXPECT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    EXPECT_EQ(code, 503u);
    RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
    // With `expectResult` 0 the same helper serves reads that must fail; the leader is returned in
    // either case, so its state can be looked at.
    EXPECT_EQ(leader->ReadPRC(reader.stream), expectResult);
    return leader;
}

// The leader entity by hand, flags and references given, then the block.
void WriteLeaderEntity(RkSerialization& s, RkMarkupLeader& leader, const std::function<void(RkSerialization&)>& links,
                       const std::function<void(RkSerialization&)>& block) {
    // `links` must write exactly two optional references, the linked item first and then the next
    // leader, each as a flag with the reference only behind a 1. `block` gives just the contents;
    // the field around them is added here.
    s.WriteUnsignedInteger(503);
    leader.WriteBaseContent(s);
    links(s);
    s.WriteUnsignedInteger(0);
    Block(block)(s);
}

std::function<void(RkSerialization&)> ReferenceTo(PrcEntityWriter& writer, RkPRCAllBase* entity) {
    // The writer is held by reference and must live until the returned function has run. The
    // entity has to be registered in its context by then, or the ASSERT returns before even the
    // flag is written.
    return [&writer, entity](RkSerialization& s) {
        if (entity == nullptr) {
            s.WriteBoolean(0);
            return;
        }
        RkReferenceUniqueIdentifier reference;
        ASSERT_EQ(FindOwningFileStructure(writer.context, *entity, reference), 0);
        s.WriteBoolean(1);
        reference.Write(s);
    };
}

}  // namespace

// Compares what WritePRC puts out with a block spelled out field by field. Equal bytes show the
// order of the fields, which parts go by index and which inline, and that nothing else is written.
TEST_F(PrcMarkupEntitiesTest, ALeaderBlockHoldsItsPartsByTableIndexOrInlineAndNoMore) {
    RkgCountedPtr<RkLeaderSymbol> registered(new RkLeaderSymbol(3, 2.5, 45.0));
    RkgCountedPtr<RkMarkupLeaderStub> stub(new RkMarkupLeaderStub());
    const double values[] = {1.5, -2.0};
    const std::uint32_t codes[] = {11, 0xFFFFFFFF};
    stub->AddValues(values, codes, 2);
    struct Case {
        const char* name;
        bool symbol;
        bool withStub;
    };
    for (const Case c : {Case{"symbol by index, stub inline", true, true}, Case{"neither", false, false}}) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
        leader->SetEndSymbolCode(7);
        // The selector is held unsigned, so -3 is stored as 4294967293. The block carries it as a
        // signed integer, which is why the twin below writes -3.
        leader->SetStubSelector(static_cast<std::uint32_t>(-3));
        leader->AddParameterPair(0.25, 0.75);
        if (c.symbol) {
            leader->SetEndSymbol(registered.GetPointer());
        }
        if (c.withStub) {
            leader->SetStub(stub.GetPointer());
        }
        PrcEntityWriter writer(kVersion);
        // Enters the end symbol in the markup tables of the linked context; being the only one
        // there, it gets index 0.
        leader->PrepareWritePRC(writer.context);
        // The stub is left out of the table: it must then travel inline.
        writer.context.GetLinkedContext()->MarkupGlobals().LeaderStubTable.Clear();
        const std::vector<std::uint8_t> written = WriteWith(writer, [&](RkSerialization& s) { leader->WritePRC(s); });
        const std::vector<std::uint8_t> twin = WriteWith(writer, [&](RkSerialization& s) {
            WriteLeaderEntity(
                s, *leader,
                [](RkSerialization& o) {
                    o.WriteBoolean(0);
                    o.WriteBoolean(0);
                },
                [&](RkSerialization& o) {
                    o.WriteUnsignedInteger(0);
                    // A flag says whether there is a symbol at all; the index follows only behind
                    // a 1.
                    o.WriteBoolean(c.symbol ? 1 : 0);
                    if (c.symbol) {
                        // An index of 0 or more is the whole entry: no symbol data follow it.
                        o.WriteInteger(0);
                    }
                    o.WriteUnsignedInteger(7);
                    // Counts doubles, not pairs: the one pair added above gives 2.
                    o.WriteUnsignedInteger(2);
                    o.WriteDouble(0.25);
                    o.WriteDouble(0.75);
                    o.WriteInteger(-3);
                    o.WriteBoolean(c.withStub ? 1 : 0);
                    if (c.withStub) {
                        // -1 means the part is in no table, and its own data follow at once. A
                        // reader that took it for an ordinary index would go on in the wrong
                        // place.
                        o.WriteInteger(-1);
                        stub->Serialize(o);
                    }
                });
        });
        EXPECT_EQ(written, twin);
    }
}

// Fills a leader with every kind of part, writes it behind the tables and the leader it is chained
// to, and compares what is read. Values are compared for parts made anew, pointers for those that
// should be shared.
TEST_F(PrcMarkupEntitiesTest, ALeaderComesBackWithItsValuesAndSharesPartsWithTheReadTables) {
    RkgCountedPtr<RkMarkup> owner(new RkMarkup());
    RkgCountedPtr<RkMarkupLinkedItem> item(new RkMarkupLinkedItem(owner));
    RkgCountedPtr<RkMarkupLeader> next = palvex::test::Leader({{5.0, 6.0}}, 2);
    RkgCountedPtr<RkMarkupLeader> leader = palvex::test::Leader({{1.0, 2.0}, {3.0, 4.0}}, 9);
    (void)leader->AddPosition(palvex::test::Position3d(7.0, 8.0, 9.0));
    leader->AddParameterPair(0.5, 1.5);
    leader->SetLinkedItem(item.GetPointer());
    ASSERT_EQ(leader->SetNextLeader(next.GetPointer()), 0u);
    RkgCountedPtr<RkLeaderSymbol> symbol(new RkLeaderSymbol(3, 2.5, 45.0));
    leader->SetEndSymbol(symbol.GetPointer());
    RkgCountedPtr<RkMarkupLeaderStub> stub(new RkMarkupLeaderStub());
    const double values[] = {4.0};
    const std::uint32_t codes[] = {35};
    stub->AddValues(values, codes, 1);
    leader->SetStub(stub.GetPointer());

    PrcEntityWriter writer(kVersion);
    // The linked item is not written in this stream, so it has to be registered by hand here and
    // entered in the reader's table below.
    writer.context.RegisterEntity(item.GetPointer());
    leader->PrepareWritePRC(writer.context);
    // Not prepared: written inline, then shared with the table's equal one.
    next->SetEndSymbol(new RkLeaderSymbol(3, 2.5, 45.0));
    const std::vector<std::uint8_t> bytes = WriteWithTables(writer, [&](RkSerialization& s) {
        // The chained leader goes first, because the reader can only resolve the reference in
        // `leader` to an entity it already knows.
        next->WritePRC(s);
        leader->WritePRC(s);
    });
    PrcEntityReader reader(bytes, kVersion, false);
    reader.context.IdentifierTable().AddReadEntity(item.GetPointer(), 0);
    ReadTables(reader);
    const RkgCountedPtr<RkMarkupLeader> readNext = ReadLeaderEntity(reader);
    const RkgCountedPtr<RkMarkupLeader> read = ReadLeaderEntity(reader);
    EXPECT_EQ(reader.Status(), 0u);
    ExpectSentinel(reader);

    EXPECT_EQ(read->GetNextLeader().GetPointer(), readNext.GetPointer());
    EXPECT_EQ(read->GetLinkedItem(), item.GetPointer());
    EXPECT_EQ(read->GetEndSymbolCode(), 9u);
    EXPECT_EQ(read->GetStubSelector(), kRkDefaultStubSelector);
    // One pair was added, so two doubles come back.
    ASSERT_EQ(read->Parameters().size, 2u);
    EXPECT_EQ(read->Parameters().data[0], 0.5);
    EXPECT_EQ(read->Parameters().data[1], 1.5);
    ASSERT_EQ(read->Positions().size, 3u);
    const double* uv = read->Positions().data[1]->GetPlaneCoordinates();
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(uv[0], 3.0);
    EXPECT_EQ(uv[1], 4.0);
    Point3 point;
    ASSERT_EQ(read->Positions().data[2]->GetPoint3d(point), 0u);
    EXPECT_EQ(point.z, 9.0);
    const MarkupGlobalsTables& tables = reader.linked->MarkupGlobals();
    ASSERT_TRUE(read->GetEndSymbol());
    // Entry 0 is the one symbol entered when the leader was prepared. `leader` reaches it through
    // its index, and `next`, whose symbol came inline, through having equal values.
    RkgCountedPtr<RkLeaderSymbol> first;
    tables.LeaderSymbolTable.GetAt(first, 0);
    EXPECT_EQ(read->GetEndSymbol().GetPointer(), first.GetPointer());
    EXPECT_EQ(readNext->GetEndSymbol().GetPointer(), first.GetPointer());
    // Compared by value: the symbol read is another object than the one written.
    EXPECT_EQ(*read->GetEndSymbol(), *symbol);
    ASSERT_TRUE(read->GetStub());
    EXPECT_EQ(*read->GetStub(), *stub);
    // Empty lists and no positions come back as exactly that.
    RkgCountedPtr<RkMarkupLeader> bare(new RkMarkupLeader());
    PrcEntityWriter bareWriter(kVersion);
    // No tables are written or read here. A leader without symbol and stub has no need of them.
    PrcEntityReader bareReader(WriteWith(bareWriter, [&](RkSerialization& s) { bare->WritePRC(s); }), kVersion, false);
    const RkgCountedPtr<RkMarkupLeader> readBare = ReadLeaderEntity(bareReader);
    EXPECT_EQ(readBare->Positions().size, 0u);
    EXPECT_EQ(readBare->Parameters().size, 0u);
    EXPECT_FALSE(readBare->GetEndSymbol());
    EXPECT_FALSE(readBare->GetStub());
    ExpectSentinel(bareReader);
}

// A leader treats its two links as optional. One that can't be written is dropped when writing,
// and one that leads to an entity of another kind is dropped when reading; in both cases the
// leader itself stays whole.
TEST_F(PrcMarkupEntitiesTest, LeaderLinksThatCannotBeReferencedOrNameAnotherKindAreLeftOut) {
    RkgCountedPtr<RkMarkup> owner(new RkMarkup());
    RkgCountedPtr<RkMarkupLinkedItem> item(new RkMarkupLinkedItem(owner));
    RkgCountedPtr<RkMarkupLeader> next(new RkMarkupLeader());
    RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
    leader->SetLinkedItem(item.GetPointer());
    ASSERT_EQ(leader->SetNextLeader(next.GetPointer()), 0u);
    // Neither is registered in the file structure: two false flags.
    PrcEntityWriter unregistered(kVersion);
    const std::vector<std::uint8_t> written =
        WriteWith(unregistered, [&](RkSerialization& s) { leader->WritePRC(s); });
    // No entity is entered in this reader's table, as the stream holds two cleared flags and no
    // reference to look up.
    PrcEntityReader reader(written, kVersion, false);
    const RkgCountedPtr<RkMarkupLeader> read = ReadLeaderEntity(reader);
    EXPECT_EQ(read->GetLinkedItem(), nullptr);
    EXPECT_FALSE(read->GetNextLeader());
    ExpectSentinel(reader);
    // References of the wrong kind: the markup as linked item, the linked
    // item as chained leader.
    PrcEntityWriter writer(kVersion);
    // Registered on the writing side here and on the reading side below, so both references
    // resolve and only the kind is wrong.
    writer.context.RegisterEntity(owner.GetPointer());
    writer.context.RegisterEntity(item.GetPointer());
    RkMarkupLeader plain;
    PrcEntityReader wrong(WriteWith(writer,
                                    [&](RkSerialization& s) {
                                        WriteLeaderEntity(
                                            s, plain,
                                            [&](RkSerialization& o) {
                                                ReferenceTo(writer, owner.GetPointer())(o);
                                                ReferenceTo(writer, item.GetPointer())(o);
                                            },
                                            [](RkSerialization& o) {
                                                // The smallest complete block: no positions, no
                                                // symbol, symbol code 0, no doubles, selector 11, no
                                                // stub.
                                                o.WriteUnsignedInteger(0);
                                                o.WriteBoolean(0);
                                                o.WriteUnsignedInteger(0);
                                                o.WriteUnsignedInteger(0);
                                                o.WriteInteger(11);
                                                o.WriteBoolean(0);
                                            });
                                    }),
                          kVersion, false);
    wrong.context.IdentifierTable().AddReadEntity(owner.GetPointer(), 0);
    wrong.context.IdentifierTable().AddReadEntity(item.GetPointer(), 0);
    const RkgCountedPtr<RkMarkupLeader> other = ReadLeaderEntity(wrong);
    // The status stays 0, whereas the same kind of mistake in a markup's reference lists sets it
    // to 1 and fails the entity.
    EXPECT_EQ(wrong.Status(), 0u);
    EXPECT_EQ(other->GetLinkedItem(), nullptr);
    EXPECT_FALSE(other->GetNextLeader());
}

// Writes by hand a leader whose next leader is itself. The base content and the reference both
// come from `leader`, so they name the same entity to the reader.
TEST_F(PrcMarkupEntitiesTest, AChainedLeaderThatReachesItselfFailsWithStatusOne) {
    RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
    PrcEntityWriter writer(kVersion);
    writer.context.RegisterEntity(leader.GetPointer());
    PrcEntityReader reader(WriteWith(writer,
                                     [&](RkSerialization& s) {
                                         WriteLeaderEntity(
                                             s, *leader,
                                             [&](RkSerialization& o) {
                                                 o.WriteBoolean(0);
                                                 ReferenceTo(writer, leader.GetPointer())(o);
                                             },
                                             [](RkSerialization&) {});
                                     }),
                           kVersion, false);
    std::uint32_t code = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    // The leader read is registered before its references are read, so the
    // reference finds it: the chain would close on it.
    RkgCountedPtr<RkMarkupLeader> read(new RkMarkupLeader());
    // The cycle fails the entity outright instead of just dropping the link, and the leader is
    // left without a next one.
    EXPECT_EQ(read->ReadPRC(reader.stream), 0u);
    EXPECT_EQ(reader.Status(), 1u);
    EXPECT_FALSE(read->GetNextLeader());
}

// Builds a chain one leader longer than the bound. If the bound were 4, there would be 5 leaders:
// the lower 4 are written and read without trouble, and the top one is refused both by the reader
// and by the writer.
TEST_F(PrcMarkupEntitiesTest, AChainDeeperThanTheBoundFailsItsWriteAndItsRead) {
    const std::uint32_t depth = RkMarkupLeader::kMaxChainDepth + 1;
    std::vector<RkgCountedPtr<RkMarkupLeader>> chain;
    for (std::uint32_t i = 0; i < depth; ++i) {
        chain.emplace_back(new RkMarkupLeader());
        if (i > 0) {
            // Linked from the top down, so each call attaches a leader that has no follower yet.
            // Building the chain this way is accepted past the bound; it is the read and the write
            // that refuse it.
            ASSERT_EQ(chain[i - 1]->SetNextLeader(chain[i].GetPointer()), 0u);
        }
    }
    PrcEntityWriter writer(kVersion);
    chain[0]->PrepareWritePRC(writer.context);
    // The deepest chain the reader takes is written and read back.
    PrcEntityReader reader(WriteWith(writer,
                                     [&](RkSerialization& s) {
                                         // Runs from the deepest leader up to chain[1], so each
                                         // reference points to a leader already in the stream. The
                                         // top one, chain[0], is left for the handmade entity
                                         // below.
                                         for (std::uint32_t i = depth; i > 1; --i) {
                                             chain[i - 1]->WritePRC(s);
                                         }
                                         EXPECT_EQ(s.GetStatus(), 0u);
                                         // The top leader, by hand: the writer refuses it.
                                         WriteLeaderEntity(
                                             s, *chain[0],
                                             [&](RkSerialization& o) {
                                                 o.WriteBoolean(0);
                                                 ReferenceTo(writer, chain[1].GetPointer())(o);
                                             },
                                             [](RkSerialization&) {});
                                     }),
                           kVersion, false);
    std::vector<RkgCountedPtr<RkMarkupLeader>> read;
    // Reads depth - 1 leaders, as many as the loop above wrote. The vector keeps them alive, and
    // its last element is the counterpart of chain[1].
    for (std::uint32_t i = 1; i < depth; ++i) {
        read.push_back(ReadLeaderEntity(reader));
    }
    EXPECT_EQ(reader.Status(), 0u);
    ASSERT_TRUE(read.back()->GetNextLeader());
    // The handmade top leader would make the chain one too long, so ReadPRC has to return 0 here.
    ReadLeaderEntity(reader, 0);
    EXPECT_EQ(reader.Status(), 1u);
    EXPECT_EQ(palvex::test::StatusAfterWrite(writer.context, [&](RkSerialization& s) { chain[0]->WritePRC(s); }),
              kRkgOutputCorrupted);
}

// Two ways to end up with an unparsed leader block: raw mode, which never tries, and an
// interpreted read that fails. Both must leave the leader at its defaults with its bits attached,
// and the stream behind the field.
TEST_F(PrcMarkupEntitiesTest, ALeaderReadRawKeepsItsDefaultsAndItsBitsAndABadBlockIsKept) {
    RkgCountedPtr<RkMarkupLeader> leader = palvex::test::Leader({{1.0, 2.0}}, 4, new RkLeaderSymbol(2, 1.0, 30.0));
    PrcEntityWriter writer(kVersion);
    leader->PrepareWritePRC(writer.context);
    // Emptying the table makes the symbol travel inline, so the block can be written without
    // tables in front of it.
    writer.context.GetLinkedContext()->MarkupGlobals().LeaderSymbolTable.Clear();
    const std::vector<std::uint8_t> written = WriteWith(writer, [&](RkSerialization& s) { leader->WritePRC(s); });
    // A block that names a symbol index the read table does not hold fails
    // where it is parsed (no table is read): kept like a raw one.
    for (bool raw : {true, false}) {
        SCOPED_TRACE(raw ? "raw" : "interpreted");
        // The raw case reads the real leader. The other one gets a block with no positions, a set
        // symbol flag and index 5, for which the reader has no table entry.
        PrcEntityReader reader(raw ? written
                                   : WriteWith(writer,
                                               [&](RkSerialization& s) {
                                                   WriteLeaderEntity(
                                                       s, *leader,
                                                       [](RkSerialization& o) {
                                                           o.WriteBoolean(0);
                                                           o.WriteBoolean(0);
                                                       },
                                                       [](RkSerialization& o) {
                                                           o.WriteUnsignedInteger(0);
                                                           o.WriteBoolean(1);
                                                           o.WriteInteger(5);
                                                       });
                                               }),
                               kVersion, raw);
        const RkgCountedPtr<RkMarkupLeader> read = ReadLeaderEntity(reader);
        EXPECT_EQ(reader.Status(), 0u);
        // In the raw case one position was written, and the code 4 with a symbol, so an empty
        // list, a null symbol and code 0 show that none of the block was applied.
        EXPECT_EQ(read->Positions().size, 0u);
        EXPECT_FALSE(read->GetEndSymbol());
        EXPECT_EQ(read->GetEndSymbolCode(), 0u);
        ASSERT_FALSE(KeptWords(*read).empty());
        ExpectSentinel(reader);
        // Only the raw case is written back, since `written` holds the real leader and not the
        // handmade block.
        if (raw) {
            PrcEntityWriter again(kVersion);
            read->PrepareWritePRC(again.context);
            EXPECT_EQ(again.Write([&](RkSerialization& s) {
                          read->WritePRC(s);
                          // `written` came from WriteWith and ends in the sentinel, so it has to
                          // be added here for the bytes to match.
                          s.WriteUnsignedInteger(kSentinel);
                      }),
                      written);
        }
    }
}

// Reads a markup in the old native layout, where lists may hold nulls, and passes it on as PRC
// entities. The nulls must vanish from the counts as well as from the contents, or the reader
// would run out of step.
TEST_F(PrcMarkupEntitiesTest, NullLeadersAndNullPositionsOfOldLayoutsAreLeftOutAndTheEntitiesRead) {
    // An old layout whose markup holds a null leader before one whose first
    // position is null: both legal there, neither has a PRC form.
    const std::uint32_t old = 6200;
    PrcEntityWriter oldWriter(old);
    // Set to the same value on the reader below, so that both sides work with the same pair of
    // versions.
    oldWriter.context.FileInfo().SecondVersion = 8227;
    const std::vector<std::uint8_t> native = oldWriter.Write([](RkSerialization& s) {
        RkMarkupSymbol step;
        step.SerializeStepData(s);
        s.WriteUnsignedInteger(0);
        // Two leaders: a flag 0 for the null one, then a flag 1 with the data of the second behind
        // it.
        s.WriteUnsignedInteger(2);
        s.WriteBoolean(0);
        s.WriteBoolean(1);
        RkMarkupLeader leaderStep;
        leaderStep.SerializeStepData(s);
        s.WriteBoolean(0);
        s.WriteBoolean(0);
        // Two positions in the same form: a 0 for the null one, then a 1 followed by the point (1,
        // 2, 3).
        s.WriteUnsignedInteger(2);
        s.WriteBoolean(0);
        s.WriteBoolean(1);
        RkMarkupPosition3d(Point3(1.0, 2.0, 3.0)).Serialize(s);
        s.WriteBoolean(0);
        s.WriteUnsignedInteger(0);
        s.WriteUnsignedInteger(0);
        s.WriteBoolean(0);
        s.WriteInteger(11);
        s.WriteBoolean(0);
        s.WriteBoolean(0);
        s.WriteBool(0);
        s.WriteUnsignedInteger(0);
        s.WriteUnsignedInteger(0xFFFFFFFF);
        s.WriteUnsignedInteger(0);
        s.WriteDouble(0.0);
    });
    PrcEntityReader oldReader(native, old);
    oldReader.context.FileInfo().SecondVersion = 8227;
    RkgCountedPtr<RkMarkup> markup(new RkMarkupSymbol());
    // Deserialize takes the native layout, which has no entity code in front; ReadPrcMarkup would
    // not fit here.
    ASSERT_EQ(markup->Deserialize(oldReader.stream), 1u);
    // The old read keeps the null slot, so the size is 2. This makes sure that the PRC write has
    // something to leave out.
    ASSERT_EQ(markup->Leaders().size, 2u);
    ASSERT_FALSE(markup->Leaders().data[0]);
    // A bare pointer into the markup's list: valid only while `markup` lives and its list is
    // unchanged.
    RkMarkupLeader* const leader = markup->Leaders().data[1].GetPointer();
    ASSERT_EQ(leader->Positions().size, 2u);
    ASSERT_FALSE(leader->Positions().data[0]);

    PrcEntityWriter writer(kVersion);
    leader->PrepareWritePRC(writer.context);
    markup->PrepareWritePRC(writer.context);
    PrcEntityReader reader(WriteWith(writer,
                                     [&](RkSerialization& s) {
                                         // The markup writes only a reference to the leader, so
                                         // the leader entity has to come before it in the stream.
                                         leader->WritePRC(s);
                                         markup->WritePRC(s);
                                     }),
                           kVersion, false);
    const RkgCountedPtr<RkMarkupLeader> readLeader = ReadLeaderEntity(reader);
    // Two positions went in and one comes out; the y of 2.0 shows that it is the real point that
    // was kept.
    ASSERT_EQ(readLeader->Positions().size, 1u);
    Point3 point;
    ASSERT_EQ(readLeader->Positions().data[0]->GetPoint3d(point), 0u);
    EXPECT_EQ(point.y, 2.0);
    RkgCountedPtr<RkMarkup> read;
    ASSERT_EQ(ReadPrcMarkup(reader.stream, read), 1u);
    EXPECT_EQ(reader.Status(), 0u);
    // The symbol class comes back, so the block was parsed and not just stored. Had the leader
    // count still included the null, the fields behind it would have been misread.
    ASSERT_TRUE(read && read->GetType() == kRkMarkupSymbolType);
    ASSERT_EQ(read->Leaders().size, 1u);
    EXPECT_EQ(read->Leaders().data[0].GetPointer(), readLeader.GetPointer());
    ExpectSentinel(reader);
}

// Puts a huge count in each place where a list length is read, with almost no data behind it.
// Counts in a markup's own fields fail the entity; counts inside a leader's block fail only the
// block, which is kept. In neither case may memory be reserved by the count.
TEST_F(PrcMarkupEntitiesTest, HugeCountsFailOrAreKeptBeforeAnythingIsAllocatedForThem) {
    // 1073741824 entries. For doubles alone that would be 8 GiB, far above the limit checked at
    // the end.
    constexpr std::uint32_t kHuge = 1u << 30;
    struct Case {
        const char* name;
        std::function<void(RkSerialization&)> write;
        bool read;  // the entity reads, its block kept
    };
    // These two are captured by reference in the cases below, so they must outlive the loop that
    // runs them.
    RkMarkup base;
    RkMarkupLeader leaderBase;
    const Case cases[] = {
        {"linked items of a markup", [&](RkSerialization& s) {
             s.WriteUnsignedInteger(502);
             base.WriteBaseContent(s);
             s.WriteUnsignedInteger(1);
             s.WriteUnsignedInteger(0);
             s.WriteUnsignedInteger(kHuge);
         }, false},
        {"leaders of a markup", [&](RkSerialization& s) {
             s.WriteUnsignedInteger(502);
             base.WriteBaseContent(s);
             s.WriteUnsignedInteger(1);
             s.WriteUnsignedInteger(0);
             s.WriteUnsignedInteger(0);
             s.WriteUnsignedInteger(kHuge);
         }, false},
        {"user data of a markup", [&](RkSerialization& s) {
             s.WriteUnsignedInteger(502);
             base.WriteBaseContent(s);
             // Five zeros pass over type, sub-type, linked items, leaders and tessellation, so
             // that the next number is the bit count of the user data.
             for (int i = 0; i < 5; ++i) {
                 s.WriteUnsignedInteger(0);
             }
             s.WriteUnsignedInteger(kHuge);
         }, false},
        {"positions of a leader block", [&](RkSerialization& s) {
             WriteLeaderEntity(
                 s, leaderBase,
                 [](RkSerialization& o) {
                     o.WriteBoolean(0);
                     o.WriteBoolean(0);
                 },
                 [](RkSerialization& o) { o.WriteUnsignedInteger(kHuge); });
         }, true},
        {"doubles of a leader block", [&](RkSerialization& s) {
             WriteLeaderEntity(
                 s, leaderBase,
                 [](RkSerialization& o) {
                     o.WriteBoolean(0);
                     o.WriteBoolean(0);
                 },
                 [](RkSerialization& o) {
                     // No positions, no symbol and symbol code 0 come first; only then does the
                     // block reach its count of doubles.
                     o.WriteUnsignedInteger(0);
                     o.WriteBoolean(0);
                     o.WriteUnsignedInteger(0);
                     o.WriteUnsignedInteger(kHuge);
                 });
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrcEntityWriter writer(kVersion);
        // Written without a sentinel: the failing reads stop inside the entity and have no defined
        // end to check.
        std::vector<std::uint8_t> bytes = writer.Write(c.write);
        ASSERT_LT(bytes.size(), 100u);
        // Padded with zeros to 100 bytes, or 800 bits. Some data thus stand behind the count, but
        // not enough for 2^30 entries even at a single bit each.
        bytes.resize(100, 0);
        PrcEntityReader reader(bytes, kVersion, false);
        // Started after the bytes and the first reader exist, so that it watches the read and not
        // the setup.
        const palvex::test::LargestBlockWatch watch;
        std::uint32_t result = 0;
        std::uint32_t code = 0;
        // The code decides how to go on. A leader is read straight on from here, as ReadPRC
        // expects the code to be gone.
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
        if (code == 503) {
            RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
            result = leader->ReadPRC(reader.stream);
            // The failed block's bits must be attached to the leader, even though the count inside
            // them was absurd.
            EXPECT_FALSE(KeptWords(*leader).empty());
        } else {
            // ReadPrcMarkup wants to read the code itself, so the markup cases start over with a
            // fresh reader on the same bytes.
            PrcEntityReader again(bytes, kVersion, false);
            RkgCountedPtr<RkMarkup> markup;
            result = ReadPrcMarkup(again.stream, markup);
            EXPECT_EQ(again.Status(), c.read ? 0u : 1u);
        }
        EXPECT_EQ(result, c.read ? 1u : 0u);
        // The limit is 65536 bytes for a single block: ample for the small objects made during a
        // read, and far below what the count would ask for.
        EXPECT_LE(watch.Largest(), std::size_t{64} << 10);
    }
}
