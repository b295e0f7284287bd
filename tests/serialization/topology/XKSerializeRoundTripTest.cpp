// The globals tables of a write context carried into a read context through
// memory, as the read-back of a compressed item needs them: the session
// indices of the tables, the version, and the linked context the tables'
// form depends on.
#include <gtest/gtest.h>

#include <cstdint>

#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/compressed/streams/RkXKSerializeRoundTrip.h"
#include "serialization/graphics/RkGlobalsSection.h"
#include "session/RkStepSession.h"
#include "support/SessionTest.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

class XKSerializeRoundTripTest : public palvex::test::SessionTest {};

}  // namespace

TEST_F(XKSerializeRoundTripTest, TheReadContextMapsTheWriteContextsTablesAtItsVersion) {
    RkStepSession& session = palvex::detail::RequireSession();
    RkCategory1LineStyle style;
    style.SetLineColorIndex(session.Colors().StoreColor(0.25f, 0.5f, 0.75f));
    style.SetWidth(2.0f);
    const std::uint16_t index = session.LineStyles().FindOrAdd(style, nullptr);
    struct Case {
        std::uint32_t version;
        bool linked;
    };
    for (const Case c : {Case{8227, false}, Case{8227, true}, Case{6299, false}}) {
        SCOPED_TRACE(testing::Message() << c.version << (c.linked ? " with a linked context" : ""));
        RkSerializationWriteContext write(c.version);
        if (c.linked) {
            ASSERT_NE(CreateLinkedContext(write), nullptr);
        }
        write.PrepareWriteLineStyle(index);
        PrepareGlobalsSection(write);
        RkDeserializationContext read(5000);
        ASSERT_EQ(SerializeRoundTrip(nullptr, &write, &read), 0);
        EXPECT_EQ(read.FileInfo().Version, c.version);
        EXPECT_EQ(read.GetLinkedContext() != nullptr, c.linked);
        ASSERT_EQ(read.GraphicsRemap().LineStyles.size, 1u);
        EXPECT_EQ(read.GraphicsRemap().LineStyles.data[0], index);
    }
    RkDeserializationContext read(8227);
    RkSerializationWriteContext write(8227);
    EXPECT_EQ(SerializeRoundTrip(nullptr, nullptr, &read), -1);
    EXPECT_EQ(SerializeRoundTrip(nullptr, &write, nullptr), -1);
}
