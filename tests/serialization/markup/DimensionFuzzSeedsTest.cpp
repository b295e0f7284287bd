// The fuzz seeds of dimension parts and dimension markups: a dimension-part
// section for the globals-tables target at each of its versions, and
// dimension markups with their parts inline for the own-format markups
// target at the dimension record's gates. Each seed reads whole the way its
// target reads it, and the committed file is what the writers write now;
// with PALVEX_WRITE_FUZZ_SEEDS set to a folder the seeds are written there.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/DimensionPartTables.h"
#include "streaming/MarkupGlobalsTables.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/SerializedBits.h"

namespace {

// One fuzz input on its way from Seeds to the test body: target and file become the folder and
// file name under the corpus, and input holds the selector bytes followed by the serialized bits.
// ExpectReadWhole picks its way of reading by comparing target, so a new target name needs a
// branch there.
struct Seed {
    std::string target;
    std::string file;
    std::vector<std::uint8_t> input;
};

void FillParts(DimensionPartTables& parts) {
    RkgCountedPtr<RkDimValueFormat> format(new RkDimValueFormat);
    SetNamedDimValueFormat(*format, RkString(u"NUM.ADMS"));
    parts.ValueFormatTable.FindOrAdd(format);
    RkgCountedPtr<RkSimpleToleranceFormat> simple(new RkSimpleToleranceFormat);
    SetNamedToleranceFormat(*simple, RkString(u"TOL_NUM2"));
    RkgCountedPtr<RkCombinateToleranceFormat> combined(new RkCombinateToleranceFormat);
    combined->name = RkString(u"C");
    // Both components are the same simple format, which is also filed by itself below, so the
    // table holds two entries; ExpectReadWhole checks that count after the read.
    combined->firstComponent = simple.GetPointer();
    combined->secondComponent = simple.GetPointer();
    parts.ToleranceFormatTable.FindOrAdd(RkgCountedPtr<RkToleranceFormat>(combined.GetPointer()));
    parts.ToleranceFormatTable.FindOrAdd(RkgCountedPtr<RkToleranceFormat>(simple.GetPointer()));
    const RkgCountedPtr<RkDimLineSymbol> symbol(new RkDimLineSymbol(3, 0, 1.0f, 2.5f, 45.0f));
    parts.LineSymbolTable.FindOrAdd(symbol);
    const RkgCountedPtr<RkDimLine> line(new RkDimLine);
    line->firstSymbol = symbol;
    // Unlike the first symbol, this one is not filed in LineSymbolTable, so the line refers to one
    // symbol the table lists and to one that it was not given here.
    line->secondSymbol = new RkDimLineSymbol(4, 3, 1.0f, 2.0f, 30.0f);
    line->SetSecondDirection(2, 30.0, 5.0);
    line->SetForeshortening(new RkDimLineForeshortening);
    parts.DimLineTable.FindOrAdd(line);
    const RkgCountedPtr<RkDimExtentionLine> extension(new RkDimExtentionLine);
    extension->funnel = new RkDimFunnel(3, true, 60.0, 12.0, 6.0);
    parts.ExtentionLineTable.FindOrAdd(extension);
}

RkgCountedPtr<RkMarkupDimension> FullDimension() {
    RkgCountedPtr<RkMarkupDimension> markup(new RkMarkupDimension);
    markup->textProperties = new RkMarkupTextProperties;
    markup->extentionLine = new RkDimExtentionLine;
    markup->extentionLine->funnel = new RkDimFunnel;
    markup->dimensionLine = new RkDimLine;
    markup->dimensionLine->thirdSymbol = new RkDimLineSymbol(2, 0, 1.0f, 2.0f, 30.0f);
    markup->dimensionLine->SetSecondDirection(1, 45.0, 2.0);
    markup->value = new RkDimValue;
    markup->value->valueFormat = new RkDimValueFormat;
    SetNamedDimValueFormat(*markup->value->valueFormat, RkString(u"NUM.DIMM"));
    // The raw pointer stays usable because the value's counted member takes hold of the format on
    // the next line, before the name is set through it.
    auto* const tolerance = new RkSimpleToleranceFormat;
    markup->value->toleranceFormat = tolerance;
    SetNamedToleranceFormat(*tolerance, RkString(u"TOL_NUM2"));
    markup->value->SetTolerancePrecision(0.01);
    markup->secondValue = new RkDimValue;
    markup->firstText = RkString(u"R");
    markup->SetPlacement(4, 1.5, -2.0);
    markup->SetFlagBits5To6(2);
    markup->secondSymbol = 3;
    return markup;
}

// The index into this array is stored in the first byte of a seed, so reordering or inserting
// entries changes what committed seeds mean. The index has four bits, which leaves room for 16
// versions.
constexpr std::uint32_t kGlobalsVersions[] = {3279, 5000, 5272, 6000, 6299};
// 4070 lies just below 4071, the first version at which ExpectReadWhole wants a markup back. Only
// 8227 reaches 6300 and so takes the newer globals layout.
constexpr std::uint32_t kMarkupVersions[] = {4070, 4071, 4324, 5349, 6185, 8227};

std::vector<Seed> Seeds() {
    std::vector<Seed> out;
    DimensionPartTables parts;
    FillParts(parts);
    for (std::uint8_t i = 0; i < std::size(kGlobalsVersions); ++i) {
        RkSerializationWriteContext context(kGlobalsVersions[i]);
        const auto bits = palvex::test::SerializedBits(context, [&](RkSerialization& s) { parts.Write(s); });
        // The high four bits carry the version index and the low four are 3: index 2, version
        // 5272, gives 0x23.
        std::vector<std::uint8_t> input = {static_cast<std::uint8_t>(i << 4 | 3)};
        input.insert(input.end(), bits.begin(), bits.end());
        out.push_back({"prc_globals_tables", "dimension_parts_" + std::to_string(kGlobalsVersions[i]), input});
    }
    const auto markup = FullDimension();
    for (const std::uint32_t v : kMarkupVersions) {
        RkSerializationWriteContext context(v);
        // ExpectReadWhole sets the same second version on its read context; the two have to agree.
        context.FileInfo().SecondVersion = 8227;
        const auto bits = palvex::test::SerializedBits(context, [&](RkSerialization& s) {
            // The reader goes through the globals section before it comes to the markup, so empty
            // tables are written even though this markup refers to none of them.
            const MarkupGlobalsTables empty;
            if (v >= 6300) {
                empty.WriteV6300(s);
            } else {
                empty.WriteLegacy(s);
            }
            s.WriteCharacter(0);  // the markup factory
            markup->Serialize(s);
        });
        // The version in two bytes, then the second version 8227.
        std::vector<std::uint8_t> input = {static_cast<std::uint8_t>((v - 3000) >> 8),
                                           static_cast<std::uint8_t>((v - 3000) & 0xFF), 6};
        input.insert(input.end(), bits.begin(), bits.end());
        out.push_back({"native_markups", "dimension_" + std::to_string(v), input});
    }
    return out;
}

// What the target reads of the seed, read whole.
void ExpectReadWhole(const Seed& seed) {
    if (seed.target == "prc_globals_tables") {
        // Undoes the packing in Seeds: 0x23 >> 4 is 2, which selects 5272. The context is declared
        // before the stream that points to it, so it is destroyed after it.
        RkDeserializationContext context(kGlobalsVersions[seed.input[0] >> 4]);
        RkDeserialization stream(seed.input.data() + 1, static_cast<std::uint32_t>(seed.input.size() - 1), 1);
        stream.SetReadContext(&context);
        ASSERT_EQ(context.DimensionParts().Read(stream), 1u);
        EXPECT_EQ(context.DimensionParts().ToleranceFormatTable.Count(), 2u);
        EXPECT_EQ(context.DimensionParts().ExtentionLineTable.Count(), 1u);
        return;
    }
    // Joins the two bytes high byte first and adds back the 3000 that Seeds took off: 0x14 and
    // 0x6B make 5227, hence version 8227.
    const std::uint32_t version = 3000 + (std::uint32_t{seed.input[0]} << 8 | seed.input[1]);
    RkDeserializationContext context(version);
    context.FileInfo().SecondVersion = 8227;
    RkDeserialization stream(seed.input.data() + 3, static_cast<std::uint32_t>(seed.input.size() - 3), 1);
    stream.SetReadContext(&context);
    // The split at 6300 must match the one in Seeds, otherwise the factory character and the
    // markup would be read from the wrong position.
    ASSERT_EQ(version >= 6300 ? context.MarkupGlobals().ReadV6300(stream) : context.MarkupGlobals().ReadLegacy(stream),
              1u);
    // Starts at 1 so that the 0 checked below can only come from the stream.
    std::uint8_t choice = 1;
    ASSERT_EQ(stream.ReadCharacter(choice), 1u);
    EXPECT_EQ(choice, 0);
    RkgCountedPtr<RkMarkup> markup;
    ASSERT_EQ(CreateMarkupFromTypeId(stream, markup), 1u);
    EXPECT_EQ(stream.GetStatus(), 0u);
    // Below 4071 the call still returns 1 with status 0 but hands back no markup; 4070 is the one
    // seed that takes this branch.
    if (version < 4071) {
        EXPECT_EQ(markup.GetPointer(), nullptr);
    } else {
        ASSERT_NE(markup.GetPointer(), nullptr);
        EXPECT_EQ(markup->GetType(), kRkMarkupDimensionType);
    }
}

TEST(DimensionFuzzSeeds, ReadWholeAndAreWhatTheWritersWriteNow) {
    // When the variable is set, the seeds are written and the comparison is skipped; when it is
    // unset, nothing is written and the committed files are compared.
    const char* target = std::getenv("PALVEX_WRITE_FUZZ_SEEDS");
    const std::filesystem::path corpus = std::filesystem::path(PALVEX_TEST_FIXTURES) / ".." / ".." / "fuzz" / "corpus";
    for (const Seed& seed : Seeds()) {
        SCOPED_TRACE(seed.target + "/" + seed.file);
        // A fatal assertion in the helper leaves only the helper, so the loop still goes on to
        // write or compare this seed.
        ExpectReadWhole(seed);
        if (target != nullptr) {
            std::filesystem::create_directories(std::filesystem::path(target) / seed.target);
            // The temporary stream is closed at the end of the statement. Binary mode keeps bytes
            // equal to a line feed from being translated on platforms that do so.
            std::ofstream(std::filesystem::path(target) / seed.target / seed.file, std::ios::binary)
                .write(reinterpret_cast<const char*>(seed.input.data()),
                       static_cast<std::streamsize>(seed.input.size()));
            continue;
        }
        std::ifstream committed(corpus / seed.target / seed.file, std::ios::binary);
        // This assertion stands in the test body itself, so the first missing file ends the whole
        // test.
        ASSERT_TRUE(committed) << "write the seeds with PALVEX_WRITE_FUZZ_SEEDS=" << corpus;
        // Stream buffer iterators deliver every byte, whitespace included, which formatted
        // extraction would skip.
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(committed),
                                              std::istreambuf_iterator<char>()};
        EXPECT_EQ(bytes, seed.input) << "the committed seed is not what the writers write now";
    }
}

}  // namespace
