// A PRC file of a few thousand markups: the bytes written are pinned (the
// tables that hand out identifiers and find entities must not change what is
// written however they are searched), and the read gives the entities back in
// their order, once each.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/RkTypeIds.h"
#include "markup/RkMarkupLeader.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/kinds/RkMarkupText.h"
#include "model/RkAnnotationEntity.h"
#include "streaming/RkMarkupReaders.h"
#include "support/FileBytes.h"
#include "support/MarkupFixtures.h"
#include "support/NumberedMarkups.h"
#include "streaming/WriteClock.h"
#include "support/PrcRoundTrip.h"

namespace {

constexpr std::uint32_t kMarkups = 3000;

// Even items are text markups, odd ones dimensions; each markup's numbers
// carry its index, so the order read back can be told.
RkMarkup* MarkupOf(std::uint32_t i) {
    if (i % 2 == 0) {
        return palvex::test::NumberedTextMarkup(i);
    }
    return palvex::test::NumberedDimensionMarkup(i);
}

std::string FilePath(const char* kind) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return ((error ? std::filesystem::path("/tmp") : folder) /
            ("palvex-many-markups-" + std::string(kind) + "-" + std::to_string(::getpid()) + ".prc"))
        .string();
}

std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

// The index a markup was made from (its character height carries it), or -1.
long IndexOf(const RkMarkup* markup) {
    const RkMarkupTextProperties* properties = nullptr;
    if (markup != nullptr && markup->GetType() == kRkMarkupDimensionType) {
        properties = static_cast<const RkMarkupDimension*>(markup)->textProperties.GetPointer();
    } else if (markup != nullptr && markup->GetType() == kRkMarkupTextType) {
        properties = static_cast<const RkMarkupText*>(markup)->textProperties.GetPointer();
    }
    double height = 0.0;
    double second = 0.0;
    double width = 0.0;
    std::uint32_t value = 0;
    if (properties == nullptr || !properties->GetCharacterMetrics(height, second, width, value)) {
        return -1;
    }
    return std::lround((height - 1.0) * 1e3);
}

class ManyMarkupsFile : public ::testing::Test {
protected:
    // A fixed clock and random source: the file-structure UUIDs then depend
    // only on the digest of the identifier tables, which the pin covers too.
    void SetUp() override {
        StartSession(0, nullptr);
        clock = palvex::detail::SetWriteClock([]() -> std::int64_t { return 1700000000; });
        random = palvex::detail::SetWriteRandom([]() -> std::uint64_t { return 0x0123456789ABCDEFull; });
    }
    void TearDown() override {
        palvex::detail::SetWriteRandom(random);
        palvex::detail::SetWriteClock(clock);
        EndSession();
    }

    // The items are made first and filed in the reverse order, so the order
    // they are met in while writing is not their allocation order; every one
    // is offered again after it was filed, and stays where it was first filed.
    RkgCountedPtr<RkModelFile> Model() {
        RkgCountedPtr<RkModelFile> model(new RkModelFile());
        RkgCountedPtr<RkProductOccurence> root = palvex::test::NamedOccurrence(u"notes");
        RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
        std::vector<RkgCountedPtr<RkAnnotationEntity>> items;
        for (std::uint32_t i = 0; i < kMarkups; ++i) {
            RkgCountedPtr<RkAnnotationItem> item(new RkAnnotationItem());
            item->GetMarkup() = RkgCountedPtr<RkMarkup>(MarkupOf(kMarkups - 1 - i));
            items.emplace_back(item.GetPointer());
        }
        for (std::uint32_t i = kMarkups; i-- > 0;) {
            part->AddAnnotationEntity(items[i]);
            part->AddAnnotationEntity(items[i + (i * 7) % (kMarkups - i)]);
        }
        root->SetPartDefinition(part.GetPointer());
        model->AddProductOccurence(root.GetPointer(), true);
        return model;
    }

    palvex::detail::WriteClockFunction clock = nullptr;
    palvex::detail::WriteRandomFunction random = nullptr;
};

TEST_F(ManyMarkupsFile, BytesWrittenArePinnedAndTheReadKeepsTheOrder) {
    const std::string path = FilePath("write");
    RkgCountedPtr<RkModelFile> model = Model();
    const RkAnnotationEntityList& filed = model->ProductOccurences().data[0]->GetPartDefinition()->AnnotationEntities();
    ASSERT_EQ(filed.size, kMarkups);
    for (std::uint32_t i = 0; i < kMarkups; ++i) {
        ASSERT_EQ(IndexOf(static_cast<RkAnnotationItem*>(filed.data[i].GetPointer())->GetMarkup().GetPointer()),
                  static_cast<long>(i));
    }

    ASSERT_EQ(palvex::test::SavePrc(*model, path.c_str()), 0u);
    const std::vector<std::uint8_t> first = palvex::test::ReadFileBytes(path);
    // A second save of the same model writes the same bytes: the pin below
    // holds only what the model decides.
    ASSERT_EQ(palvex::test::SavePrc(*model, path.c_str()), 0u);
    EXPECT_EQ(palvex::test::ReadFileBytes(path), first);
    EXPECT_EQ(first.size(), std::size_t{140235});
    EXPECT_EQ(Fnv1a(first), std::uint64_t{5189027144677544306ull});

    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    const palvex::test::LoadResult loaded = palvex::test::LoadPrc(path.c_str(), *back);
    std::remove(path.c_str());
    ASSERT_EQ(loaded.result, 1u);
    ASSERT_EQ(loaded.status, 0u);
    ASSERT_EQ(back->ProductOccurences().size, 1u);
    ASSERT_NE(back->ProductOccurences().data[0]->GetPartDefinition(), nullptr);
    const RkAnnotationEntityList& read = back->ProductOccurences().data[0]->GetPartDefinition()->AnnotationEntities();
    ASSERT_EQ(read.size, kMarkups);
    for (std::uint32_t i = 0; i < kMarkups; ++i) {
        RkAnnotationEntity* entity = read.data[i].GetPointer();
        ASSERT_TRUE(entity != nullptr && entity->IsOfType(kRkAnnotationItemType)) << i;
        EXPECT_EQ(IndexOf(static_cast<RkAnnotationItem*>(entity)->GetMarkup().GetPointer()), static_cast<long>(i))
            << i;
        EXPECT_EQ(static_cast<RkAnnotationItem*>(entity)->GetMarkup()->GetType(),
                  i % 2 == 0 ? kRkMarkupTextType : kRkMarkupDimensionType)
            << i;
    }
    back->ClearProductOccurences();
    model->ClearProductOccurences();
}

}  // namespace
