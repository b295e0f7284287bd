// The library's toolkit context, the counted pointer, the status reports and
// the instrumentation hooks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/runtime/KitContext.h"
#include "iw/core/IwObject.h"
#include "iw/rk/IwRkContext.h"
#include "iw/rk/IwRkCstPtr.h"
#include "iw/rk/IwRkDebug.h"
#include "iw/rk/IwRkKitContext.h"
#include "iw/rk/IwRkReport.h"

namespace {

// Captures what the diagnostic sink is handed while it lives.
class CapturedText {
public:
    // The sink is global, and the destructor sets it to none instead of restoring an earlier one.
    // Two captures must not overlap: the end of the inner one would silence the outer.
    CapturedText() { palvex::detail::SetKitDebugSink(&Take, this); }
    ~CapturedText() { palvex::detail::SetKitDebugSink(nullptr, nullptr); }
    std::vector<std::string> lines;

private:
    // Static so that it fits a plain callback, with the object coming back through the user
    // pointer. The text is copied into a string, so it need not outlive the call.
    static void Take(const char* text, void* user) { static_cast<CapturedText*>(user)->lines.emplace_back(text); }
};

// Reports its destruction through a counter outside the object, which can still be read once the
// object is gone. The counter must outlive it.
class Counted : public IwObject {
public:
    explicit Counted(int* destroyed) noexcept : destroyed(destroyed) {}
    ~Counted() override { ++*destroyed; }
    int* destroyed;
};

TEST(IwRkContext, PoolIsMadeInTheContextWithTheToolkitMinimumCaches) {
    IwRkContext* const context = CreateKitContext();
    ASSERT_NE(context, nullptr);
    // Creation also installs the context as the current one, so the library's getter returns the
    // pointer just made.
    EXPECT_EQ(palvex::detail::KitContext(), context);
    // The toolkit side reads the same pointer.
    EXPECT_EQ(IwRkGetKitContext(), context);
    for (std::uint32_t i = 0; i < IwContext::kCacheCount; ++i)
        EXPECT_EQ(context->GetCacheSize(i), IwContext::kMinimumCacheSizes[i]);
    const IwMemPool* const pool = context->GetMemoryPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetContext(), context);
    EXPECT_EQ(pool->GetTypeId(), 11002U);
    EXPECT_TRUE(pool->IsKindOf(11002));
    EXPECT_TRUE(pool->IsKindOf(11001));
    EXPECT_FALSE(pool->IsKindOf(12060));
    // The pool goes with the context (LeakSanitizer sees it otherwise).
    DestroyKitContext();
    // Destruction clears the shared pointer, so neither getter is left with a dangling address and
    // the repeated call finds nothing to do.
    EXPECT_EQ(palvex::detail::KitContext(), nullptr);
    EXPECT_EQ(IwRkGetKitContext(), nullptr);
    DestroyKitContext();  // without a context: nothing
}

TEST(IwRkCstPtr, ReferencesCountAndTheLastReleaseDestroys) {
    int destroyed = 0;
    // The object starts with no references; the counted pointers below are its owners, and the one
    // that lets go last destroys it.
    Counted* const object = new (nullptr) Counted(&destroyed);
    {
        IwRkCstPtr<Counted> first(object);
        EXPECT_EQ(first.GetReadOnly(), 1U);
        EXPECT_EQ(object->GetReferenceCount(), 1U);
        IwRkCstPtr<Counted> second(first);
        EXPECT_EQ(second.GetReadOnly(), 1U);
        EXPECT_EQ(object->GetReferenceCount(), 2U);
        // Assigning the pointee already held must not release it first: with a single owner that
        // would destroy the object in the middle of the assignment.
        second = object;  // the same pointee: unchanged
        EXPECT_EQ(object->GetReferenceCount(), 2U);
        first.Release();
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(first.Get(), nullptr);
        first.Release();  // without a pointee: nothing
        EXPECT_EQ(object->GetReferenceCount(), 1U);
        second.Release();
        EXPECT_EQ(destroyed, 1);
    }
    // Both pointers were emptied by Release, so their destructors do not release a second time.
    EXPECT_EQ(destroyed, 1);

    // The read-only flag depends on how the pointer was constructed and not on the pointee: a null
    // passed in still gives 1, the default constructor gives 0.
    const IwRkCstPtr<Counted> none(static_cast<Counted*>(nullptr));
    EXPECT_EQ(none.Get(), nullptr);
    EXPECT_EQ(none.GetReadOnly(), 1U);
    const IwRkCstPtr<Counted> empty;
    EXPECT_EQ(empty.GetReadOnly(), 0U);

    // Reassigning drops the old pointee and keeps the flag.
    int destroyedA = 0, destroyedB = 0;
    IwRkCstPtr<Counted> holder;
    // Assignment from a raw pointer leaves the flag at 0, unlike construction from one.
    holder = new (nullptr) Counted(&destroyedA);
    EXPECT_EQ(holder.GetReadOnly(), 0U);
    holder = new (nullptr) Counted(&destroyedB);
    EXPECT_EQ(destroyedA, 1);
    EXPECT_EQ(holder->GetReferenceCount(), 1U);
    holder.Release();
    EXPECT_EQ(destroyedB, 1);
}

TEST(ReportKitStatus, FormsByCode) {
    struct Row {
        std::uint32_t code;
        std::string first;
    };
    const std::string eleven(11, ' '), twelve(12, ' ');
    // The code selects the wording: 1023, 1024 and 1005 have their own, the rest, 1000 included,
    // are numbered errors. Numbers are right-aligned in six places, so 7 gets five blanks, and
    // 4000000000 overruns the width uncut and unsigned.
    const Row rows[] = {
        {1023, "Warning in iwconvrkg at    136 -- \n" + eleven},
        {1024, "Message in iwconvrkg at    136 -- \n" + eleven},
        {1005, "Assert Failure in iwconvrkg at    136 -- \n" + twelve},
        {1000, "Error #  1000, in iwconvrkg at    136 -- \n" + twelve},
        {7, "Error #     7, in iwconvrkg at    136 -- \n" + twelve},
        {4000000000U, "Error #4000000000, in iwconvrkg at    136 -- \n" + twelve},
    };
    for (const Row& row : rows) {
        // The three entry points must write identical text, so each row goes through all of them.
        for (auto entry : {&::ReportKitStatus, &palvex::ReportKitStatus, &ReportToolkitError}) {
            CapturedText captured;
            entry(row.code, "iwconvrkg", 136, "msg");
            // A report reaches the sink in two calls, first the heading with code and place, then
            // the message.
            ASSERT_EQ(captured.lines.size(), 2U) << row.code;
            EXPECT_EQ(captured.lines[0], row.first);
            EXPECT_EQ(captured.lines[1], "         Message=msg\n");
        }
    }
    // The line number is signed, unlike the code, and -5 is padded to the same six places.
    CapturedText negative;
    ReportKitStatus(1001, "f", -5, "m");
    ASSERT_EQ(negative.lines.size(), 2U);
    EXPECT_EQ(negative.lines[0], "Error #  1001, in f at     -5 -- \n" + twelve);
}

TEST(ReportKitStatus, NothingWithoutFileOrMessageAndLongTextIsCut) {
    {
        CapturedText captured;
        ReportKitStatus(1023, "iwconvrkg", 136, nullptr);
        ReportKitStatus(1023, nullptr, 136, "msg");
        palvex::ReportKitStatus(1000, "__FILE__", 12, nullptr);
        ReportToolkitError(7, nullptr, 0, nullptr);
        EXPECT_TRUE(captured.lines.empty());
    }
    CapturedText captured;
    const std::string message(3000, 'x'), file(2500, 'f');
    ReportKitStatus(1023, file.c_str(), 1, message.c_str());
    ASSERT_EQ(captured.lines.size(), 2U);
    EXPECT_EQ(captured.lines[0].size(), 2000U);
    // The limit of 2000 applies to the finished text: the 11 characters of "Warning in " leave
    // room for 1989 of the file name, and the line number is lost.
    EXPECT_EQ(captured.lines[0], ("Warning in " + file).substr(0, 2000));
    EXPECT_EQ(captured.lines[1].size(), 2000U);
    // Here the lead takes 17 characters, so 1983 of the message remain and the closing newline is
    // cut as well.
    EXPECT_EQ(captured.lines[1], ("         Message=" + message).substr(0, 2000));
}

TEST(IwRkDebug, HooksHaveNoEffect) {
    struct Row {
        const IwRootObject* object;
        std::uint32_t id;
    };
    IwRkDebugContainer container("label");
    IwRkDebug debug(nullptr);
    IwRkDebugStartProtectBranch branch("IwFace::CurveOnClassify");
    // Each object answers to its own id alone; even 11001, which the memory pool accepts, is
    // refused.
    const std::uint32_t probes[] = {11001, 12200, 12201, 12202, 12060, 0};
    for (const Row& row : {Row{&container, 12200}, Row{&debug, 12201}, Row{&branch, 12202}}) {
        EXPECT_EQ(row.object->GetTypeId(), row.id);
        EXPECT_EQ(row.object->GetReferenceCount(), 0U);
        for (std::uint32_t id : probes) EXPECT_EQ(row.object->IsKindOf(id), id == row.id) << row.id << " " << id;
    }
    EXPECT_EQ(IwRkGetDebugObject(), nullptr);
    EXPECT_EQ(IwRkDbg(), nullptr);
    // Branch and check answer 1001 whatever the label, and the query answers 0.
    EXPECT_EQ(IwRkDebugBranch("IwFace::CurveOnClassify"), 1001U);
    EXPECT_EQ(IwRkDebugCheck("IwSPGlobalSolver Surface 3"), 1001U);
    EXPECT_EQ(IwRkDebugQuery("anything"), 0);
    // The dummies are zero or empty and the same object on every call.
    EXPECT_EQ(IwRkDebugZeroVector2d(), (IwVector2d{0, 0}));
    EXPECT_EQ(IwRkDebugZeroVector3d(), (IwVector3d{0, 0, 0}));
    EXPECT_TRUE(IwRkDebugEmptyExtent2d().IsEmpty());
    EXPECT_TRUE(IwRkDebugEmptyExtent3d().IsEmpty());
    EXPECT_EQ(&IwRkDebugEmptyExtent3d(), &IwRkDebugEmptyExtent3d());
    EXPECT_EQ(IwRkDebugContainers().GetSize(), 0U);
    EXPECT_EQ(&IwRkDebugContainers(), &IwRkDebugContainers());
}

}  // namespace
