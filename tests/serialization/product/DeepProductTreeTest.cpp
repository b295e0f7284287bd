// Deep product trees: a chain of occurrences tens of thousands deep saves,
// reads back whole and is torn down without one call frame per level, sets
// nested as deep are torn down the same way, and a nesting of sets the reader
// would refuse is refused by the writer.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "geometry/RkSet.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "support/PrcRoundTrip.h"
#include "support/SessionTest.h"
#include "support/SmallStack.h"
#include "support/TempTree.h"

namespace {

class DeepProductTreeTest : public palvex::test::SessionTest {};

// A model whose one root starts a chain of `depth` occurrences, each the
// only son of the one before.
RkgCountedPtr<RkModelFile> ChainModel(std::uint32_t depth) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    RkgCountedPtr<RkProductOccurence> root(new RkProductOccurence());
    model->AddProductOccurence(root.GetPointer(), false);
    RkgCountedPtr<RkProductOccurence> last = root;
    for (std::uint32_t i = 1; i < depth; ++i) {
        RkgCountedPtr<RkProductOccurence> son(new RkProductOccurence());
        last->AddProductOccurence(son);
        last = son;
    }
    return model;
}

using palvex::test::RunOnSmallStack;

// Levels from the occurrence down through first sons.
std::uint32_t LevelsFrom(const RkProductOccurence* at) {
    std::uint32_t levels = 0;
    for (; at != nullptr; at = at->Sons().size != 0 ? at->Sons().data[0].GetPointer() : nullptr) {
        ++levels;
    }
    return levels;
}

std::uint32_t ChainDepth(RkModelFile& model) {
    return model.ProductOccurences().size != 0 ? LevelsFrom(model.ProductOccurences().data[0].GetPointer()) : 0;
}

TEST_F(DeepProductTreeTest, AChainOfOccurrencesSavesReadsBackWholeAndIsDestroyed) {
    palvex::test::TempTree tree;
    ASSERT_TRUE(tree.IsValid());
    for (const std::uint32_t depth : {20000u, 100000u}) {
        SCOPED_TRACE(depth);
        const std::string path = tree.Path("chain" + std::to_string(depth) + ".prc");
        RkgCountedPtr<RkModelFile> written = ChainModel(depth);
        ASSERT_EQ(ChainDepth(*written), depth);
        ASSERT_EQ(palvex::test::SavePrc(*written, path.c_str()), 0u);
        // Both the built model and the one read back are torn down without a
        // frame per level. An occurrence held from outside outlives the
        // model with the chain below it, held by its holder alone.
        RkgCountedPtr<RkProductOccurence> held = written->ProductOccurences().data[0];
        for (std::uint32_t i = 0; i < depth / 2; ++i) {
            held = held->Sons().data[0];
        }
        RunOnSmallStack([&written] { written = nullptr; });
        EXPECT_EQ(held->GetReferenceCount(), 1u);
        EXPECT_EQ(held->GetFather(), nullptr);
        EXPECT_EQ(LevelsFrom(held.GetPointer()), depth - depth / 2);
        RunOnSmallStack([&held] { held = nullptr; });
        RkgCountedPtr<RkModelFile> read(new RkModelFile());
        const palvex::test::LoadResult loaded = palvex::test::LoadPrc(path.c_str(), *read);
        ASSERT_EQ(loaded.result, 1u);
        ASSERT_EQ(loaded.status, 0u);
        EXPECT_EQ(ChainDepth(*read), depth);
        RunOnSmallStack([&read] { read = nullptr; });
    }
}

// `depth` sets, each the only member of the one before, the last holding
// `tail` when given; the outermost and the innermost.
struct SetChain {
    RkgCountedPtr<RkSet> outer;
    RkgCountedPtr<RkSet> inner;
};

SetChain NestedSets(std::uint32_t depth, RkRepresentationItem* tail = nullptr) {
    SetChain chain{RkgCountedPtr<RkSet>(new RkSet()), {}};
    chain.inner = chain.outer;
    for (std::uint32_t i = 1; i < depth; ++i) {
        RkgCountedPtr<RkSet> next(new RkSet());
        chain.inner->AddItem(next.GetPointer());
        chain.inner = next;
    }
    chain.inner->AddItem(tail);
    return chain;
}

// A model whose one occurrence's part holds the items.
RkgCountedPtr<RkModelFile> ModelOfItems(std::initializer_list<RkRepresentationItem*> items) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    RkgCountedPtr<RkProductOccurence> root(new RkProductOccurence());
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    root->SetPartDefinition(part.GetPointer());
    model->AddProductOccurence(root.GetPointer(), false);
    for (RkRepresentationItem* item : items) {
        part->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(item), false);
    }
    return model;
}

RkgCountedPtr<RkModelFile> NestedSetModel(std::uint32_t depth) {
    return ModelOfItems({NestedSets(depth).outer.GetPointer()});
}

// Levels of sets from the first item of the first root's part down.
std::uint32_t SetDepth(RkModelFile& model) {
    if (model.ProductOccurences().size == 0) {
        return 0;
    }
    const RkPartDefinition* part = model.ProductOccurences().data[0]->GetPartDefinition();
    if (part == nullptr || part->RepresentationItems().size == 0) {
        return 0;
    }
    std::uint32_t depth = 0;
    for (const auto* at = dynamic_cast<const RkSet*>(part->RepresentationItems().data[0].GetPointer()); at != nullptr;
         at = at->Items().size != 0 ? dynamic_cast<const RkSet*>(at->Items().data[0].GetPointer()) : nullptr) {
        ++depth;
    }
    return depth;
}

TEST_F(DeepProductTreeTest, SetsNestedAsDeepAsTheReaderTakesRoundTripAndDeeperOnesFailTheWriteWritingNothing) {
    palvex::test::TempTree tree;
    ASSERT_TRUE(tree.IsValid());
    // The reader takes 64 nested sets and refuses a 65th.
    for (const std::uint32_t depth : {1u, 64u}) {
        SCOPED_TRACE(depth);
        const std::string path = tree.Path("sets" + std::to_string(depth) + ".prc");
        ASSERT_EQ(palvex::test::SavePrc(*NestedSetModel(depth), path.c_str()), 0u);
        RkgCountedPtr<RkModelFile> read(new RkModelFile());
        const palvex::test::LoadResult loaded = palvex::test::LoadPrc(path.c_str(), *read);
        ASSERT_EQ(loaded.result, 1u);
        ASSERT_EQ(loaded.status, 0u);
        EXPECT_EQ(SetDepth(*read), depth);
    }
    for (const std::uint32_t depth : {65u, 1000u, 2000u}) {
        SCOPED_TRACE(depth);
        const std::string path = tree.Path("sets" + std::to_string(depth) + ".prc");
        RkgCountedPtr<RkModelFile> model = NestedSetModel(depth);
        ASSERT_EQ(SetDepth(*model), depth);
        EXPECT_NE(palvex::test::SavePrc(*model, path.c_str()), 0u);
        EXPECT_EQ(std::filesystem::file_size(path), 0u);
        // The refusal leaves the model whole.
        EXPECT_EQ(SetDepth(*model), depth);
    }
}

TEST_F(DeepProductTreeTest, SetsNestedTensOfThousandsDeepAreTornDownWithoutAFramePerLevel) {
    // The set half-way down is held from outside: it outlives the sets above
    // it with the chain below it whole, held by its holder alone.
    constexpr std::uint32_t kDepth = 50000;
    SetChain chain = NestedSets(kDepth);
    RkgCountedPtr<RkSet> held = chain.outer;
    for (std::uint32_t i = 0; i < kDepth / 2; ++i) {
        held = static_cast<RkSet*>(held->Items().data[0].GetPointer());
    }
    chain.inner = nullptr;
    RunOnSmallStack([&chain] { chain.outer = nullptr; });
    ASSERT_EQ(held->GetReferenceCount(), 1u);
    std::uint32_t levels = 0;
    for (const RkSet* at = held.GetPointer(); at != nullptr;
         at = at->Items().size != 0 ? static_cast<const RkSet*>(at->Items().data[0].GetPointer()) : nullptr) {
        ++levels;
    }
    EXPECT_EQ(levels, kDepth - kDepth / 2);
    RunOnSmallStack([&held] { held = nullptr; });
    // A model whose part holds the nesting goes the same way.
    RkgCountedPtr<RkModelFile> model = NestedSetModel(kDepth);
    EXPECT_EQ(SetDepth(*model), kDepth);
    RunOnSmallStack([&model] { model = nullptr; });
}

TEST_F(DeepProductTreeTest, ASetSharedByAShallowAndADeepNestingIsRefusedByItsDeepestUse) {
    palvex::test::TempTree tree;
    ASSERT_TRUE(tree.IsValid());
    // The shared chain of 40 is met first under 10 sets (50 deep), then under
    // 24 (64 deep) or 25 (65 deep).
    for (const std::uint32_t second : {24u, 25u}) {
        SCOPED_TRACE(second);
        const SetChain shared = NestedSets(40);
        const SetChain shallow = NestedSets(10, shared.outer.GetPointer());
        const SetChain deep = NestedSets(second, shared.outer.GetPointer());
        const std::string path = tree.Path("shared" + std::to_string(second) + ".prc");
        RkgCountedPtr<RkModelFile> model = ModelOfItems({shallow.outer.GetPointer(), deep.outer.GetPointer()});
        const std::uint32_t status = palvex::test::SavePrc(*model, path.c_str());
        if (second + 40 > 64) {
            EXPECT_NE(status, 0u);
            EXPECT_EQ(std::filesystem::file_size(path), 0u);
        } else {
            ASSERT_EQ(status, 0u);
            RkgCountedPtr<RkModelFile> read(new RkModelFile());
            const palvex::test::LoadResult loaded = palvex::test::LoadPrc(path.c_str(), *read);
            EXPECT_EQ(loaded.result, 1u);
            EXPECT_EQ(loaded.status, 0u);
        }
    }
}

}  // namespace
