#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/RkProductInformationGeneric.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "support/FilledProductInformations.h"
#include "support/ProductInformationStream.h"

namespace {

using palvex::test::InformationReadBack;
using palvex::test::WriteInformation;

constexpr std::uint32_t kCurrentVersion = 8227;

// The base content every class carries at the version of the read.
void ExpectSameBase(const RkProductInformation& read, const RkProductInformation& written, std::uint32_t version) {
    EXPECT_EQ(read.TolerancingStandard(), written.TolerancingStandard());
    if (version < 7085) {
        ASSERT_EQ(read.Strings().size, written.Strings().size);
        for (std::uint32_t i = 0; i < read.Strings().size; ++i) {
            EXPECT_EQ(read.Strings()[i], written.Strings()[i]);
        }
        EXPECT_EQ(*read.GetFileName(), *written.GetFileName());
        EXPECT_EQ(read.FileTime(), written.FileTime());
        EXPECT_EQ(read.FileSize(), written.FileSize());
    } else {
        EXPECT_EQ(read.Strings().size, 0u);
        EXPECT_TRUE(read.GetFileName()->IsEmpty());
    }
}

template <class T>
const T& As(const RkgOwnedPtr<RkProductInformation>& information) {
    const T* const typed = dynamic_cast<const T*>(information.Get());
    EXPECT_NE(typed, nullptr);
    return *typed;
}

void ExpectSameCat(const RkProductInformationCatvek& read, const RkProductInformationCatvek& written) {
    EXPECT_EQ(read.FirstNumber, written.FirstNumber);
    EXPECT_EQ(read.SecondNumber, written.SecondNumber);
    EXPECT_EQ(read.FirstKey, written.FirstKey);
    EXPECT_EQ(read.SecondKey, written.SecondKey);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(read.SourceStrings[i], written.SourceStrings[i]);
        EXPECT_DOUBLE_EQ(read.Measures[i], written.Measures[i]);
    }
}

TEST(ProductInformationStream, BaseContentCarriesTheStatusWordsAndTheFileFieldsOfOldThirdVersions) {
    const auto cat = palvex::test::FilledCat();
    ProductStatusRecord status;
    status.Word2 = -7;
    status.Word3 = 42;
    for (std::uint32_t version : {4200u, 5400u, 6100u, 7084u, 7085u, kCurrentVersion}) {
        SCOPED_TRACE(version);
        cat->SetOldFormatValue(99);
        InformationReadBack back(WriteInformation(*cat, version, status), version);
        ASSERT_EQ(back.result, 1u);
        EXPECT_EQ(back.InputStatus(), 0u);
        ExpectSameBase(*back.information, *cat, version);
        EXPECT_EQ(back.status.Word2, -7);
        EXPECT_EQ(back.status.Word3, version >= 6055 ? 42 : 0);
        EXPECT_EQ(back.information->OldFormatValue(), version >= 5326 && version <= 7042 ? 99u : 0u);
    }
}

TEST(ProductInformationStream, CatFieldsSurviveTheCurrentVersion) {
    const auto cat = palvex::test::FilledCat();
    InformationReadBack back(WriteInformation(*cat, kCurrentVersion), kCurrentVersion);
    ASSERT_EQ(back.result, 1u);
    ExpectSameCat(As<RkProductInformationCatvek>(back.information), *cat);
    EXPECT_TRUE(back.information->IsCompatibleWith(cat.get(), nullptr));
}

TEST(ProductInformationStream, GenericAndUnknownTypesComeBackAsGeneric) {
    RkProductInformationGeneric generic;
    generic.SetTolerancingStandard(RkString(u"ANSI"));
    InformationReadBack back(WriteInformation(generic, kCurrentVersion), kCurrentVersion);
    ASSERT_EQ(back.result, 1u);
    EXPECT_TRUE(back.information->IsGeneric());
    EXPECT_EQ(back.information->TolerancingStandard(), RkString(u"ANSI"));

    generic.SetModellerType(4);
    InformationReadBack unknown(WriteInformation(generic, kCurrentVersion), kCurrentVersion);
    ASSERT_EQ(unknown.result, 1u);
    EXPECT_TRUE(unknown.information->IsGeneric());
}

TEST(ProductInformationStream, StreamsBelowTheClassVersionFailCleanly) {
    const auto cat = palvex::test::FilledCat();
    InformationReadBack back(WriteInformation(*cat, kCurrentVersion), 4100);
    EXPECT_EQ(back.result, 0u);
    EXPECT_EQ(back.InputStatus(), 1u);
    EXPECT_EQ(back.information.Get(), nullptr);
}

// Bits written straight into a stream of the current version.
std::vector<std::uint8_t> RawBits(const std::function<void(RkSerialization&)>& write) {
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out(&sink, 0, 0);
    RkSerializationWriteContext context(kCurrentVersion);
    RkSerialization stream;
    stream.SetOutput(&out);
    stream.SetWriteContext(&context);
    write(stream);
    stream.EndSection();
    stream.SetOutput(nullptr);
    return std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size);
}

TEST(ProductInformationStream, AHugeNameCountIsRefusedBeforeAnyAllocation) {
    // Generic flag, Cat type, word 2, then 2^30 names in a few bytes; the
    // third version keeps the names in the base content.
    const std::vector<std::uint8_t> bits = RawBits([](RkSerialization& out) {
        out.WriteBool(0);
        out.WriteInteger(2);
        out.WriteInteger(0);
        out.WriteUnsignedInteger(1u << 30);
        out.WriteString(RkString(u"only one"));
    });
    InformationReadBack back(bits, 7000);
    EXPECT_EQ(back.result, 0u);
    EXPECT_EQ(back.InputStatus(), 1u);
    EXPECT_EQ(back.information.Get(), nullptr);
}

// A failed read leaves the status the input recorded: its own end status
// when a value ran past the data, else 1 (a count past the data, a version
// without the class).
bool IsReadFailureStatus(std::uint32_t status) { return status == kRkgInputDamaged || status == kRkgInputEnd; }

// Every class, written at the current version and cut short anywhere: a
// clean failure.
using Make = std::function<std::unique_ptr<RkProductInformation>()>;

struct CutRow {
    std::string name;
    Make make;
};

class CutStreams : public ::testing::TestWithParam<CutRow> {};

TEST_P(CutStreams, FailCleanlyWherever) {
    const std::unique_ptr<RkProductInformation> information = GetParam().make();
    const std::vector<std::uint8_t> full = WriteInformation(*information, kCurrentVersion);
    ASSERT_GT(full.size(), 2u);
    for (std::size_t length = 0; length + 1 < full.size(); ++length) {
        SCOPED_TRACE(length);
        InformationReadBack back(std::vector<std::uint8_t>(full.begin(), full.begin() + length), kCurrentVersion);
        EXPECT_EQ(back.result, 0u);
        EXPECT_TRUE(IsReadFailureStatus(back.InputStatus())) << back.InputStatus();
        EXPECT_EQ(back.information.Get(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryClass, CutStreams,
                         ::testing::Values(CutRow{"Cat", [] { return palvex::test::FilledCat(); }}),
                         [](const auto& info) { return info.param.name; });

TEST(ProductInformationStream, ACutStreamKeepsTheFieldsReadSoFar) {
    const auto cat = palvex::test::FilledCat();
    std::vector<std::uint8_t> bits = WriteInformation(*cat, kCurrentVersion);
    bits.resize(bits.size() - 3);
    RkDeserializationContext context(kCurrentVersion);
    RkDeserialization stream(bits.data(), static_cast<std::uint32_t>(bits.size()), 1);
    stream.SetReadContext(&context);
    std::uint8_t generic = 1;
    std::int32_t type = 0;
    ASSERT_EQ(stream.ReadBool(generic), 1u);
    ASSERT_EQ(stream.ReadInteger(type), 1u);
    RkProductInformationCatvek read;
    ProductStatusRecord status;
    EXPECT_EQ(read.Deserialize(stream, status), 0u);
    EXPECT_TRUE(IsReadFailureStatus(stream.GetStatus()));
    EXPECT_EQ(read.FirstNumber, cat->FirstNumber);
    EXPECT_EQ(read.SourceStrings[5], cat->SourceStrings[5]);
}

}  // namespace
