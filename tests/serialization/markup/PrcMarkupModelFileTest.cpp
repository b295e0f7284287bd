// Markups through a whole PRC file and back: with the interpretation option
// the library's own markups come back as the classes they were, with their
// values, references and shared parts; by default they come back as
// graphics markups that keep their user data and write it again bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/RkTypeIds.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/kinds/RkMarkupGraphics.h"
#include "markup/kinds/RkMarkupSymbol.h"
#include "markup/kinds/RkMarkupTable.h"
#include "markup/kinds/RkMarkupText.h"
#include "model/RkAnnotationEntity.h"
#include "model/options/RkApplicationUuid.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "streaming/RkDeserialization.h"
#include "support/CountingAllocator.h"
#include "support/FileBytes.h"
#include "support/MarkupFixtures.h"
#include "support/MarkupModels.h"
#include "serialization/markup/RkProductMarkupSerializationHelper.h"
#include "support/PrcEntityStreams.h"
#include "support/PrcRoundTrip.h"
#include "support/SessionTest.h"
#include "support/TempTree.h"

namespace {

// Each test gets a new fixture object from googletest, so no model, path or stream passes from one
// test to the next.
class PrcMarkupModelFileTest : public palvex::test::SessionTest {
protected:
    palvex::test::TempTree tree;
};

using palvex::test::Annotate;
using palvex::test::BuildScene;
using palvex::test::Scene;

// The markups of the root part, in the order of its annotation items.
std::vector<RkMarkup*> MarkupsOf(RkModelFile& model) {
    // The pointers are borrowed: they are good only while the model still holds its part. A model
    // with no occurrence, or whose first occurrence has no part, gives an empty vector, so callers
    // check the size before they index.
    std::vector<RkMarkup*> out;
    if (model.ProductOccurences().size == 0 || model.ProductOccurences().data[0]->GetPartDefinition() == nullptr) {
        return out;
    }
    const RkAnnotationEntityList& items = model.ProductOccurences().data[0]->GetPartDefinition()->AnnotationEntities();
    for (std::uint32_t i = 0; i < items.size; ++i) {
        RkAnnotationEntity* entity = items.data[i].GetPointer();
        if (entity != nullptr && entity->IsOfType(kRkAnnotationItemType)) {
            // An item without a markup still pushes its null pointer, so that positions keep
            // matching the annotation items. That is why callers test an element for null before
            // they ask for its type. Entities of another kind are skipped and take no position.
            out.push_back(static_cast<RkAnnotationItem*>(entity)->GetMarkup().GetPointer());
        }
    }
    return out;
}

// Looks up the user data an entity holds under kPrcUserDataKey. No data under the key and data of
// another class both give an empty vector, so an empty result means that no words were found. The
// type test has to come before the cast.
std::vector<std::uint32_t> KeptWords(const RkPRCAllBase& entity) {
    const RkgCountedPtr<RkgAdditionalData> kept = entity.GetAdditionalData(kPrcUserDataKey);
    if (kept.GetPointer() == nullptr || !kept->IsOfType(RkgAdditionalDataBaseTypesType)) {
        return {};
    }
    const auto& words = static_cast<const RkgAdditionalDataBaseTypes&>(*kept).words;
    // The words are copied out, so the result can still be compared after the entity is gone.
    return std::vector<std::uint32_t>(words.data, words.data + words.size);
}

}  // namespace

TEST_F(PrcMarkupModelFileTest, TheLibrarysMarkupsComeBackAsTheirClassesWithTheInterpretationOption) {
    Scene scene = BuildScene();
    const std::string path = tree.Path("markups.prc");
    ASSERT_EQ(palvex::test::SavePrc(*scene.model, path.c_str()), 0u);
    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    // Without a third argument LoadPrc reads with the interpretation option; the tests that pass
    // true get the default read, which leaves graphics markups.
    const palvex::test::LoadResult loaded = palvex::test::LoadPrc(path.c_str(), *back);
    ASSERT_EQ(loaded.result, 1u);
    EXPECT_EQ(loaded.status, 0u);
    const std::vector<RkMarkup*> markups = MarkupsOf(*back);
    ASSERT_EQ(markups.size(), 5u);
    ASSERT_TRUE(markups[0] != nullptr && markups[0]->GetType() == kRkMarkupTextType);
    const auto& text = static_cast<const RkMarkupText&>(*markups[0]);
    ASSERT_EQ(text.lines.size, 2u);
    EXPECT_EQ(text.lines.data[1], RkString(u"second line"));
    // The four bytes of the two flag words all differ, so swapped bytes or swapped words would
    // show as a wrong value.
    EXPECT_EQ(text.flagWord, 0x0102);
    EXPECT_EQ(text.secondFlagWord, 0x0304);
    EXPECT_EQ(text.frameAttachCode, 7u);
    EXPECT_EQ(text.angle, 0.25);
    ASSERT_NE(text.GetPosition(), nullptr);
    const double* uv = text.GetPosition()->GetPlaneCoordinates();
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(uv[0], 4.0);
    EXPECT_EQ(uv[1], 5.0);
    EXPECT_EQ(text.GetPosition()->GetNormalOffset(), 0.5);
    ASSERT_TRUE(text.textPosition);
    ASSERT_TRUE(text.textPosition->Is3d());
    EXPECT_EQ(static_cast<const RkMarkupTextPosition3d&>(*text.textPosition).origin.z, 3.0);
    // Both start at a value that is not expected, so a GetMarkupType that left the type unset
    // would fail the check below.
    std::uint32_t type = 9, subType = 9;
    text.GetMarkupType(type, subType);
    EXPECT_EQ(type, 1u);
    // Linked item and leaders by reference: the chain's leaders are entities
    // of the block, the linked item the one the leader names.
    ASSERT_EQ(text.LinkedItems().size, 1u);
    ASSERT_EQ(text.Leaders().size, 1u);
    const RkMarkupLeader* far = text.Leaders().data[0].GetPointer();
    // Compares addresses, not contents: the markup and its leader must end up with the very same
    // linked item, and an equal copy would fail.
    EXPECT_EQ(far->GetLinkedItem(), text.LinkedItems().data[0].GetPointer());
    ASSERT_EQ(far->Positions().size, 2u);
    ASSERT_TRUE(far->GetEndSymbol());
    EXPECT_EQ(*far->GetEndSymbol(), RkLeaderSymbol(4, 1.5, 60.0));
    ASSERT_TRUE(far->GetStub());
    EXPECT_EQ(far->GetStub()->Values().size, 1u);
    // The chain has two links: the markup lists only the first leader, and the second is reached
    // through it. The two carry different end symbols, 4 and 3, so a chain read in the wrong order
    // would be noticed.
    ASSERT_TRUE(far->GetNextLeader());
    EXPECT_EQ(far->GetNextLeader()->GetEndSymbolCode(), 3u);
    ASSERT_NE(text.LinkedItems().data[0]->GetMainTarget(), nullptr);
    EXPECT_TRUE(text.LinkedItems().data[0]->GetMainTarget()->IsOfType(kRkRepresentationItemType));
    // Shared text properties: one object after reading.
    ASSERT_TRUE(markups[1] != nullptr && markups[1]->GetType() == kRkMarkupTextType);
    const auto& second = static_cast<const RkMarkupText&>(*markups[1]);
    ASSERT_TRUE(text.textProperties);
    // Again an identity check. Two separate objects with equal fonts and sizes would mean that the
    // sharing was lost in the file.
    EXPECT_EQ(second.textProperties.GetPointer(), text.textProperties.GetPointer());
    EXPECT_EQ(text.textProperties->FontName, RkString(u"DejaVu Sans"));

    ASSERT_TRUE(markups[2] != nullptr && markups[2]->GetType() == kRkMarkupGraphicsWithTextsType);
    markups[2]->GetMarkupType(type, subType);
    EXPECT_EQ(type, 2u);
    EXPECT_EQ(subType, 11u);
    const auto& graphics = static_cast<const RkMarkupGraphicsWithTexts&>(*markups[2]);
    ASSERT_EQ(graphics.Texts().size, 1u);
    EXPECT_EQ(graphics.TextPositions().data[0].y, 0.75);

    ASSERT_TRUE(markups[3] != nullptr && markups[3]->GetType() == kRkMarkupArrowType);
    const auto& arrow = static_cast<const RkMarkupArrow&>(*markups[3]);
    ASSERT_TRUE(arrow.GetSecondSymbol());
    EXPECT_EQ(*arrow.GetSecondSymbol(), RkLeaderSymbol(5, 2.0, 15.0));
    EXPECT_EQ(arrow.GetFirstFlag(), 1u);

    ASSERT_TRUE(markups[4] != nullptr && markups[4]->GetType() == kRkMarkupTableType);
    const auto& table = static_cast<const RkMarkupTable&>(*markups[4]);
    EXPECT_TRUE(table.text.IsRtf());
    EXPECT_EQ(static_cast<const RkString&>(table.text), RkString(u"{\\rtf1 cell}"));
    // The references taken above point into the read model, so it is emptied only after the last
    // check.
    back->ClearProductOccurences();
    scene.model->ClearProductOccurences();
}

TEST_F(PrcMarkupModelFileTest, ByDefaultMarkupsKeepTheirUserDataAndWriteItAgainBitForBit) {
    Scene scene = BuildScene();
    const std::string path = tree.Path("markups.prc");
    ASSERT_EQ(palvex::test::SavePrc(*scene.model, path.c_str()), 0u);
    RkgCountedPtr<RkModelFile> raw(new RkModelFile());
    // Passing true asks for the default read, without interpretation.
    ASSERT_EQ(palvex::test::LoadPrc(path.c_str(), *raw, true).result, 1u);
    const std::vector<RkMarkup*> markups = MarkupsOf(*raw);
    ASSERT_EQ(markups.size(), 5u);
    // Type and subtype expected for each markup, in item order. They are the values the
    // interpreted classes report, for example 2 and 11 for the graphics markup with texts at index
    // 2, so the pair survives although the class does not.
    const std::uint32_t pairs[5][2] = {{1, 0}, {1, 0}, {2, 11}, {3, 0}, {14, 0}};
    std::vector<std::vector<std::uint32_t>> kept;
    for (std::size_t i = 0; i < markups.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(markups[i] != nullptr && markups[i]->GetType() == kRkMarkupGraphicsType);
        std::uint32_t type = 99, subType = 99;
        markups[i]->GetMarkupType(type, subType);
        EXPECT_EQ(type, pairs[i][0]);
        EXPECT_EQ(subType, pairs[i][1]);
        // Taken before the model is saved again, as the reference for the second read. The check
        // that it is not empty matters: without it, two reads that both lost the data would
        // compare equal.
        kept.push_back(KeptWords(*markups[i]));
        EXPECT_FALSE(kept.back().empty());
    }
    // The leaders keep their defaults and their bits.
    ASSERT_EQ(markups[0]->Leaders().size, 1u);
    // In the scene this leader has two positions and an end symbol. Here both members stay empty,
    // and what was written for them is found only in the kept words.
    const RkMarkupLeader* leader = markups[0]->Leaders().data[0].GetPointer();
    EXPECT_EQ(leader->Positions().size, 0u);
    EXPECT_FALSE(leader->GetEndSymbol());
    EXPECT_FALSE(KeptWords(*leader).empty());

    const std::string again = tree.Path("markups-again.prc");
    ASSERT_EQ(palvex::test::SavePrc(*raw, again.c_str()), 0u);
    RkgCountedPtr<RkModelFile> reread(new RkModelFile());
    ASSERT_EQ(palvex::test::LoadPrc(again.c_str(), *reread, true).result, 1u);
    const std::vector<RkMarkup*> rereadMarkups = MarkupsOf(*reread);
    ASSERT_EQ(rereadMarkups.size(), 5u);
    for (std::size_t i = 0; i < rereadMarkups.size(); ++i) {
        SCOPED_TRACE(i);
        // Vector equality covers the number of words as well as their values, so a record cut
        // short or padded with another word fails too.
        EXPECT_EQ(KeptWords(*rereadMarkups[i]), kept[i]);
    }
    // And the file written from kept bits still reads as the classes.
    RkgCountedPtr<RkModelFile> interpreted(new RkModelFile());
    // The same file is read a third way, now with interpretation. This shows that the kept words
    // were written back in a form the library still recognises as its own.
    ASSERT_EQ(palvex::test::LoadPrc(again.c_str(), *interpreted).result, 1u);
    const std::vector<RkMarkup*> classes = MarkupsOf(*interpreted);
    ASSERT_EQ(classes.size(), 5u);
    EXPECT_EQ(classes[0]->GetType(), kRkMarkupTextType);
    EXPECT_EQ(classes[4]->GetType(), kRkMarkupTableType);
    raw->ClearProductOccurences();
    reread->ClearProductOccurences();
    interpreted->ClearProductOccurences();
    scene.model->ClearProductOccurences();
}

// The interpretation option is for the library's own files only: a file
// structure carrying another application's identifier keeps its markups as
// graphics markups with their user data, as a default read would.
TEST_F(PrcMarkupModelFileTest, AnotherApplicationsFileStructureKeepsItsMarkupsRawEvenWithTheOption) {
    Scene scene = BuildScene();
    const std::string path = tree.Path("markups.prc");
    ASSERT_EQ(palvex::test::SavePrc(*scene.model, path.c_str()), 0u);
    std::vector<std::uint8_t> bytes = palvex::test::ReadFileBytes(path);
    ASSERT_FALSE(bytes.empty());

    // The identifier travels as four uncompressed little-endian words in each
    // file structure's header; every copy becomes another writer's.
    RkUuid own;
    MakeOwnApplicationUuid(own);
    const RkUuid other{1, 2, 3, 4};
    // Lays out an identifier as it stands in the file, lowest byte of each word first. The words
    // 1, 2, 3, 4 become 01 00 00 00, 02 00 00 00, 03 00 00 00, 04 00 00 00, sixteen bytes in all.
    auto wordBytes = [](const RkUuid& uuid) {
        std::vector<std::uint8_t> out;
        for (std::uint32_t word : uuid.Words) {
            for (std::uint32_t b = 0; b < 4; ++b) {
                out.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
            }
        }
        return out;
    };
    const std::vector<std::uint8_t> ownBytes = wordBytes(own);
    const std::vector<std::uint8_t> otherBytes = wordBytes(other);
    std::size_t patched = 0;
    // Both patterns are sixteen bytes long, so overwriting moves nothing else in the file and
    // offsets stay valid. The copy returns the position just after the replaced bytes, and the
    // next search goes on from there.
    for (auto at = std::search(bytes.begin(), bytes.end(), ownBytes.begin(), ownBytes.end()); at != bytes.end();
         at = std::search(at, bytes.end(), ownBytes.begin(), ownBytes.end())) {
        at = std::copy(otherBytes.begin(), otherBytes.end(), at);
        ++patched;
    }
    // With no replacement the file would still be the library's own and the checks below would
    // fail for a misleading reason, so the test stops here instead.
    ASSERT_GE(patched, 1u);
    const std::string foreign = tree.Path("foreign.prc");
    {
        // Binary mode keeps the bytes as they are on platforms that translate line ends in text
        // mode.
        std::FILE* file = std::fopen(foreign.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        // Buffered bytes may reach the disk only when the file is closed, so a failed close counts
        // as a failed write.
        ASSERT_EQ(std::fclose(file), 0);
    }

    // What a default read of our own file keeps is the reference.
    RkgCountedPtr<RkModelFile> raw(new RkModelFile());
    ASSERT_EQ(palvex::test::LoadPrc(path.c_str(), *raw, true).result, 1u);
    const std::vector<RkMarkup*> rawMarkups = MarkupsOf(*raw);
    ASSERT_EQ(rawMarkups.size(), 5u);

    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    // No third argument, so interpretation is requested here; only the identifier in the file
    // makes the outcome differ from the first test.
    const palvex::test::LoadResult loaded = palvex::test::LoadPrc(foreign.c_str(), *back);
    ASSERT_EQ(loaded.result, 1u);
    EXPECT_EQ(loaded.status, 0u);
    const std::vector<RkMarkup*> markups = MarkupsOf(*back);
    ASSERT_EQ(markups.size(), 5u);
    const std::uint32_t pairs[5][2] = {{1, 0}, {1, 0}, {2, 11}, {3, 0}, {14, 0}};
    for (std::size_t i = 0; i < markups.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(markups[i] != nullptr && markups[i]->GetType() == kRkMarkupGraphicsType);
        std::uint32_t type = 99, subType = 99;
        markups[i]->GetMarkupType(type, subType);
        EXPECT_EQ(type, pairs[i][0]);
        EXPECT_EQ(subType, pairs[i][1]);
        const std::vector<std::uint32_t> kept = KeptWords(*markups[i]);
        EXPECT_FALSE(kept.empty());
        // The user data must match what a default read of the unpatched file keeps, word for word:
        // the foreign identifier changes how the markups are read, not what is kept of them.
        EXPECT_EQ(kept, KeptWords(*rawMarkups[i]));
    }
    // The leader chain is not interpreted either: its bits are kept.
    ASSERT_EQ(markups[0]->Leaders().size, 1u);
    const RkMarkupLeader* leader = markups[0]->Leaders().data[0].GetPointer();
    EXPECT_FALSE(leader->GetEndSymbol());
    EXPECT_EQ(leader->Positions().size, 0u);
    EXPECT_FALSE(KeptWords(*leader).empty());
    raw->ClearProductOccurences();
    back->ClearProductOccurences();
    scene.model->ClearProductOccurences();
}

TEST_F(PrcMarkupModelFileTest, AMarkupAddedToAFileReadRawCarriesItsPartsInlineBesideTheKeptTables) {
    Scene scene = BuildScene();
    const std::string path = tree.Path("markups.prc");
    ASSERT_EQ(palvex::test::SavePrc(*scene.model, path.c_str()), 0u);
    RkgCountedPtr<RkModelFile> raw(new RkModelFile());
    ASSERT_EQ(palvex::test::LoadPrc(path.c_str(), *raw, true).result, 1u);
    RkPartDefinition* part = raw->ProductOccurences().data[0]->GetPartDefinition();
    ASSERT_NE(part, nullptr);
    // This pointer is used again at the end, where its text properties are compared with those
    // read back. The raw model that received the markup must therefore not be cleared before that.
    auto* added = new RkMarkupText();
    added->lines.Append(RkString(u"added after the raw read"));
    added->textProperties = new RkMarkupTextProperties();
    // Height 7.0 and the other font differ from the 3.5 and DejaVu Sans of the scene's texts, so
    // properties attached to the wrong markup cannot pass unnoticed.
    added->textProperties->SetCharacterMetrics(7.0, 0.0, 1.0, 90);
    added->textProperties->SetFontName(RkString(u"Liberation Serif"));
    Annotate(*part, added);
    const std::string again = tree.Path("markups-added.prc");
    ASSERT_EQ(palvex::test::SavePrc(*raw, again.c_str()), 0u);

    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    const palvex::test::LoadResult loaded = palvex::test::LoadPrc(again.c_str(), *back);
    ASSERT_EQ(loaded.result, 1u);
    EXPECT_EQ(loaded.status, 0u);
    const std::vector<RkMarkup*> markups = MarkupsOf(*back);
    // Five markups from the scene plus the added one, which comes last at index 5.
    ASSERT_EQ(markups.size(), 6u);
    // These three are the text markups: the two old ones and the new one. Indices 2 to 4 hold the
    // graphics, arrow and table markups.
    for (std::size_t i : {0u, 1u, 5u}) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(markups[i] != nullptr && markups[i]->GetType() == kRkMarkupTextType);
        ASSERT_TRUE(static_cast<RkMarkupText*>(markups[i])->textProperties);
    }
    const RkMarkupTextProperties& old = *static_cast<RkMarkupText*>(markups[0])->textProperties;
    // The two old texts must still share one object after being read raw, saved and interpreted,
    // while the added text must have an object of its own.
    EXPECT_EQ(static_cast<RkMarkupText*>(markups[1])->textProperties.GetPointer(), &old);
    EXPECT_EQ(old.FontName, RkString(u"DejaVu Sans"));
    EXPECT_EQ(old.CharacterHeight, 3.5);
    const RkMarkupTextProperties& fresh = *static_cast<RkMarkupText*>(markups[5])->textProperties;
    EXPECT_NE(&fresh, &old);
    EXPECT_EQ(fresh.FontName, RkString(u"Liberation Serif"));
    EXPECT_EQ(fresh.CharacterHeight, 7.0);
    EXPECT_TRUE(MarkupGlobalsTables::TextPropertiesEqual(fresh, *added->textProperties));
    raw->ClearProductOccurences();
    back->ClearProductOccurences();
    scene.model->ClearProductOccurences();
}

// Interop: the markups block as a reader of the published format sees it,
// walked with primitive reads only, every user data passed over by its
// length.

namespace {

// A failed read clears ok, and it is never set again. From then on the primitive reads touch the
// stream no more and return zero or false, so a walk can run on without harm and be judged once at
// the end. The stream is held by reference and must outlive the walk.
struct PublishedWalk {
    RkDeserialization& s;
    bool ok = true;

    std::uint32_t UInt() {
        std::uint32_t v = 0;
        // The order of the operands matters: with ok already false the read is not made, and the
        // zero set above is returned.
        ok = ok && s.ReadUnsignedInteger(v) != 0;
        return v;
    }
    bool Bool() {
        std::uint32_t v = 0;
        ok = ok && s.ReadBoolean(v) != 0;
        return v != 0;
    }
    void Str() {
        std::unique_ptr<char16_t[]> text;
        // The qualified name calls the base class's own ReadString, whatever the derived class
        // declares under that name.
        ok = ok && s.RkgDeserialization::ReadString(text) != 0;
    }
    void Char() {
        std::uint8_t c = 0;
        ok = ok && s.ReadCharacter(c) != 0;
    }
    // S:BaseWithGraphics of an entity without attributes.
    void Base() {
        // There is no code here to step over attributes, so a count other than zero would put
        // every later read at the wrong place.
        EXPECT_EQ(UInt(), 0u) << "attributes";
        // The bit works in reverse: a string follows only when it is zero. The same holds for the
        // graphics values below, two integers and two characters, which are present only after a
        // zero bit.
        if (!Bool()) {
            Str();
        }
        UInt();
        UInt();
        UInt();
        if (!Bool()) {
            UInt();
            UInt();
            Char();
            Char();
        }
    }
    // E<205> or E<206>.
    void Reference() {
        const std::uint32_t code = UInt();
        // The two kinds of reference differ in length, so the code must be known before anything
        // else can be passed over. Code 205 has an integer, a bit, four more integers if that bit
        // is zero, and a closing integer.
        if (code == 205) {
            UInt();
            if (!Bool()) {
                for (int i = 0; i < 4; ++i) {
                    UInt();
                }
            }
            UInt();
            return;
        }
        // A fatal assertion returns from this method only, and the calling test goes on with the
        // failure recorded. After a failed read the code is 0, so it ends here as well.
        ASSERT_EQ(code, 206u);
        UInt();
        // A zero bit ends the reference here. Otherwise the target follows: an optional group of
        // four integers, two integers, then a count and that many integers.
        if (Bool()) {
            if (!Bool()) {
                for (int i = 0; i < 4; ++i) {
                    UInt();
                }
            }
            UInt();
            UInt();
            const std::uint32_t n = UInt();
            // The count comes from the stream, so the loop also stops at the first failed read
            // instead of running through a large wrong number.
            for (std::uint32_t i = 0; i < n && ok; ++i) {
                UInt();
            }
        }
    }
    void UserData() {
        // The length is in bits and the data is read in pieces of at most 32. A length of 70 takes
        // 32, 32 and 6 bits; a length of zero reads nothing, as does a length that could not be
        // read.
        std::uint32_t bits = UInt();
        for (std::uint32_t word = 0; bits > 0 && ok; bits -= word) {
            word = bits < 32 ? bits : 32;
            std::uint32_t ignored = 0;
            ok = s.GetInput()->ReadBits(word, ignored) != 0;
        }
    }
};

// What is noted of each markup during the walk, so that values are compared only after the whole
// block is known to have been read.
struct WalkedMarkup {
    std::uint32_t type, subType, linkedItems, leaders;
};

}  // namespace

TEST_F(PrcMarkupModelFileTest, AReaderOfThePublishedFormatWalksTheMarkupsBlockAndPassesOverOurUserData) {
    Scene scene = BuildScene();
    RkPartDefinition* part = scene.model->ProductOccurences().data[0]->GetPartDefinition();
    palvex::test::PrcEntityWriter writer(8227);
    // The linked item refers to this representation item, which is not itself part of the block,
    // so the context has to know it before the helper prepares and writes.
    writer.context.RegisterEntity(part->RepresentationItems().data[0].GetPointer());
    std::vector<std::uint8_t> bytes;
    {
        RkPartDefinitionMarkupSerializationHelper helper(part);
        helper.PrepareWritePrc(writer.context);
        bytes = writer.Write([&](RkSerialization& s) {
            helper.WritePrc(s);
            // Stands after the block; the walk stops before it gets this far.
            s.WriteUnsignedInteger(4242);
        });
    }
    RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    PublishedWalk walk{stream};
    const std::uint32_t items = walk.UInt();
    EXPECT_EQ(items, 1u);
    for (std::uint32_t i = 0; i < items && walk.ok; ++i) {
        ASSERT_EQ(walk.UInt(), 204u);
        walk.Base();
        walk.UInt();
        // Each of the two references has its own leading bit and is missing altogether when that
        // bit is zero.
        if (walk.Bool()) {
            walk.Reference();
        }
        if (walk.Bool()) {
            walk.Reference();
        }
        for (int flag = 0; flag < 4; ++flag) {
            walk.Bool();
        }
        walk.UserData();
    }
    const std::uint32_t leaders = walk.UInt();
    // The first text lists one leader, and that leader has a next one. Both are written as
    // entities of the block, which gives two here although the markup itself counts only one.
    EXPECT_EQ(leaders, 2u);
    for (std::uint32_t i = 0; i < leaders && walk.ok; ++i) {
        ASSERT_EQ(walk.UInt(), 503u);
        walk.Base();
        if (walk.Bool()) {
            walk.Reference();
        }
        if (walk.Bool()) {
            walk.Reference();
        }
        walk.UInt();
        walk.UserData();
    }
    const std::uint32_t markups = walk.UInt();
    ASSERT_EQ(markups, 5u);
    std::vector<WalkedMarkup> walked;
    for (std::uint32_t i = 0; i < markups && walk.ok; ++i) {
        ASSERT_EQ(walk.UInt(), 502u);
        walk.Base();
        WalkedMarkup m{};
        m.type = walk.UInt();
        m.subType = walk.UInt();
        m.linkedItems = walk.UInt();
        for (std::uint32_t j = 0; j < m.linkedItems; ++j) {
            walk.Reference();
        }
        m.leaders = walk.UInt();
        for (std::uint32_t j = 0; j < m.leaders; ++j) {
            walk.Reference();
        }
        walk.UInt();
        walk.UserData();
        walked.push_back(m);
    }
    // Checked before the values, because failed reads return zeros, and zero is a valid
    // expectation for several of the fields below.
    ASSERT_TRUE(walk.ok);
    // The columns are type, subtype, linked items and leaders. Only the first text has a linked
    // item and a leader.
    const WalkedMarkup expected[] = {{1, 0, 1, 1}, {1, 0, 0, 0}, {2, 11, 0, 0}, {3, 0, 0, 0}, {14, 0, 0, 0}};
    ASSERT_EQ(walked.size(), 5u);
    for (std::size_t i = 0; i < walked.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(walked[i].type, expected[i].type);
        EXPECT_EQ(walked[i].subType, expected[i].subType);
        EXPECT_EQ(walked[i].linkedItems, expected[i].linkedItems);
        EXPECT_EQ(walked[i].leaders, expected[i].leaders);
    }
    // The annotation-entity count stands where the walk ended: five items,
    // each an annotation item.
    EXPECT_EQ(walk.UInt(), 5u);
    // The code that opens the first annotation item. Finding it right after the count shows that
    // the walk is still in step with the writer.
    EXPECT_EQ(walk.UInt(), 504u);
    scene.model->ClearProductOccurences();
}

TEST_F(PrcMarkupModelFileTest, AMarkupsBlockCutAtEverySeventhBitFailsWithAStatusAndLeaksNothing) {
    Scene scene = BuildScene();
    RkPartDefinition* part = scene.model->ProductOccurences().data[0]->GetPartDefinition();
    palvex::test::PrcEntityWriter writer(8227);
    writer.context.RegisterEntity(part->RepresentationItems().data[0].GetPointer());
    std::vector<std::uint8_t> bytes;
    {
        RkPartDefinitionMarkupSerializationHelper helper(part);
        helper.PrepareWritePrc(writer.context);
        bytes = writer.Write([&](RkSerialization& s) {
            {
                // The write context is linked to the stream for the tables only; the inner scope
                // ends that before the block is written. The reading side below is built in the
                // same two steps, in the same order.
                SaveWriteContext linked(s);
                s.GetWriteContext()->MarkupGlobals().WriteV6300(s);
            }
            helper.WritePrc(s);
        });
    }
    // Where the tables end and where the block ends, from a whole read.
    std::uint64_t tablesEnd = 0;
    std::uint64_t blockEnd = 0;
    // Reads the tables and then the block into a new part, and returns the result and status. Only
    // the first, whole read measures, so the cut reads leave the two bounds used by the loop
    // alone.
    const auto read = [&](const std::vector<std::uint8_t>& data, bool measure) {
        palvex::test::PrcEntityReader reader(data, 8227, false);
        // Stands for the item registered on the writing side, at index 0, so that the reference in
        // the block finds its target.
        reader.context.IdentifierTable().AddReadEntity(part->RepresentationItems().data[0].GetPointer(), 0);
        {
            RkReadContextGuard guard;
            SwitchReadContext(guard, reader.stream);
            // This must succeed for cut data too. The first cut lies 7 bits past the tables, so
            // rounding down to a byte never removes a table bit: with tables ending at bit 100,
            // the cut at 107 keeps 13 bytes, or 104 bits.
            EXPECT_EQ(reader.stream.GetReadContext()->MarkupGlobals().ReadV6300(reader.stream), 1u);
        }
        if (measure) {
            tablesEnd = reader.stream.GetInput()->SectionBitsRead();
        }
        RkgCountedPtr<RkPartDefinition> target(new RkPartDefinition());
        int result = 0;
        {
            RkPartDefinitionMarkupSerializationHelper helper(target.GetPointer());
            result = helper.ReadPrc(reader.stream);
            // A whole read keeps its markups on the part's item, which
            // outlives the read here.
            if (result != 0) {
                for (std::uint32_t i = 0; i < helper.Markups().size; ++i) {
                    // Has to happen while the helper is alive, since the markups are reached
                    // through it.
                    helper.Markups().data[i]->SetLinkedItemCount(0);
                }
            }
        }
        if (measure) {
            blockEnd = reader.stream.GetInput()->SectionBitsRead();
        }
        palvex::test::CutRead out;
        out.result = static_cast<std::uint32_t>(result);
        out.status = reader.Status();
        return out;
    };
    const palvex::test::CutRead whole = read(bytes, true);
    ASSERT_EQ(whole.result, 1u);
    ASSERT_EQ(whole.status, 0u);
    // An empty block would leave the loop nothing to cut, and the test would pass without testing
    // anything.
    ASSERT_GT(blockEnd, tablesEnd);
    // The step is smaller than a byte, so no byte length between the first and last cut is left
    // out, though some come up twice: cuts at 121, 128 and 135 keep 15, 16 and 16 bytes.
    for (std::uint64_t cut = tablesEnd + 7; cut < blockEnd; cut += 7) {
        SCOPED_TRACE(cut);
        // The stream ends at the byte the cut falls in: padding bits would
        // read as values, which a cut file does not give.
        const std::vector<std::uint8_t> data(bytes.begin(), bytes.begin() + static_cast<long>(cut / 8));
        // Created before the read and asked after it. The reader, the context and the target part
        // are local to the lambda and gone by then, so any block still counted was left behind by
        // the failed read.
        const palvex::test::BlockBalance balance;
        const palvex::test::CutRead got = read(data, false);
        // A cut read has to report the failure both ways: a zero result and a status other than
        // zero.
        EXPECT_EQ(got.result, 0u);
        EXPECT_NE(got.status, 0u);
        EXPECT_EQ(balance.Net(), 0);
    }
    scene.model->ClearProductOccurences();
}
