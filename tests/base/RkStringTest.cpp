// The shared text type: null versus empty, copy on write, edits, formatting
// and the UTF-8 conversions.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"

namespace {

// As "<null>" stands for a missing text, a test that expects "" fails when the text is null.
std::u16string TextOf(const RkString& s) { return s.GetText() == nullptr ? u"<null>" : s.GetText(); }

std::string Bytes(const char* text) { return text == nullptr ? "<null>" : std::string(text); }

}  // namespace

TEST(RkString, KeepsNullAndEmptyApartInComparisons) {
    const RkString null1;
    // The cast selects the wide constructor. A bare nullptr would fit the narrow one just as well
    // and be ambiguous.
    const RkString null2(static_cast<const RkWChar*>(nullptr));
    const RkString empty(u"");
    // Null sorts after the empty text, and the reverse comparison agrees with -1. Two null texts
    // are equal.
    EXPECT_EQ(null1.Compare(u""), 1);
    EXPECT_EQ(empty.Compare(nullptr), -1);
    EXPECT_EQ(null1.Compare(nullptr), 0);
    EXPECT_FALSE(null1 != null2);
    EXPECT_TRUE(null1 != empty);
    EXPECT_TRUE(empty != null1);
    EXPECT_FALSE(empty != RkString(u""));
    // IsEmpty is true for null and for empty alike, so code that must tell them apart has to look
    // at GetText.
    EXPECT_TRUE(null1.IsEmpty());
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(RkString(u"abc").Compare(u"abd"), -1);
    EXPECT_EQ(RkString(u"abd").Compare(u"abc"), 1);
    EXPECT_EQ(RkString(u"\xFFFF").Compare(u"a"), 1);  // units compare unsigned
}

TEST(RkString, CopiesShareTheBlockUntilOneChanges) {
    RkString a(u"abc");
    RkString b(a);
    EXPECT_EQ(a.GetText(), b.GetText());
    EXPECT_EQ(a.GetReferenceCount(), 2u);
    // An edit first gives b its own block. Both counts then return to 1, and a keeps the old text.
    b.MakeUpper();
    EXPECT_EQ(TextOf(a), u"abc");
    EXPECT_EQ(TextOf(b), u"ABC");
    EXPECT_EQ(a.GetReferenceCount(), 1u);
    EXPECT_EQ(b.GetReferenceCount(), 1u);

    RkString c(a);
    // Delete returns the length before the deletion: 3 here, although "bc" is what remains.
    EXPECT_EQ(c.Delete(0, 1), 3);
    EXPECT_EQ(TextOf(c), u"bc");
    EXPECT_EQ(TextOf(a), u"abc");

    RkString d(a);
    // The block is shared with a, so the caller has to get a separate array, which it frees with
    // delete[]. The string itself is null afterwards, not empty.
    RkWChar* detached = d.DetachText();
    EXPECT_EQ(std::u16string(detached), u"abc");
    EXPECT_EQ(d.GetText(), nullptr);
    EXPECT_EQ(TextOf(a), u"abc");
    delete[] detached;
}

TEST(RkString, AssignsItsOwnTextSafely) {
    RkString s(u"self");
    // The source lies in the block that the assignment replaces, so it must stay valid until the
    // text has been taken over.
    s = s.GetText();
    EXPECT_EQ(TextOf(s), u"self");
    const RkString& self = s;
    s = self;
    EXPECT_EQ(TextOf(s), u"self");
    s = static_cast<const RkWChar*>(nullptr);
    EXPECT_EQ(s.GetText(), nullptr);
}

TEST(RkString, TrimsWithoutTouchingOtherHolders) {
    struct Case {
        const RkWChar* text;
        bool left;
        const RkWChar* set;
        const RkWChar* expected;
    };
    // A null set means white space, including tab and line feed; otherwise the characters given
    // are trimmed. Trimming everything away leaves an empty text, not null.
    const Case cases[] = {
        {u"   ", true, nullptr, u""},      {u"  ab", true, nullptr, u"ab"}, {u" ", false, nullptr, u""},
        {u"ab  ", false, nullptr, u"ab"}, {u"xxaxx", true, u"x", u"axx"}, {u"xxaxx", false, u"x", u"xxa"},
        {u"\t\n ab", true, nullptr, u"ab"}, {u"ab", false, nullptr, u"ab"},
    };
    for (const Case& c : cases) {
        RkString s(c.text);
        // This copy shares the block with s. A trim that worked in place without detaching would
        // change it too, which the last check in the loop would catch.
        const RkString before(s);
        if (c.left) {
            s.TrimLeft(c.set);
        } else {
            s.TrimRight(c.set);
        }
        EXPECT_EQ(TextOf(s), c.expected) << "trimming " << (c.left ? "left" : "right");
        EXPECT_NE(s.GetText(), nullptr);
        EXPECT_EQ(TextOf(before), c.text);
    }
    RkString null;
    null.TrimLeft();
    null.TrimRight();
    EXPECT_EQ(null.GetText(), nullptr);
}

TEST(RkString, TakesLeftAndRightPartsOrSharesTheBlock) {
    const RkString abc(u"abc");
    RkString out;
    abc.Right(out, 0);
    EXPECT_NE(out.GetText(), nullptr);
    EXPECT_EQ(TextOf(out), u"");
    abc.Left(out, 5);
    // A count above the length shares the whole block and copies nothing.
    EXPECT_EQ(out.GetText(), abc.GetText());
    EXPECT_EQ(abc.GetReferenceCount(), 2u);
    abc.Left(out, 3);
    EXPECT_EQ(TextOf(out), u"abc");
    // Left and Right differ at the exact length: Left with 3 of 3 makes a copy, while Right with 3
    // of 3 shares the block, as checked below.
    EXPECT_NE(out.GetText(), abc.GetText());
    abc.Left(out, 2);
    EXPECT_EQ(TextOf(out), u"ab");
    abc.Left(out, 0);
    EXPECT_EQ(TextOf(out), u"");
    abc.Right(out, 2);
    EXPECT_EQ(TextOf(out), u"bc");
    abc.Right(out, 3);
    EXPECT_EQ(out.GetText(), abc.GetText());
    // A negative count is treated as 0 and gives an empty text.
    abc.Right(out, -1);
    EXPECT_EQ(TextOf(out), u"");
}

TEST(RkString, DeletesInsertsAndAppendsWithinTheText) {
    RkString s(u"abcd");
    // A count past the end is cut at the end. The result is the old length, so 4 is returned while
    // one unit remains.
    EXPECT_EQ(s.Delete(1, 10), 4);
    EXPECT_EQ(TextOf(s), u"a");
    EXPECT_EQ(s.Delete(5, 1), 1);
    // A negative position counts as 0, so this removes the last unit; the position 5 above lies
    // past the end and removed nothing.
    EXPECT_EQ(s.Delete(-3, 1), 1);
    EXPECT_EQ(TextOf(s), u"");

    RkString t(u"ab");
    // A position past the end appends and a negative one inserts at the front. Insert returns the
    // new length, unlike Delete.
    EXPECT_EQ(t.Insert(10, u"xy"), 4);
    EXPECT_EQ(TextOf(t), u"abxy");
    EXPECT_EQ(t.Insert(-1, u"<"), 5);
    EXPECT_EQ(t.Insert(3, u"|"), 6);
    EXPECT_EQ(TextOf(t), u"<ab|xy");
    EXPECT_EQ(t.Insert(1, u""), 6);

    RkString null;
    // A null text is treated as empty here, whatever the position.
    EXPECT_EQ(null.Insert(3, u"xy"), 2);
    EXPECT_EQ(TextOf(null), u"xy");

    RkString a(u"ab");
    const RkString keep(a);
    // Only the first 2 units of "cdef" are appended. The block is shared with keep, so a must
    // detach before it grows.
    a.Append(2, u"cdef");
    EXPECT_EQ(TextOf(a), u"abcd");
    EXPECT_EQ(TextOf(keep), u"ab");
    // Two parts of length 0 give null, not an empty text, and a null part is accepted when its
    // length is 0.
    a.ConcatCopy(0, nullptr, 0, u"x");
    EXPECT_EQ(a.GetText(), nullptr);
    a.ConcatCopy(1, u"xyz", 2, u"pq");
    EXPECT_EQ(TextOf(a), u"xpq");
}

TEST(RkString, FindsAndMapsCaseIndependentlyOfTheLocale) {
    EXPECT_EQ(RkString(u"abcabc").Find(u"ca"), 2);
    EXPECT_EQ(RkString(u"abc").Find(u"x"), -1);
    // Searching an empty text finds nothing, even for an empty pattern, where the standard find
    // would answer 0.
    EXPECT_EQ(RkString(u"").Find(u""), -1);
    EXPECT_EQ(RkString().Find(u"a"), -1);
    // The literals are split because a hex escape takes every hex digit that follows, and the C of
    // "COLE" is one.
    EXPECT_EQ(RkString(u"\x00C9" u"COLE").CompareNoCase(u"\x00E9" u"cole"), 0);
    EXPECT_NE(RkString(u"abc").CompareNoCase(u"abd"), 0);
    RkString s(u"\x00C9t\xD83D\xDE00");
    // The result counts units: two letters and a surrogate pair make 4. The pair has to pass
    // through both case changes untouched.
    EXPECT_EQ(s.MakeLower(), 4);
    EXPECT_EQ(TextOf(s), u"\x00E9t\xD83D\xDE00");
    s.MakeUpper();
    EXPECT_EQ(TextOf(s), u"\x00C9T\xD83D\xDE00");
}

TEST(RkString, DecodesNarrowTextAsUtf8) {
    EXPECT_EQ(TextOf(RkString("caf\xC3\xA9")), u"caf\x00E9");
    // A byte that cannot start a sequence becomes U+FFFD, so it stays visible in the text and is
    // not dropped.
    EXPECT_EQ(TextOf(RkString("\xFF")), u"\xFFFD");
    EXPECT_EQ(TextOf(RkString("")), u"");
    EXPECT_EQ(RkString(static_cast<const char*>(nullptr)).GetText(), nullptr);
    RkString s;
    s = "\xF0\x9F\x98\x80!";
    EXPECT_EQ(TextOf(s), u"\xD83D\xDE00!");
}

TEST(RkString, FormatsTheWholeTextWithoutCutting) {
    const std::u16string longText(5000, u'q');
    RkString s;
    // The number is 2 to the power 40, so a conversion that kept only 32 bits would print 0. %S
    // takes narrow text where %s takes wide text.
    s.Format(u"%s|%I64d|%S", longText.c_str(), 1099511627776LL, "ab");
    EXPECT_EQ(TextOf(s), longText + u"|1099511627776|ab");
    // %hd keeps the low 16 bits: 70000 - 65536 = 4464.
    s.Format(u"%ld %hd %5.2f %-3c| %x %%", 7, 70000, 3.14159, u'z', 255u);
    EXPECT_EQ(TextOf(s), u"7 4464  3.14 z  | ff %");
    // The star takes the width 4 from the arguments, which pads "ab" with two spaces. A null text
    // prints as "(null)" and is not dereferenced.
    s.Format(u"[%*s][%.2s][%s]", 4, u"ab", u"abcdef", static_cast<const RkWChar*>(nullptr));
    EXPECT_EQ(TextOf(s), u"[  ab][ab][(null)]");
}

TEST(RkString, FormatHasNoWritingConversion) {
    int written = 12345;
    RkString s;
    s.Format(u"ab%ncd", &written);
    EXPECT_EQ(written, 12345);
    // The conversion is copied as plain text and the pointer is left alone, so a format text
    // cannot make Format write through an argument.
    EXPECT_EQ(TextOf(s), u"ab%ncd");
}

TEST(RkStringUtf8, DecodesFourByteAndSurrogatePairForms) {
    struct Case {
        const char* bytes;
        const RkWChar* expected;
    };
    // The second entry holds a surrogate pair coded as two three-byte sequences, which are joined
    // into one pair. In the malformed entries each bad byte gives its own U+FFFD, and an ordinary
    // letter after it, such as the "b", is kept.
    const Case cases[] = {
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"\xED\xA0\xBD\xED\xB8\x80", u"\xD83D\xDE00"},
        {"a\xC3\xA9", u"a\x00E9"},
        {"\xC1\x81", u"\xFFFD\xFFFD"},  // over-long forms are refused
        {"", u""},
        {"\x80" "abc", u"\xFFFD" u"abc"},
        {"a\xC3", u"a\xFFFD"},
        {"a\xC3" "b", u"a\xFFFD" u"b"},
        {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},  // above U+10FFFF
    };
    for (const Case& c : cases) {
        RkWChar* wide = Utf8ToWide(c.bytes);
        ASSERT_NE(wide, nullptr) << c.bytes;
        EXPECT_EQ(std::u16string(wide), c.expected);
        // Utf8ToWide and WideToUtf8 results are freed with std::free, while the copies made by the
        // string's own methods take delete[]. The two must not be mixed.
        std::free(wide);
    }
    EXPECT_EQ(Utf8ToWide(nullptr), nullptr);
    RkString target(u"old");
    Utf8ToRkString("\x80", target);
    EXPECT_EQ(TextOf(target), u"\xFFFD");
    // A null source makes the target null, so the old text does not survive.
    Utf8ToRkString(nullptr, target);
    EXPECT_EQ(target.GetText(), nullptr);
    Utf8ToRkString("ok", target);
    EXPECT_EQ(TextOf(target), u"ok");
}

TEST(RkStringUtf8, EncodesPairsAsOneSequenceAndLoneSurrogatesAsThree) {
    struct Case {
        const RkWChar* text;
        const char* expected;
    };
    // A proper pair becomes one four-byte sequence. A lone surrogate is still written, as three
    // bytes, so the text does not lose a unit.
    const Case cases[] = {
        {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {u"\xD800", "\xED\xA0\x80"},
        {u"\xDE00" "a", "\xED\xB8\x80" "a"},
        {u"a\x00E9\x20AC", "a\xC3\xA9\xE2\x82\xAC"},
        {u"", ""},
    };
    for (const Case& c : cases) {
        char* utf8 = WideToUtf8(c.text);
        EXPECT_EQ(Bytes(utf8), c.expected);
        std::free(utf8);
        char buffer[32];
        // The returned length leaves out the terminator. The function is given no size, so the
        // caller's buffer must be large enough; the longest entry here needs 6 bytes and the
        // terminator.
        EXPECT_EQ(WideToUtf8Buffer(c.text, buffer), static_cast<int>(std::strlen(c.expected)));
        EXPECT_EQ(Bytes(buffer), c.expected);
    }
}

TEST(RkStringUtf8, GrowsPastManyBlocksAndRoundTrips) {
    std::u16string text;
    // Each round adds four units that take 1 + 2 + 4 = 7 bytes, so the result reaches 21000 bytes
    // and the output has to grow many times.
    for (int i = 0; i < 3000; ++i) {
        text += static_cast<RkWChar>(0x41 + i % 26);
        text += u"\x00E9\xD83D\xDE00";
    }
    char* utf8 = WideToUtf8(text.c_str());
    ASSERT_NE(utf8, nullptr);
    EXPECT_EQ(std::strlen(utf8), 3000u * (1 + 2 + 4));
    RkWChar* back = Utf8ToWide(utf8);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::u16string(back), text);
    std::free(back);
    std::free(utf8);
}

TEST(RkStringUtf8, CodesSingleCharactersUpToThirtyOneBits) {
    struct Case {
        std::uint32_t c;
        int length;
    };
    // The values sit on either side of the points where the encoding gets a byte longer, e.g.
    // 0x7FF takes two bytes and 0x800 three.
    const Case cases[] = {{0x7F, 1}, {0x80, 2}, {0x7FF, 2}, {0x800, 3}, {0xFFFF, 3},
                          {0x10000, 4}, {0x10FFFF, 4}, {0x1FFFFF, 4}, {0x200000, 5}, {0x3FFFFFF, 5}, {0x7FFFFFFF, 6}};
    for (const Case& c : cases) {
        char buffer[8] = {};
        char* next = nullptr;
        // With one byte too few the answer is 2, and next still tells where the encoding would
        // have ended, so a caller can work out the room it needs.
        EXPECT_EQ(EncodeUtf8Char(c.c, buffer, c.length - 1, &next), 2);
        EXPECT_EQ(next, buffer + c.length);
        ASSERT_EQ(EncodeUtf8Char(c.c, buffer, 8, &next), 0);
        // Reading takes only what UTF-8 allows: up to U+10FFFF in four bytes;
        // a longer form is U+FFFD for its lead byte alone.
        const bool readable = c.c <= 0x10FFFF;
        const char* after = nullptr;
        EXPECT_EQ(DecodeUtf8Char(buffer, c.length, &after), readable ? static_cast<std::int32_t>(c.c) : 0xFFFD);
        EXPECT_EQ(after, buffer + (readable ? c.length : 1));
    }
    struct Bad {
        const char* bytes;
        int available;
        std::int32_t c;
        int read;
    };
    // No input gives -1 and reads nothing. A broken sequence gives U+FFFD and stops before the
    // byte that does not fit: after E2 82 two bytes are consumed, and the "a" is left for the next
    // call.
    const Bad bad[] = {{"", 0, -1, 0}, {"\x80", 1, 0xFFFD, 1}, {"\xC3", 1, 0xFFFD, 1}, {"\xC3" "a", 2, 0xFFFD, 1},
                       {"\xE2\x82" "a", 3, 0xFFFD, 2}};
    for (const Bad& b : bad) {
        const char* after = nullptr;
        EXPECT_EQ(DecodeUtf8Char(b.bytes, b.available, &after), b.c) << b.available;
        EXPECT_EQ(after, b.bytes + b.read);
    }
}

TEST(RkStringUtf8, GivesOwnedCopiesAndNullForNullText) {
    const RkString s(u"\x00E9\xD83D\xDE00");
    char* copy = s.ToNewUtf8();
    EXPECT_EQ(Bytes(copy), "\xC3\xA9\xF0\x9F\x98\x80");
    delete[] copy;
    char* narrow = RkStringToNarrow(s);
    EXPECT_EQ(Bytes(narrow), "\xC3\xA9\xF0\x9F\x98\x80");
    delete[] narrow;
    EXPECT_EQ(RkStringToNarrow(RkString()), nullptr);
    EXPECT_EQ(RkString().ToNewUtf8(), nullptr);
    // The "x" shows that a null text still writes a terminator and does not leave the buffer as it
    // was.
    char buffer[16] = {'x'};
    EXPECT_EQ(RkString().ToUtf8(buffer), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(s.ToUtf8(buffer), 6);
    // CopyText returns null for an empty text as well as for a missing one, so a null result does
    // not tell the two apart.
    EXPECT_EQ(RkString(u"").CopyText(), nullptr);
    RkWChar* text = s.CopyText();
    EXPECT_EQ(std::u16string(text), s.GetText());
    EXPECT_NE(text, s.GetText());
    delete[] text;
}

TEST(RkString, ArraySlotsStartWithoutTextAndShareOnCopy) {
    RkgArray<RkString> array(3);
    EXPECT_EQ(array[2].GetText(), nullptr);
    const RkString name(u"n");
    array[0] = name;
    // Storing into a slot shares the block and does not copy the text, and so does copying the
    // array below.
    EXPECT_EQ(name.GetReferenceCount(), 2u);
    RkgArray<RkString> copy(array);
    EXPECT_EQ(name.GetReferenceCount(), 3u);
    // Reserving room and inserting at the front both make the elements move. The count must still
    // be 3 afterwards, since a move that lost or added a holder would free the text too early or
    // leak it.
    array.Reserve(40);
    array.InsertAt(0, RkString(u"m"));
    EXPECT_EQ(TextOf(array[1]), u"n");
    EXPECT_EQ(array.Find(RkString(u"n")), 1);
    EXPECT_EQ(name.GetReferenceCount(), 3u);
    array.Clear();
    copy.Clear();
    // Clearing both arrays gives back their two counts, and name is the only holder left.
    EXPECT_EQ(name.GetReferenceCount(), 1u);
}
