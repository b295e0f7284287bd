/*
 * Checks the conversion of seconds since 1970 into English date text, from the first accepted
 * second, 0, to the last, 32535215999, and the refusal of times beyond them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/runtime/RkTimeToText.h"

TEST(TimeToText, WritesTheCalendarTimeInEnglishWithoutLineFeed) {
    struct Case {
        std::int64_t time;
        const RkWChar* text;
    };
    const Case cases[] = {
        {0, u"Thu Jan 01 00:00:00 1970"},
        {1000000000, u"Sun Sep 09 01:46:40 2001"},
        {951782400, u"Tue Feb 29 00:00:00 2000"},
        {32535215999, u"Wed Dec 31 23:59:59 3000"},
    };
    for (const Case& c : cases) {
        RkString out;
        ASSERT_TRUE(TimeToText(c.time, out)) << c.time;
        EXPECT_EQ(std::u16string(out.GetText()), c.text) << c.time;
    }
}

TEST(TimeToText, RefusesTimesOutsideTheRangeAndLeavesTheTextAlone) {
    // The first two lie one second outside the range; the other two are the extremes of the type.
    const std::int64_t times[] = {-1, 32535216000, INT64_MIN, INT64_MAX};
    for (const std::int64_t time : times) {
        RkString out(u"kept");
        EXPECT_FALSE(TimeToText(time, out)) << time;
        EXPECT_EQ(std::u16string(out.GetText()), u"kept") << time;
    }
}
