// Pictures: the checks of their creators, the text form, the PRC format codes
// and their equality.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "support/SessionTest.h"
#include "visual/materials/RkPicture.h"
#include "visual/materials/RkPictures.h"

namespace {

using palvex::test::SessionTest;

// GoogleTest does not allow TEST and TEST_F in one suite, so the tests that need a session get a
// suite name apart from the plain Picture tests.
class PictureTextTest : public SessionTest {};

// Counts up from the first value, so by default the byte at position n holds n + 1; values wrap
// after 255. A different start gives equal length with different content.
RkgArray<std::uint8_t> Bytes(std::uint32_t count, std::uint8_t first = 1) {
    RkgArray<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < count; ++i) {
        bytes.Append(static_cast<std::uint8_t>(first + i));
    }
    return bytes;
}

TEST(Picture, BitmapCreateChecksFormatAndSize) {
    struct Case {
        std::uint32_t format, bytes, width, height, status;
    };
    // The data must hold at least width times height times the bytes per pixel. Format 4 takes 3
    // per pixel, so a 2 by 2 picture needs 12: 11 fail, and 16 pass with the surplus kept. Formats
    // 2, 9 and 0 are no bitmaps here and answer 20, even with enough bytes.
    const Case cases[] = {
        {4, 11, 2, 2, 0xFFFFFFFF}, {4, 12, 2, 2, 0}, {4, 16, 2, 2, 0}, {2, 12, 2, 2, 20},
        {5, 16, 65536, 65536, 0xFFFFFFFF},  // 2^34 bytes asked for: no overflow to 0
        {6, 4, 2, 2, 0}, {7, 7, 2, 2, 0xFFFFFFFF}, {9, 4, 1, 1, 20}, {0, 4, 1, 1, 20},
    };
    for (const Case& c : cases) {
        RkgCountedPtr<RkPicture> picture;
        EXPECT_EQ(RkPicture::Create(c.format, Bytes(c.bytes), c.width, c.height, picture), c.status)
            << c.format << " " << c.bytes;
        EXPECT_EQ(picture.IsNull(), c.status != 0);
        if (c.status == 0) {
            EXPECT_EQ(picture->Format(), c.format);
            EXPECT_EQ(picture->Data().size, c.bytes);
            // The filler starts at 1, so the last byte equals the byte count; this shows that the
            // data was kept to its end.
            EXPECT_EQ(picture->Data().data[c.bytes - 1], c.bytes);
            EXPECT_EQ(picture->Width(), c.width);
            EXPECT_EQ(picture->Height(), c.height);
            EXPECT_EQ(picture->GetReferenceCount(), 1u);
        }
    }
}

TEST_F(PictureTextTest, RawAndText) {
    RkgCountedPtr<RkPicture> raw;
    // CreateRaw does not weigh the data against the size: one byte passes for 100 by 100 pixels,
    // which Create would refuse.
    EXPECT_EQ(RkPicture::CreateRaw(4, Bytes(1), 100, 100, raw), 0u);
    ASSERT_FALSE(raw.IsNull());
    EXPECT_EQ(raw->Data().size, 1u);

    RkgCountedPtr<RkPicture> png;
    ASSERT_EQ(RkPicture::CreateRaw(2, Bytes(8), 0, 0, png), 0u);
    RkString text(u"keep");
    // Format 2 is not text, so the call answers 20 and the string passed in keeps its old content.
    EXPECT_EQ(png->GetText(text), 20u);
    EXPECT_EQ(text.Compare(u"keep"), 0);

    std::uint32_t index = 99;
    // This overload stores the picture in the session's table and answers its index. The text is
    // kept with a closing zero byte, so one letter takes two bytes.
    ASSERT_EQ(RkPicture::Create(9, RkString(u"a"), index), 0u);
    const RkPicture& stored = *palvex::detail::RequireSession().Pictures().Entries()[static_cast<std::int32_t>(index)];
    ASSERT_EQ(stored.Data().size, 2u);
    EXPECT_EQ(stored.Data().data[0], 0x61);
    EXPECT_EQ(stored.Data().data[1], 0x00);
    EXPECT_EQ(stored.Data().capacity, 2u);
    EXPECT_EQ(stored.GetText(text), 0u);
    EXPECT_EQ(text.Compare(u"a"), 0);

    ASSERT_EQ(RkPicture::Create(9, RkString(u"\u00e9\u6c34"), index), 0u);
    const RkPicture& wide = *palvex::detail::RequireSession().Pictures().Entries()[static_cast<std::int32_t>(index)];
    // The text is held as UTF-8: two bytes for the first character, three for the second and one
    // for the closing zero.
    EXPECT_EQ(wide.Data().size, 2u + 3u + 1u);
    EXPECT_EQ(wide.GetText(text), 0u);
    EXPECT_EQ(text.Compare(u"\u00e9\u6c34"), 0);

    // An empty text still stores its closing zero, so the data is never empty.
    ASSERT_EQ(RkPicture::Create(9, RkString(), index), 0u);
    const RkPicture& empty = *palvex::detail::RequireSession().Pictures().Entries()[static_cast<std::int32_t>(index)];
    ASSERT_EQ(empty.Data().size, 1u);
    EXPECT_EQ(empty.Data().data[0], 0);

    // A damaged text without its zero is read to its end, never past it.
    RkgCountedPtr<RkPicture> unterminated;
    RkgArray<std::uint8_t> letters;
    letters.Append('x');
    letters.Append('y');
    ASSERT_EQ(RkPicture::CreateRaw(9, letters, 0, 0, unterminated), 0u);
    EXPECT_EQ(unterminated->GetText(text), 0u);
    EXPECT_EQ(text.Compare(u"xy"), 0);
}

TEST(Picture, PrcFormatCodes) {
    struct Case {
        std::uint32_t prc, code;
    };
    // The known codes are shifted by two, so 5 becomes 7. From 6 on the answer is format 0 while
    // the status remains 0, so a caller must look at the code to notice an unknown format.
    const Case cases[] = {{0, 2}, {1, 3}, {5, 7}, {6, 0}, {0xFFFFFFFF, 0}};
    for (const Case& c : cases) {
        std::uint32_t code = 77;
        EXPECT_EQ(RkPicture::FromPRCFormat(c.prc, code), 0u);
        EXPECT_EQ(code, c.code) << c.prc;
    }
    std::uint32_t prc = 77;
    EXPECT_EQ(RkPicture::ToPRCFormat(4, prc), 0u);
    EXPECT_EQ(prc, 2u);
    // The text format is shifted like the others, from 9 to 7, although reading already answers 0
    // for PRC code 6.
    EXPECT_EQ(RkPicture::ToPRCFormat(9, prc), 0u);
    EXPECT_EQ(prc, 7u);
}

TEST(Picture, EqualityCopyAndSplit) {
    RkgCountedPtr<RkPicture> a;
    RkgCountedPtr<RkPicture> b;
    ASSERT_EQ(RkPicture::Create(4, Bytes(12), 2, 2, a), 0u);
    ASSERT_EQ(RkPicture::Create(4, Bytes(12), 2, 2, b), 0u);
    a->SetName(u"a");
    b->SetName(u"b");
    EXPECT_TRUE(a->IsSame(*b, true));
    EXPECT_FALSE(a->IsSame(*b, false));
    RkgCountedPtr<RkPicture> otherByte;
    // Same length and shape, but the bytes run from 2 to 13, so only the content differs.
    ASSERT_EQ(RkPicture::Create(4, Bytes(12, 2), 2, 2, otherByte), 0u);
    EXPECT_FALSE(a->IsSame(*otherByte, true));
    RkgCountedPtr<RkPicture> otherShape;
    // 4 by 1 and 2 by 2 both need 12 bytes; with identical data, only the dimensions tell the two
    // apart.
    ASSERT_EQ(RkPicture::Create(4, Bytes(12), 4, 1, otherShape), 0u);
    EXPECT_FALSE(a->IsSame(*otherShape, true));

    RkgCountedPtr<RkPicture> copy(a->Copy());
    EXPECT_FALSE(copy->HasName());
    EXPECT_TRUE(copy->IsSame(*a, true));
    // The copy must own its bytes. A shared buffer would tie the lifetimes of the two pictures
    // together.
    EXPECT_NE(copy->Data().data, a->Data().data);

    const RkUuid id(0, 0, 0, 5);
    RkPicture* split = nullptr;
    RkPRCBaseWithFileStructure record;
    EXPECT_EQ(a->SplitPRCBase(&id, &split, record), 0u);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->GetReferenceCount(), 0u);
    EXPECT_FALSE(split->HasName());
    // The split answers a picture with a reference count of 0 that no counted pointer holds, so it
    // is deleted by hand.
    delete split;
    EXPECT_EQ(record.GetNameCopy().Compare(u"a"), 0);
    EXPECT_EQ(record.GetFileStructureUuid(), id);
}

}  // namespace
