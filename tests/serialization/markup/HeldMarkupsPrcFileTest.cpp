// Markups a part definition or an occurrence holds without an annotation
// entity naming them, through whole PRC files: they come back with their
// markup tessellation (176), leaders and linked items, a second save of what
// was read is the first save again, and a markup the writer has no form for
// fails the save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/RkTypeIds.h"
#include "fontmgr/RkFontMgr.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/RkMarkupTessData.h"
#include "markup/kinds/RkMarkupText.h"
#include "model/RkAnnotationEntity.h"
#include "support/FakeFontManager.h"
#include "support/FileBytes.h"
#include "support/MarkupFixtures.h"
#include "support/PrcRoundTrip.h"
#include "support/SessionTest.h"
#include "support/TempTree.h"

namespace {

class HeldMarkupsPrcFileTest : public palvex::test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        palvex::test::InstallFakeFontManager();
    }
    void TearDown() override {
        FontLibDeleteFontMgr();
        SessionTest::TearDown();
    }
    palvex::test::TempTree tree;
};

// A buffer whose entries name every table the write maps (colour, font,
// line style, symbol pattern), with a polyline, a text, a label and a
// behaviour.
RkgCountedPtr<RkMarkupTessData> Drawing(const char16_t* label, double shift) {
    RkgCountedPtr<RkMarkupTessData> buffer(new RkMarkupTessData());
    buffer->SetColor(200, 10, 30);
    RkFontKey key;
    EXPECT_TRUE(FontLibFindFontKey(u"Fake Sans", 10, 1, key, PRCCharSetDefault));
    buffer->BeginFont(key);
    buffer->BeginLineStipple(palvex::test::SessionStyle(0.25f, 0.5f, 0.75f, false));
    buffer->SetSymbol(1.0f, 1.0f, 0.0f, 2);
    buffer->BeginPolyLine();
    buffer->AddPolyLinePoint(Point3(shift, 0.0, 0.0));
    buffer->AddPolyLinePoint(Point3(1.5, 2.0 + shift, 0.0));
    buffer->AddPolyLinePoint(Point3(3.0, 0.25, shift));
    buffer->EndPolyLine();
    const float at[] = {1.0f, 2.0f};
    buffer->BeginText(RkString(label), at, 2);
    buffer->EndText();
    buffer->EndLineStipple();
    buffer->SetLabel(RkString(label));
    buffer->SetBehaviour(0x0A);
    return buffer;
}

void ExpectSameDrawing(const RkMarkupTessData* got, const RkMarkupTessData& want) {
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::vector<std::uint32_t>(got->Codes().data, got->Codes().data + got->Codes().size),
              std::vector<std::uint32_t>(want.Codes().data, want.Codes().data + want.Codes().size));
    EXPECT_EQ(std::vector<float>(got->Floats().data, got->Floats().data + got->Floats().size),
              std::vector<float>(want.Floats().data, want.Floats().data + want.Floats().size));
    ASSERT_EQ(got->Texts().size, want.Texts().size);
    for (std::uint32_t i = 0; i < want.Texts().size; ++i) {
        EXPECT_EQ(got->Texts().data[i], want.Texts().data[i]);
    }
    EXPECT_EQ(got->GetLabel(), want.GetLabel());
    EXPECT_EQ(got->GetBehaviour(), want.GetBehaviour());
}

// A text markup no annotation entity names, with its tessellation, one
// leader with a tessellation of its own and a linked item on `target`.
RkgCountedPtr<RkMarkupText> HeldText(RkRepresentationItem* target) {
    RkgCountedPtr<RkMarkupText> text(new RkMarkupText());
    text->lines.Append(RkString(u"no annotation names me"));
    text->textProperties = new RkMarkupTextProperties();
    text->flagWord = 0x0102;
    text->angle = 0.5;
    text->SetTessellation(Drawing(u"held", 0.0).GetPointer());
    RkgCountedPtr<RkMarkupLeader> leader = palvex::test::Leader({{6.0, 7.0}}, 3);
    leader->SetTessellation(Drawing(u"leader", 4.0).GetPointer());
    text->AddLeader(leader.GetPointer());
    if (target != nullptr) {
        RkgCountedPtr<RkMarkupLinkedItem> item(new RkMarkupLinkedItem(RkgCountedPtr<RkRepresentationItem>(target)));
        text->AddLinkedItem(item.GetPointer());
    }
    return text;
}

struct Scene {
    RkgCountedPtr<RkModelFile> model{new RkModelFile()};
    RkgCountedPtr<RkProductOccurence> root;
    RkgCountedPtr<RkPartDefinition> part;
    RkgCountedPtr<RkMarkupText> held;
    ~Scene() { model->ClearProductOccurences(); }
};

enum class Holder { kPart, kOccurrence };

// A part with a solid and one annotated markup; the held markup goes to the
// part or to the root occurrence.
void Build(Scene& scene, Holder holder) {
    scene.root = palvex::test::NamedOccurrence(u"root");
    scene.part = palvex::test::SolidPart(palvex::test::UnitCube(), 0xFFFF);
    scene.root->SetPartDefinition(scene.part.GetPointer());
    scene.model->AddProductOccurence(scene.root.GetPointer(), true);
    RkgCountedPtr<RkMarkupText> named(new RkMarkupText());
    named->lines.Append(RkString(u"named"));
    named->textProperties = new RkMarkupTextProperties();
    RkgCountedPtr<RkAnnotationItem> item(new RkAnnotationItem());
    item->GetMarkup() = RkgCountedPtr<RkMarkup>(named.GetPointer());
    scene.part->AddAnnotationEntity(RkgCountedPtr<RkAnnotationEntity>(item.GetPointer()));
    scene.held = HeldText(scene.part->RepresentationItems().data[0].GetPointer());
    if (holder == Holder::kPart) {
        scene.part->AddMarkup(RkgCountedPtr<RkMarkup>(scene.held.GetPointer()));
    } else {
        scene.root->AddMarkup(RkgCountedPtr<RkMarkup>(scene.held.GetPointer()));
    }
}

const RkMarkupList& HeldOf(RkModelFile& model, Holder holder) {
    static const RkMarkupList none;
    if (model.ProductOccurences().size == 0) {
        return none;
    }
    RkProductOccurence* root = model.ProductOccurences().data[0].GetPointer();
    if (holder == Holder::kOccurrence) {
        return root->Markups();
    }
    return root->GetPartDefinition() != nullptr ? root->GetPartDefinition()->Markups() : none;
}

struct Mode {
    const char* name;
    Holder holder;
    bool raw;
};

const Mode kModes[] = {
    {"part, interpreted", Holder::kPart, false},
    {"part, kept user data", Holder::kPart, true},
    {"occurrence, interpreted", Holder::kOccurrence, false},
    {"occurrence, kept user data", Holder::kOccurrence, true},
};

// The file at `path` read as the mode says: the named markup stays with its
// item alone, the held one comes back where it was held, with its fields,
// tessellation, leader and linked item equal to `want`'s.
void ExpectHeldMarkup(const std::string& path, const Mode& mode, const RkMarkupText& want) {
    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    const palvex::test::LoadResult loaded = palvex::test::LoadPrc(path.c_str(), *back, mode.raw);
    ASSERT_EQ(loaded.result, 1u);
    EXPECT_EQ(loaded.status, 0u);
    struct Release {
        RkModelFile& model;
        ~Release() { model.ClearProductOccurences(); }
    } release{*back};
    ASSERT_EQ(back->ProductOccurences().size, 1u);
    RkPartDefinition* part = back->ProductOccurences().data[0]->GetPartDefinition();
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->AnnotationEntities().size, 1u);
    const RkMarkupList& held = HeldOf(*back, mode.holder);
    ASSERT_EQ(held.size, 1u);
    ASSERT_TRUE(part->AnnotationEntities().data[0]->IsOfType(kRkAnnotationItemType));
    EXPECT_NE(static_cast<RkAnnotationItem*>(part->AnnotationEntities().data[0].GetPointer())->GetMarkup(),
              held.data[0]);
    const Holder other = mode.holder == Holder::kPart ? Holder::kOccurrence : Holder::kPart;
    EXPECT_EQ(HeldOf(*back, other).size, 0u);
    RkMarkup* markup = held.data[0].GetPointer();
    ASSERT_NE(markup, nullptr);
    std::uint32_t type = 0, subType = 9;
    markup->GetMarkupType(type, subType);
    EXPECT_EQ(type, 1u);
    EXPECT_EQ(subType, 0u);
    if (!mode.raw) {
        ASSERT_EQ(markup->GetType(), kRkMarkupTextType);
        const auto& text = static_cast<const RkMarkupText&>(*markup);
        ASSERT_EQ(text.lines.size, 1u);
        EXPECT_EQ(text.lines.data[0], want.lines.data[0]);
        EXPECT_EQ(text.flagWord, want.flagWord);
        EXPECT_EQ(text.angle, want.angle);
    } else {
        EXPECT_EQ(markup->GetType(), kRkMarkupGraphicsType);
    }
    ExpectSameDrawing(markup->GetTessellation().GetPointer(), *want.GetTessellation());
    ASSERT_EQ(markup->Leaders().size, 1u);
    ExpectSameDrawing(markup->Leaders().data[0]->GetTessellation().GetPointer(),
                      *want.Leaders().data[0]->GetTessellation());
    ASSERT_EQ(markup->LinkedItems().size, 1u);
    EXPECT_EQ(markup->LinkedItems().data[0]->GetMainTarget(), part->RepresentationItems().data[0].GetPointer());
}

}  // namespace

TEST_F(HeldMarkupsPrcFileTest, AMarkupNoAnnotationNamesComesBackWithItsTessellationLeaderAndLinkedItem) {
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        Scene scene;
        Build(scene, mode.holder);
        const std::string path = tree.Path("held.prc");
        ASSERT_EQ(palvex::test::SavePrc(*scene.model, path.c_str()), 0u);
        ExpectHeldMarkup(path, mode, *scene.held);
    }
}

// What a save writes of a read file is what the first save wrote: the held
// markup keeps its place, its tessellations and their table entries.
TEST_F(HeldMarkupsPrcFileTest, ASecondSaveOfTheReadFileIsByteEqualToTheFirst) {
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        Scene scene;
        Build(scene, mode.holder);
        const std::string first = tree.Path("first.prc");
        ASSERT_EQ(palvex::test::SavePrc(*scene.model, first.c_str()), 0u);
        RkgCountedPtr<RkModelFile> back(new RkModelFile());
        ASSERT_EQ(palvex::test::LoadPrc(first.c_str(), *back, mode.raw).result, 1u);
        const std::string second = tree.Path("second.prc");
        ASSERT_EQ(palvex::test::SavePrc(*back, second.c_str()), 0u);
        const std::vector<std::uint8_t> firstBytes = palvex::test::ReadFileBytes(first);
        ASSERT_FALSE(firstBytes.empty());
        EXPECT_EQ(palvex::test::ReadFileBytes(second), firstBytes);
        back->ClearProductOccurences();
        ExpectHeldMarkup(second, mode, *scene.held);
    }
}

namespace {

// A markup of a class the PRC writer has no form for.
class UnknownKindMarkup : public RkMarkup {
public:
    std::uint32_t GetType() const override { return 1000699; }
};

}  // namespace

TEST_F(HeldMarkupsPrcFileTest, AMarkupTheWriterHasNoFormForFailsTheSave) {
    struct Case {
        const char* name;
        bool annotated;
        Holder holder;
    };
    const Case cases[] = {
        {"held by the part", false, Holder::kPart},
        {"held by the occurrence", false, Holder::kOccurrence},
        {"named by an annotation item", true, Holder::kPart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        Build(scene, c.holder);
        RkgCountedPtr<RkMarkup> unknown(new UnknownKindMarkup());
        if (c.annotated) {
            RkgCountedPtr<RkAnnotationItem> item(new RkAnnotationItem());
            item->GetMarkup() = unknown;
            scene.part->AddAnnotationEntity(RkgCountedPtr<RkAnnotationEntity>(item.GetPointer()));
        } else if (c.holder == Holder::kPart) {
            scene.part->AddMarkup(unknown);
        } else {
            scene.root->AddMarkup(unknown);
        }
        const std::string path = tree.Path("unknown.prc");
        EXPECT_NE(palvex::test::SavePrc(*scene.model, path.c_str()), 0u);
    }
}
