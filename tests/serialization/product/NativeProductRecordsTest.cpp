// Product and part definitions and occurrences: their base block alone must
// not pass for the whole record, even in a stream bound to a model file.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/SerializationTestSupport.h"
#include "support/SerializedBits.h"

namespace {

TEST(NativeProductRecords, ABaseBlockAloneDoesNotReadAsARecord) {
    RkSerializationWriteContext context(8227);
    RkPartDefinition written;
    const std::vector<std::uint8_t> bytes =
        palvex::test::SerializedBits(context, [&](RkSerialization& out) { written.SerializeStepData(out); });
    RkgCountedPtr<RkModelFile> file(new RkModelFile());
    for (int which = 0; which < 3; ++which) {
        PlainReader reader(bytes, 8227);
        reader.stream.SetOwner(file.GetPointer());
        RkgCountedPtr<RkStep> entity;
        if (which == 0) {
            entity = new RkPartDefinition();
        } else if (which == 1) {
            entity = new RkProductOccurence();
        } else {
            entity = new RkProductDefinition();
        }
        EXPECT_EQ(entity->Deserialize(reader.stream), 0u) << which;
        EXPECT_NE(reader.stream.GetInput()->GetStatus(), 0u) << which;
    }
}

}  // namespace
