// RkgArray: growth, operations, bounds, the 32-bit size check and storage kinds.

#include "rkgeom/core/RkgArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgOwnedPtr.h"
#include "rkgeom/core/RkgPoint.h"
#include "RkgCoreTestObjects.h"

using rkgtest::Probe;
using rkgtest::Tracked;
using rkgtest::TrackedMemoryObject;

namespace {

// 16 bytes of plain data on the default storage (AllocAligned).
struct AlignedRecord {
    // Two doubles make 16 bytes a slot, so 0x10000000 slots come to exactly 2^32 bytes, the first
    // byte size that no longer fits 32 bits. The oversize test relies on that figure.
    double x;
    double y;
};

// 16 bytes of plain data that opts into the ordinary allocation.
struct OrdinaryRecord {
    // The field that carries the test value. The padding brings the record to 16 bytes and takes
    // no part in the comparison, so two records are equal when their values are.
    std::uint32_t value;
    std::uint32_t pad[3];
    bool operator==(const OrdinaryRecord& other) const { return value == other.value; }
};

}  // namespace

// The specialisation has to sit in the namespace of its primary template, which is why the unnamed
// namespace is closed above and opened again below. It must also come before anything that
// instantiates an array of OrdinaryRecord.
template <>
struct RkgArrayStorage<OrdinaryRecord> {
    static constexpr RkgArrayStorageKind kind = RkgArrayStorageKind::RawOrdinary;
    // With false, InsertAt on a full array works out its growth from the old size: five elements
    // lead to 10 slots, not the 11 that counted pointers get.
    static constexpr bool countsInsertedElement = false;
};

// These assertions pin the storage kind chosen for each type, and with it how a block is allocated
// and whether its slots are constructed objects or raw bytes. Points are raw while boxes are
// elements, although both hold coordinates. A changed kind stops the build here, before a
// behavioural test could hide it.
static_assert(RkgArrayStorage<std::uint8_t>::kind == RkgArrayStorageKind::RawAligned);
static_assert(RkgArrayStorage<double>::kind == RkgArrayStorageKind::RawAligned);
static_assert(RkgArrayStorage<Probe*>::kind == RkgArrayStorageKind::RawAligned);
static_assert(RkgArrayStorage<Point2>::kind == RkgArrayStorageKind::RawAligned);
static_assert(RkgArrayStorage<Point3>::kind == RkgArrayStorageKind::RawAligned);
static_assert(RkgArrayStorage<Box2>::kind == RkgArrayStorageKind::ElementOrdinary);
static_assert(RkgArrayStorage<Box3>::kind == RkgArrayStorageKind::ElementOrdinary);
static_assert(RkgArrayStorage<AlignedRecord>::kind == RkgArrayStorageKind::RawAligned);
static_assert(RkgArrayStorage<RkgCountedPtr<Probe>>::kind == RkgArrayStorageKind::ElementAligned);
static_assert(RkgArrayStorage<TrackedMemoryObject>::kind == RkgArrayStorageKind::ElementClassArray);
static_assert(RkgArrayStorage<Tracked>::kind == RkgArrayStorageKind::ElementOrdinary);
static_assert(RkgArrayStorage<RkgOwnedPtr<Probe>>::kind == RkgArrayStorageKind::ElementOrdinary);
static_assert(RkgArrayStorage<RkgArray<std::uint32_t>>::kind == RkgArrayStorageKind::ElementOrdinary);
// On a 64-bit target the data pointer and the two 32-bit counts fill 16 bytes exactly. The nested
// case of the oversize test depends on it: 0x10000000 inner arrays take 2^32 bytes.
static_assert(sizeof(RkgArray<std::uint32_t>) == 16);
// A counted pointer adds nothing to the raw pointer it holds, so an array of them is laid out like
// an array of plain pointers.
static_assert(sizeof(RkgCountedPtr<Probe>) == sizeof(Probe*));

namespace {

// Builds elements from small integers and reads them back (0 = fresh slot),
// so that one table of cases runs on every storage kind.
template <class T>
struct ElementOps;

template <>
struct ElementOps<std::uint32_t> {
    std::uint32_t Make(int v) const { return static_cast<std::uint32_t>(v); }
    int Read(std::uint32_t e) const { return static_cast<int>(e); }
};

template <>
struct ElementOps<OrdinaryRecord> {
    // The padding is filled with sevens, but Read looks at the value alone, so a zeroed slot still
    // reads as 0.
    OrdinaryRecord Make(int v) const { return {static_cast<std::uint32_t>(v), {7, 7, 7}}; }
    int Read(const OrdinaryRecord& e) const { return static_cast<int>(e.value); }
};

template <>
struct ElementOps<Tracked> {
    Tracked Make(int v) const {
        Tracked t;
        t.value = v;
        return t;
    }
    // The tables expect 0 for a slot nobody has written, so a default-built Tracked must have the
    // value 0.
    int Read(const Tracked& e) const { return e.value; }
};

template <>
struct ElementOps<TrackedMemoryObject> {
    TrackedMemoryObject Make(int v) const {
        TrackedMemoryObject t;
        t.value = v;
        return t;
    }
    int Read(const TrackedMemoryObject& e) const { return e.value; }
};

// Counted pointers come from a pool, so the same number gives a handle to the same Probe on every
// call. Find, Remove and AppendUnique can then match a value made twice, which separate Probe
// objects would not allow if handles compare by address. The pool also shares ownership, so
// reference counts are checked in other tests with probes of their own.
template <>
struct ElementOps<RkgCountedPtr<Probe>> {
    ElementOps() {
        for (int v = 0; v < 16; ++v) {
            pool.push_back(RkgCountedPtr<Probe>(new Probe(v)));
        }
    }
    // The index is not checked: v must lie in 0 to 15. The constants used by the tables run from 1
    // to 9.
    RkgCountedPtr<Probe> Make(int v) const { return pool[v]; }
    int Read(const RkgCountedPtr<Probe>& e) const { return e.IsNull() ? 0 : e->id; }
    std::vector<RkgCountedPtr<Probe>> pool;
};

// Fixture shared by the typed tests. Build turns a list of small integers into an array of T and
// Contents turns an array back into such a list, so the expected results can be written once for
// all element types.
template <class T>
class RkgArrayKinds : public ::testing::Test {
protected:
    // Filling through Append fixes the starting capacity as well: one to five values leave 5
    // slots, six or seven leave 10, and an empty list leaves no storage. The capacities in the
    // tables follow from this.
    RkgArray<T> Build(const std::vector<int>& values) const {
        RkgArray<T> array;
        for (int v : values) {
            array.Append(ops.Make(v));
        }
        return array;
    }
    std::vector<int> Contents(const RkgArray<T>& array) const {
        std::vector<int> values;
        // Reads the public data pointer up to size, not through operator[], so the result does not
        // depend on the index check. With size 0 the null data pointer is not touched.
        for (std::uint32_t i = 0; i < array.size; ++i) {
            values.push_back(ops.Read(array.data[i]));
        }
        return values;
    }

    ElementOps<T> ops;
};

using Kinds = ::testing::Types<std::uint32_t, OrdinaryRecord, Tracked, TrackedMemoryObject, RkgCountedPtr<Probe>>;
// Every TYPED_TEST below runs once per listed type. OrdinaryRecord, Tracked, TrackedMemoryObject
// and the counted pointer bring in the RawOrdinary, ElementOrdinary, ElementClassArray and
// ElementAligned kinds in turn, so a new storage kind needs an entry here and an ElementOps.
TYPED_TEST_SUITE(RkgArrayKinds, Kinds);

// None of these is 0, because 0 in an expected list means a slot that was never filled.
constexpr int a = 1, b = 2, c = 3, d = 4, x = 9;

TYPED_TEST(RkgArrayKinds, OperationsFollowTheTable) {
    using T = TypeParam;
    using Array = RkgArray<T>;
    const auto& ops = this->ops;
    // One row: build the initial values, run op, then compare contents, capacity and, where given,
    // the returned value. An empty result means that the 0 returned by the lambda carries no
    // information.
    struct Case {
        std::string name;
        std::vector<int> initial;
        // The 64-bit result keeps two kinds of "not found" apart. An unsigned 0xFFFFFFFF from
        // AppendUnique or Remove arrives as 4294967295, while the signed answer of Find arrives as
        // -1.
        std::function<std::int64_t(Array&)> op;
        std::vector<int> expected;
        std::optional<std::uint32_t> capacity;
        std::optional<std::int64_t> result;
    };
    // InsertAt on a full array of counted pointers grows from size + 1.
    const std::uint32_t insertGrowth = RkgArrayStorage<T>::countsInsertedElement ? 11 : 10;
    const Case cases[] = {
        {"InsertAt front", {a, b}, [&](Array& s) { s.InsertAt(0, ops.Make(x)); return 0; }, {x, a, b}, 5, {}},
        {"InsertAt end", {a, b}, [&](Array& s) { s.InsertAt(2, ops.Make(x)); return 0; }, {a, b, x}, 5, {}},
        {"InsertAt past size zeroes the gap", {a, b}, [&](Array& s) { s.InsertAt(4, ops.Make(x)); return 0; },
         {a, b, 0, 0, x}, 5, {}},
        // Removal empties the vacated slots, so that none keeps an element alive.
        {"InsertAt past size after removals finds the vacated slots empty", {a, b, c, d},
         [&](Array& s) {
             // The size falls to 2 while the capacity stays 5, so the insertion at 4 needs no new
             // block. Slots 2 and 3, which held c and d, come back into view and must read 0.
             s.RemoveAt(3);
             s.RemoveAt(2);
             s.InsertAt(4, ops.Make(x));
             return 0;
         },
         {a, b, 0, 0, x}, 5, {}},
        {"InsertAt past capacity reserves index + 1", {a}, [&](Array& s) { s.InsertAt(7, ops.Make(x)); return 0; },
         {a, 0, 0, 0, 0, 0, 0, x}, 8, {}},
        {"RemoveAt middle", {a, b, c}, [&](Array& s) { s.RemoveAt(1); return 0; }, {a, c}, 5, {}},
        {"RemoveAt past size", {a, b, c}, [&](Array& s) { s.RemoveAt(3); return 0; }, {a, b, c}, 5, {}},
        {"SetCapacity cuts", {a, b, c}, [&](Array& s) { s.SetCapacity(2); return 0; }, {a, b}, 2, {}},
        {"SetCapacity grows", {a, b, c}, [&](Array& s) { s.SetCapacity(9); return 0; }, {a, b, c}, 9, {}},
        {"SetCapacity zero frees", {a, b, c},
         [&](Array& s) {
             // Capacity 0 must release the block, not just empty it, so the row also checks for a
             // null data pointer through the result.
             s.SetCapacity(0);
             return s.data == nullptr ? 1 : 0;
         },
         {}, 0, 1},
        {"Reserve never shrinks", {a, b, c}, [&](Array& s) { s.Reserve(1); return 0; }, {a, b, c}, 5, {}},
        {"Reserve grows to exactly n", {a, b, c}, [&](Array& s) { s.Reserve(12); return 0; }, {a, b, c}, 12, {}},
        {"operator= from larger allocates its size", {a},
         [&](Array& s) {
             // The source has 7 elements in 10 slots. Assignment allocates for the elements alone,
             // so the target ends with 7, unlike the copy constructor, which takes over the spare
             // slots too.
             s = this->Build({a, b, c, d, x, x, x});
             return 0;
         },
         {a, b, c, d, x, x, x}, 7, {}},
        {"operator= from smaller keeps capacity", {a, b, c, d, x, x, x},
         [&](Array& s) {
             s = this->Build({c, d});
             return 0;
         },
         {c, d}, 10, {}},
        {"operator= from no storage frees", {a, b},
         [&](Array& s) {
             // A source without storage makes the target give up its own block. The next row is
             // the counterpart: a source that has storage but no elements leaves the target its 5
             // slots.
             s = Array();
             return s.data == nullptr ? 1 : 0;
         },
         {}, 0, 1},
        {"operator= from empty storage keeps own", {a, b},
         [&](Array& s) {
             Array empty;
             empty.Reserve(3);
             s = empty;
             return 0;
         },
         {}, 5, {}},
        {"Clear then Append takes 5", {a, b, c, d, x, x},
         [&](Array& s) {
             // Six values occupy 10 slots. Clear gives the block back, so the following Append
             // starts from nothing and gets 5 slots; had the block been kept, the capacity would
             // still be 10. The result 0 is the index of the new element.
             s.Clear();
             return s.Append(ops.Make(b));
         },
         {b}, 5, 0},
        {"AppendUnique of present value", {a, b, c}, [&](Array& s) { return s.AppendUnique(ops.Make(b)); },
         {a, b, c}, 5, 0xFFFFFFFF},
        {"AppendUnique of new value", {a, b, c}, [&](Array& s) { return s.AppendUnique(ops.Make(x)); },
         {a, b, c, x}, 5, 3},
        {"Find of absent value", {a, b, c}, [&](Array& s) { return s.Find(ops.Make(x)); }, {a, b, c}, 5, -1},
        {"Find answers the first match", {a, b, b}, [&](Array& s) { return s.Find(ops.Make(b)); }, {a, b, b}, 5, 1},
        {"Remove present", {a, b, c}, [&](Array& s) { return s.Remove(ops.Make(b)); }, {a, c}, 5, 1},
        {"Remove absent", {a, b, c}, [&](Array& s) { return s.Remove(ops.Make(x)); }, {a, b, c}, 5, 0xFFFFFFFF},
        {"AppendArray", {a, b},
         [&](Array& s) {
             s.AppendArray(this->Build({c, d}));
             return 0;
         },
         {a, b, c, d}, 5, {}},
        {"AppendArray of itself", {a, b, c},
         [&](Array& s) {
             // Source and target are one object, so the number of elements to copy must be fixed
             // before size changes, and the values must outlive the old block. 3 + 3 exceeds 5
             // slots, and the new block has exactly 6.
             s.AppendArray(s);
             return 0;
         },
         {a, b, c, a, b, c}, 6, {}},
        // Elements of the array itself given to the array.
        {"Append a[0] to a full array", {a, b, c, d, x}, [&](Array& s) { return s.Append(s.data[0]); },
         {a, b, c, d, x, a}, 10, 5},
        {"InsertAt of an own element on a full array", {a, b, c, d, x},
         [&](Array& s) {
             // The argument refers into the block that growth is about to replace, so its value
             // has to be secured before that block is freed.
             s.InsertAt(1, s.data[4]);
             return 0;
         },
         {a, x, b, c, d, x}, insertGrowth, {}},
        {"InsertAt of an own element that moves up", {a, b, c},
         [&](Array& s) {
             // No growth here, but shifting changes what the reference sees: after a, b, c move
             // up, slot 2 holds b. The expected c at the front requires the value to be taken
             // before the shift.
             s.InsertAt(0, s.data[2]);
             return 0;
         },
         {c, a, b, c}, 5, {}},
        {"InsertAt of an own element below the point", {a, b, c},
         [&](Array& s) {
             // Slot 0 lies below the insertion point and does not move. This row guards against
             // correcting for the shift when none affects the argument.
             s.InsertAt(1, s.data[0]);
             return 0;
         },
         {a, a, b, c}, 5, {}},
        {"InsertAt past capacity of an own element", {a, b, c, d, x},
         [&](Array& s) {
             // Index 6 lies beyond the 5 slots, so a block of 6 + 1 = 7 is needed. The gap at slot
             // 5 is zeroed and b must still be read from the old block.
             s.InsertAt(6, s.data[1]);
             return 0;
         },
         {a, b, c, d, x, 0, b}, 7, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Array array = this->Build(test.initial);
        const std::int64_t result = test.op(array);
        EXPECT_EQ(this->Contents(array), test.expected);
        if (test.capacity) {
            EXPECT_EQ(array.capacity, *test.capacity);
        }
        if (test.result) {
            EXPECT_EQ(result, *test.result);
        }
        // Invariant after every operation: there is a block exactly when the capacity is not 0.
        EXPECT_EQ(array.data == nullptr, array.capacity == 0);
    }
}

TYPED_TEST(RkgArrayKinds, SizedConstructorZeroesOrCopies) {
    using T = TypeParam;
    // The sized constructor sets size as well as capacity, so all four slots count as elements at
    // once. Reserve, by contrast, raises the capacity and leaves the size.
    const RkgArray<T> fresh(4);
    EXPECT_EQ(this->Contents(fresh), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(fresh.capacity, 4u);

    const T source[] = {this->ops.Make(a), this->ops.Make(b), this->ops.Make(c)};
    // The count decides, not the source array: two of the three values are copied and no spare
    // slots are added.
    const RkgArray<T> copied(2, source);
    EXPECT_EQ(this->Contents(copied), (std::vector<int>{a, b}));
    EXPECT_EQ(copied.capacity, 2u);

    const RkgArray<T> none(0, source);
    EXPECT_EQ(none.data, nullptr);
}

TYPED_TEST(RkgArrayKinds, CopyTakesSizeAndCapacityWithOwnStorage) {
    RkgArray<TypeParam> source = this->Build({a, b, c});
    // Spare slots make the difference visible: 3 elements in 8 slots must be copied as 3 in 8,
    // where assignment would settle for the size.
    source.Reserve(8);
    const RkgArray<TypeParam> copy(source);
    EXPECT_NE(copy.data, source.data);
    EXPECT_EQ(copy.capacity, 8u);
    EXPECT_EQ(this->Contents(copy), (std::vector<int>{a, b, c}));

    const RkgArray<TypeParam> empty;
    const RkgArray<TypeParam> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.data, nullptr);
    EXPECT_EQ(emptyCopy.capacity, 0u);
}

// The range is half-open, so 1 to 4 turns slots 1, 2 and 3. It must satisfy first < last <= size;
// otherwise the call does nothing. In particular 2 to 5 on four elements is not cut down to 2 to
// 4.
TYPED_TEST(RkgArrayKinds, ReverseTurnsOnlyAWholeRangeInsideTheArray) {
    struct Case {
        std::vector<int> values;
        std::uint32_t first, last;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{a, b, c, d}, 0, 4, {d, c, b, a}},
        {{a, b, c, d, x}, 0, 5, {x, d, c, b, a}},
        {{a, b, c, d, x}, 1, 4, {a, d, c, b, x}},
        {{a, b, c, d}, 2, 4, {a, b, d, c}},
        {{a, b, c, d}, 3, 4, {a, b, c, d}},
        // Outside the array or an empty range: untouched.
        {{a, b, c, d}, 2, 5, {a, b, c, d}},
        {{a, b, c, d}, 4, 4, {a, b, c, d}},
        {{a, b, c, d}, 3, 1, {a, b, c, d}},
        {{}, 0, 0, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.values.size() << " [" << test.first << ", " << test.last << ")");
        RkgArray<TypeParam> array = this->Build(test.values);
        // Address and capacity are noted beforehand to show that the reversal works in place,
        // without a new block.
        const TypeParam* const data = array.data;
        const std::uint32_t capacity = array.capacity;
        array.Reverse(test.first, test.last);
        EXPECT_EQ(this->Contents(array), test.expected);
        EXPECT_EQ(array.data, data);
        EXPECT_EQ(array.capacity, capacity);
    }
}

// The index is signed and is checked against size, not capacity: index 3 raises with three
// elements even though the block has 5 slots. Negative values down to INT32_MIN raise too, through
// both the const and the non-const operator.
TYPED_TEST(RkgArrayKinds, BadIndexRaisesAndLeavesTheArray) {
    struct Case {
        std::vector<int> initial;
        std::int32_t index;
        bool raises;
    };
    const Case cases[] = {
        {{}, 0, true}, {{}, -1, true}, {{a, b, c}, 2, false}, {{a, b, c}, 3, true}, {{a, b, c}, -1, true},
        {{a, b, c}, INT32_MIN, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.index);
        RkgArray<TypeParam> array = this->Build(test.initial);
        const TypeParam* const data = array.data;
        const RkgArray<TypeParam>& constArray = array;
        if (test.raises) {
            EXPECT_THROW(array[test.index], RkStrongAssertFailed);
            EXPECT_THROW(constArray[test.index], RkStrongAssertFailed);
        } else {
            EXPECT_EQ(this->ops.Read(array[test.index]), test.initial[test.index]);
            EXPECT_EQ(&constArray[test.index], data + test.index);
        }
        EXPECT_EQ(array.data, data);
        EXPECT_EQ(this->Contents(array), test.initial);
    }
}

// Appends one element at a time and records each new capacity. The step is 5 until a tenth of the
// size exceeds it: 55 gives 60, then 60 gives 66, 72 gives 79 and 124 gives 136.
TEST(RkgArray, GrowsByTheLibraryRule) {
    const std::vector<std::uint32_t> expected = {5,  10, 15, 20, 25, 30, 35, 40,  45,  50,  55,
                                                 60, 66, 72, 79, 86, 94, 103, 113, 124, 136};
    RkgArray<std::uint32_t> array;
    std::vector<std::uint32_t> seen;
    for (std::uint32_t n = 1; n <= 136; ++n) {
        array.Append(n);
        if (seen.empty() || seen.back() != array.capacity) {
            seen.push_back(array.capacity);
        }
        if (n == 51) {
            EXPECT_EQ(array.capacity, 55u);
        }
    }
    EXPECT_EQ(seen, expected);
    for (std::uint32_t i = 0; i < array.size; ++i) {
        ASSERT_EQ(array.data[i], i + 1);
    }
}

// Checks the rule without allocating. Sizes 0 and 4 give 5; from 5 on the cases add the larger of
// 5 and a tenth of the size, rounded down, so 136 gives 136 + 13 = 149. Near the top the sum would
// pass 32 bits, and the answer stays at 0xFFFFFFFF instead of wrapping to a small capacity.
TEST(RkgArray, NextCapacityFollowsTheRule) {
    struct Case {
        std::uint32_t size, capacity, expected;
    };
    const Case cases[] = {
        {0, 0, 5},   {4, 4, 5},     {5, 5, 10},          {49, 49, 54},         {50, 50, 55},
        {60, 60, 66}, {136, 136, 149}, {0xFFFFFFF0, 0xFFFFFFF0, 0xFFFFFFFF},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(NextArrayCapacity(test.size, test.capacity), test.expected) << test.size;
    }
}

// For counted pointers InsertAt applies the growth rule to size + 1, for plain values to size.
// With 60 elements that is 61 + 6 = 67 against 60 + 6 = 66. Append makes no such difference: a
// full array of 5 goes to 10 for both.
TEST(RkgArray, InsertOnFullArrayCountsTheNewElementForCountedPointersOnly) {
    struct Case {
        std::uint32_t size, counted, plain;
    };
    const Case cases[] = {{4, 10, 5}, {10, 16, 15}, {60, 67, 66}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.size);
        RkgArray<RkgCountedPtr<Probe>> counted;
        RkgArray<std::uint32_t> plain;
        for (std::uint32_t i = 0; i < test.size; ++i) {
            counted.Append(new Probe(static_cast<int>(i)));
            plain.Append(i);
        }
        // Trims the spare slots, so that the insertion below is sure to meet a full array. Four
        // appended elements would otherwise sit in 5 slots and nothing would grow.
        counted.SetCapacity(test.size);
        plain.SetCapacity(test.size);
        const RkgCountedPtr<Probe> inserted(new Probe(-1));
        counted.InsertAt(2, inserted);
        plain.InsertAt(2, 999);
        EXPECT_EQ(counted.capacity, test.counted);
        EXPECT_EQ(plain.capacity, test.plain);
        ASSERT_EQ(counted.size, test.size + 1);
        ASSERT_EQ(plain.size, test.size + 1);
        for (std::uint32_t i = 0; i < counted.size; ++i) {
            // Elements before slot 2 keep their number, slot 2 holds the new one, and those after
            // it have moved up by one.
            const int expectedId = i < 2 ? static_cast<int>(i) : i == 2 ? -1 : static_cast<int>(i - 1);
            EXPECT_EQ(counted.data[i]->id, expectedId);
            EXPECT_EQ(plain.data[i], i == 2 ? 999u : static_cast<std::uint32_t>(expectedId));
            // The inserted probe is held by the array and by the local handle, hence 2. A count
            // above 1 elsewhere would mean that moving the elements to the new block left a
            // reference behind.
            EXPECT_EQ(counted.data[i]->GetReferenceCount(), i == 2 ? 2u : 1u);
        }
    }
}

// A count whose byte size passes 32 bits is refused before allocating, and the
// array keeps its storage and elements.
template <class T>
void ExpectOversizedReserveRaises(std::uint32_t slots, const T& element) {
    // Three elements in 5 slots give the refused calls something to damage. T needs operator== for
    // the final comparison.
    RkgArray<T> array;
    for (int i = 0; i < 3; ++i) {
        array.Append(element);
    }
    const T* const data = array.data;
    EXPECT_THROW(array.Reserve(slots), RkStrongAssertFailed);
    EXPECT_THROW(array.SetCapacity(slots), RkStrongAssertFailed);
    // Inserting at slots - 1 asks for index + 1 = slots places, so it reaches the same size check
    // as Reserve.
    EXPECT_THROW(array.InsertAt(slots - 1, element), RkStrongAssertFailed);
    EXPECT_THROW(RkgArray<T> oversized(slots), RkStrongAssertFailed);
    EXPECT_EQ(array.data, data);
    EXPECT_EQ(array.size, 3u);
    EXPECT_EQ(array.capacity, 5u);
    for (std::uint32_t i = 0; i < array.size; ++i) {
        EXPECT_TRUE(array.data[i] == element);
    }
}

TEST(RkgArray, OversizedCountRaisesBeforeAllocatingForEveryStorageKind) {
    ExpectOversizedReserveRaises<OrdinaryRecord>(0x10000000, OrdinaryRecord{4, {}});
    ExpectOversizedReserveRaises<std::uint32_t>(0x40000000, 4);

    // Written out by hand because AlignedRecord has no operator==, which the helper requires.
    RkgArray<AlignedRecord> records;
    records.Append({1.0, 2.0});
    EXPECT_THROW(records.Reserve(0x10000000), RkStrongAssertFailed);
    EXPECT_EQ(records.capacity, 5u);
    EXPECT_EQ(records.data[0].y, 2.0);

    const RkgCountedPtr<Probe> probe(new Probe(5));
    ExpectOversizedReserveRaises<RkgCountedPtr<Probe>>(0x20000000, probe);
    // The helper's array held three references to the probe. Back at 1, they have all been
    // released, and the refused calls have added none.
    EXPECT_EQ(probe->GetReferenceCount(), 1u);

    // Only the slots of the kept storage are ever constructed. The limits go
    // again after, so that no later test meets them.
    TrackedMemoryObject::census.Reset();
    TrackedMemoryObject::census.constructionLimit = 100;
    ExpectOversizedReserveRaises<TrackedMemoryObject>(0x10000000, TrackedMemoryObject());
    TrackedMemoryObject::census.Reset();

    Tracked::census.Reset();
    Tracked::census.constructionLimit = 100;
    ExpectOversizedReserveRaises<Tracked>(0x40000000, Tracked());
    Tracked::census.Reset();

    RkgArray<RkgArray<std::uint32_t>> nested(2);
    EXPECT_THROW(nested.Reserve(0x10000000), RkStrongAssertFailed);
    EXPECT_EQ(nested.capacity, 2u);

    RkgArray<std::uint8_t> bytes;
    // Here the slot count itself overflows: index 0xFFFFFFFF needs 2^32 places, which would wrap
    // to 0 in 32 bits. The array had no storage and must still have none.
    EXPECT_THROW(bytes.InsertAt(0xFFFFFFFF, 1), RkStrongAssertFailed);
    EXPECT_EQ(bytes.data, nullptr);
}

// The array holds 5 elements in 5 slots, so Append, InsertAt and Reserve(6) each need a new block.
// The old one may be given up once the new one exists; otherwise a failed allocation would lose
// the elements.
TEST(RkgArray, FailedAllocationRaisesAndLeavesTheArray) {
    RkgArray<TrackedMemoryObject> array;
    for (int v = 1; v <= 5; ++v) {
        TrackedMemoryObject element;
        element.value = v;
        array.Append(element);
    }
    const TrackedMemoryObject* const data = array.data;
    TrackedMemoryObject element;
    element.value = 9;
    TrackedMemoryObject::failAllocation = true;
    EXPECT_THROW(array.Append(element), RkStrongAssertFailed);
    EXPECT_THROW(array.InsertAt(0, element), RkStrongAssertFailed);
    EXPECT_THROW(array.Reserve(6), RkStrongAssertFailed);
    EXPECT_THROW(array = RkgArray<TrackedMemoryObject>(7), RkStrongAssertFailed);
    // The flag is static and would make allocations fail in later tests. EXPECT_THROW records a
    // failure without leaving the test, so this line is reached in any case.
    TrackedMemoryObject::failAllocation = false;
    EXPECT_EQ(array.data, data);
    EXPECT_EQ(array.size, 5u);
    EXPECT_EQ(array.capacity, 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(array.data[i].value, i + 1);
    }
}

// For element storage, construction goes with capacity, not with size: Reserve(10) on an empty
// array builds 10 objects, and Clear destroys all 10 though none was ever in use.
TEST(RkgArray, ElementStorageConstructsEveryCapacitySlotAndClearDestroysThem) {
    Tracked::census.Reset();
    {
        RkgArray<Tracked> array;
        array.Reserve(10);
        EXPECT_EQ(Tracked::census.constructed, 10);
        array.Clear();
        EXPECT_EQ(Tracked::census.destroyed, 10);

        // Growth 5 -> 10: a second block of 10 constructed, the first 5 destroyed.
        Tracked::census.Reset();
        const Tracked element;
        for (int i = 0; i < 6; ++i) {
            array.Append(element);
        }
        // One for the local element, 5 for the first block and 10 for the second. Append assigns
        // to slots that are already built, so the six calls add no constructions of their own.
        EXPECT_EQ(Tracked::census.constructed, 1 + 5 + 10);
        EXPECT_EQ(Tracked::census.destroyed, 5);
    }
    EXPECT_EQ(Tracked::census.destroyed, Tracked::census.constructed);

    TrackedMemoryObject::census.Reset();
    {
        RkgArray<TrackedMemoryObject> array(3);
        array.SetCapacity(8);
        EXPECT_EQ(TrackedMemoryObject::census.constructed, 3 + 8);
        EXPECT_EQ(TrackedMemoryObject::census.destroyed, 3);
    }
    // The 3 slots of the first block and the 8 of the second; size plays no part.
    EXPECT_EQ(TrackedMemoryObject::census.destroyed, 11);

    RkgArray<RkgCountedPtr<Probe>> counted;
    counted.Reserve(7);
    // Runs to capacity, not size, because slots beyond the size must hold null handles for later
    // assignments to release correctly.
    for (std::uint32_t i = 0; i < counted.capacity; ++i) {
        EXPECT_TRUE(counted.data[i].IsNull());
    }
}

TEST(RkgArray, NestedArraysCopyDeeply) {
    RkgArray<RkgArray<std::uint32_t>> outer;
    const std::uint32_t first[] = {1, 2, 3};
    const std::uint32_t second[] = {7};
    outer.Append(RkgArray<std::uint32_t>(3, first));
    outer.Append(RkgArray<std::uint32_t>(1, second));
    // Appending an own element on a full array copies it before the old block goes.
    outer.SetCapacity(2);
    // The inner array must get storage of its own here as well; the checks below compare its block
    // with that of element 0.
    outer.Append(outer.data[0]);

    RkgArray<RkgArray<std::uint32_t>> copy(outer);
    // Changes the copy in two ways, by writing into an inner block and by growing an inner array,
    // so that either kind of sharing would show in outer.
    copy.data[0].data[0] = 100;
    copy.data[1].Append(8);
    ASSERT_EQ(outer.size, 3u);
    for (std::uint32_t i = 0; i < outer.size; ++i) {
        EXPECT_NE(copy.data[i].data, outer.data[i].data);
    }
    EXPECT_EQ(outer.data[0].data[0], 1u);
    EXPECT_EQ(outer.data[1].size, 1u);
    EXPECT_EQ(outer.data[2].size, 3u);
    EXPECT_EQ(outer.data[2].data[2], 3u);
    EXPECT_NE(outer.data[2].data, outer.data[0].data);

    RkgArray<RkgArray<std::uint32_t>> assigned;
    assigned = outer;
    EXPECT_NE(assigned.data[0].data, outer.data[0].data);
    EXPECT_EQ(assigned.data[0].data[1], 2u);
}

// Element 0 of an empty array is already out of range. The exception type carries no data, so a
// handler can tell the failure by its type alone.
TEST(RkgArray, IndexErrorRaisedInTheLibraryIsCaughtByType) {
    RkgArray<double> array;
    bool caught = false;
    try {
        array[0] = 1.0;
    } catch (const RkStrongAssertFailed& failure) {
        caught = true;
        static_assert(std::is_empty_v<RkStrongAssertFailed>);
    }
    EXPECT_TRUE(caught);
}

}  // namespace

TEST(RkgArray, DetachAndAdoptHandStorageOverWithoutCopies) {
    RkgArray<float> from;
    for (const float v : {1.0f, 2.0f, 3.0f}) {
        from.Append(v);
    }
    // Saved before Detach, which resets both counts to 0. From then on the caller owns the block
    // and has to hand on its capacity along with it.
    const std::uint32_t slots = from.capacity;
    float* const block = from.data;
    EXPECT_EQ(from.Detach(), block);
    EXPECT_EQ(from.data, nullptr);
    EXPECT_EQ(from.size, 0u);
    EXPECT_EQ(from.capacity, 0u);

    // The taker frees what it held (the sanitizers see a leak otherwise) and
    // keeps the block as given.
    RkgArray<float> to;
    to.Append(9.0f);
    to.Adopt(block, 3, slots);
    EXPECT_EQ(to.data, block);
    EXPECT_EQ(to.size, 3u);
    EXPECT_EQ(to.capacity, slots);
    EXPECT_EQ(to[2], 3.0f);
    // Its own block again: nothing freed, the counts change.
    to.Adopt(block, 2, slots);
    EXPECT_EQ(to.data, block);
    EXPECT_EQ(to.size, 2u);
    EXPECT_EQ(to[1], 2.0f);
    // A null block overrides the counts passed with it: both become 0, so size cannot promise
    // elements that do not exist.
    to.Adopt(nullptr, 5, 5);
    EXPECT_EQ(to.size, 0u);
    EXPECT_EQ(to.capacity, 0u);
}

// Reversal must exchange the handles without leaving extra references, so each probe ends with the
// count 1 it started with.
TEST(RkgArray, ReverseKeepsCountsAndPairsWhole) {
    RkgArray<RkgCountedPtr<Probe>> counted;
    for (int i = 0; i < 3; ++i) {
        counted.Append(new Probe(i));
    }
    counted.Reverse(0, 3);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(counted.data[i]->id, 2 - static_cast<int>(i));
        EXPECT_EQ(counted.data[i]->GetReferenceCount(), 1u);
    }
    // Pairs move as units: the two halves are never separated.
    RkgArray<Point2> pairs;
    for (int i = 0; i < 4; ++i) {
        pairs.Append(Point2(i, 10 + i));
    }
    // Slot 0 lies outside the range and stays. The other three swap ends as whole points, so y
    // remains x + 10 throughout.
    pairs.Reverse(1, 4);
    const double expected[4][2] = {{0, 10}, {3, 13}, {2, 12}, {1, 11}};
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pairs.data[i].x, expected[i][0]);
        EXPECT_EQ(pairs.data[i].y, expected[i][1]);
    }
}
