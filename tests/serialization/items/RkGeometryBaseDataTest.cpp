// The PRC base data of RKGEOM curves and surfaces: written only for an
// identified geometry, read back into an RkSourceForRkg beside it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "base/attributes/RkAttributeAccess.h"
#include "base/RkSourceForRkg.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "streaming/RkSerialization.h"
#include "support/SerializedBits.h"

namespace {

// The write context and each reader take this one version, so the bytes are read in the form they
// were written in.
constexpr std::uint32_t kVersion = 8137;

// Each call builds a fresh context, so nothing carries over from an earlier write and the results
// of two calls can be compared byte for byte.
std::vector<std::uint8_t> Written(const std::function<void(RkSerialization&)>& write) {
    RkSerializationWriteContext context(kVersion);
    return palvex::test::SerializedBits(context, write);
}

// Attaches a source holding the name and identifier.
void Identify(RkgGeometry& geometry, const char16_t* name, std::uint32_t identifier) {
    auto* source = new RkSourceForRkg();
    source->BaseData().PRCName().Assign(name);
    source->BaseData().Identifiers().CadPersistentIdentifier = identifier;
    SetPointerAttribute10000(&geometry, source);
}

// Null means either that no pointer attribute is attached or that it holds some other class, so
// callers assert on the result before using it.
const RkSourceForRkg* SourceOf(const RkgGeometry& geometry) {
    return dynamic_cast<const RkSourceForRkg*>(GetPointerAttribute10000(&geometry));
}

}  // namespace

TEST(RkGeometryBaseDataTest, OnlyIdentifiedGeometryCarriesBaseData) {
    RkgLine bare(Point3(), Point3(1, 0, 0));
    RkgLine named(Point3(), Point3(1, 0, 0));
    // The name is set but the identifier is 0. A name alone does not make a geometry identified,
    // so this line must write the same bytes as the bare one.
    Identify(named, u"edge", 0);
    for (const RkgLine* line : {&bare, &named}) {
        const std::vector<std::uint8_t> bits = Written([&](RkSerialization& s) { s.WriteBaseData(line); });
        EXPECT_EQ(bits, PlainBits([](RkgSerialization& o) { o.WriteBool(0); }));
        PlainReader reader(bits, kVersion);
        RkgLine back(Point3(), Point3(1, 0, 0));
        ASSERT_EQ(reader.stream.ReadBaseData(&back), 1u);
        // Reading a false Bool succeeds and attaches nothing, not even an empty list.
        EXPECT_EQ(back.GetAdditionalDataList(), nullptr);
    }
}

TEST(RkGeometryBaseDataTest, SurfaceRoundTripsItsNameIdentifierAndAttributes) {
    RkgCountedPtr<RkgSurface> plane(new RkgPlane());
    // The identifier 7 is what gets the base data written here; with 0 the surface would write
    // only a false Bool.
    Identify(*plane.GetPointer(), u"x", 7);
    RkModellerAttribute reserved;
    reserved.SetTitle(RkString(u"__PRC_RESERVED_ATTRIBUTE_Tag"));
    reserved.AddIntegerValue(5);
    AddModellerAttribute(plane.GetPointer(), reserved);

    const std::vector<std::uint8_t> bits = Written([&](RkSerialization& s) { s.SerializeSurface(plane.GetPointer()); });
    PlainReader reader(bits, kVersion);
    RkgCountedPtr<RkgSurface> back;
    ASSERT_EQ(RkgDeserialization::DeserializeSurface(reader.stream, back), 1u);
    ASSERT_TRUE(back);
    const RkSourceForRkg* source = SourceOf(*back.GetPointer());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->BaseData().PRCName(), SourceOf(*plane.GetPointer())->BaseData().PRCName());
    EXPECT_EQ(source->BaseData().Identifiers().CadPersistentIdentifier, 7u);
    const RkgCountedPtr<RkgAdditionalData> entry = back->GetAdditionalData(kRkModellerAttributesKey);
    ASSERT_NE(entry.GetPointer(), nullptr);
    ASSERT_EQ(entry->GetType(), 1001002u);
    // The static_cast relies on the type id 1001002 asserted just before it.
    const auto* attributes = static_cast<const RkArrayOfModellerAttributes*>(entry.GetPointer());
    ASSERT_EQ(attributes->attributes.size, 1u);
    EXPECT_EQ(attributes->attributes.data[0], reserved);

    // Field by field: Bool, the attributes block, the name, the identifier.
    const std::vector<std::uint8_t> direct = Written([&](RkSerialization& s) { s.WriteBaseData(plane.GetPointer()); });
    PlainReader fields(direct, kVersion);
    std::uint8_t has = 0;
    // The leading Bool is 1 here, against the 0 written for the two lines of the first test.
    ASSERT_EQ(fields.stream.ReadBool(has), 1u);
    EXPECT_EQ(has, 1u);
}

TEST(RkGeometryBaseDataTest, FailedReadTracesAndKeepsWhatWasAttached) {
    RkgCountedPtr<RkgSurface> plane(new RkgPlane());
    Identify(*plane.GetPointer(), u"name", 7);
    const std::vector<std::uint8_t> bits = Written([&](RkSerialization& s) { s.WriteBaseData(plane.GetPointer()); });
    // Keeping 0 bytes makes the very first read fail; keeping half lets the read start and then
    // run out partway through the base data.
    for (std::size_t keep : {std::size_t{0}, bits.size() / 2}) {
        SCOPED_TRACE(keep);
        PlainReader reader(std::vector<std::uint8_t>(bits.begin(), bits.begin() + keep), kVersion);
        RkgPlane target;
        Identify(target, u"kept", 3);
        // The trace count runs on across reads, so only its growth past this value shows that this
        // read left a trace.
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        EXPECT_EQ(reader.stream.ReadBaseData(&target), 0u);
        EXPECT_GT(palvex::detail::LastReadError().count, traces);
        const RkSourceForRkg* source = SourceOf(target);
        ASSERT_NE(source, nullptr);
        // Still 3: the failed read neither replaced the identifier with the stream's 7 nor cleared
        // it.
        EXPECT_EQ(source->BaseData().Identifiers().CadPersistentIdentifier, 3u);
    }
}
