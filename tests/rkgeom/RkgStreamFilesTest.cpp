// Files written by an independent PRC writer: the header, the section framing,
// the entity codes; and the same files damaged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RkgBitStreamTestSupport.h"
#include "rkgeom/stream/RkgCompressor.h"
#include "rkgeom/stream/RkgDeserialization.h"

namespace {

// All numbers are byte positions in the fixture. offsets[0] is where the structure's own
// uncompressed header starts, and offsets[1] to offsets[5] are the starts of its five compressed
// sections. modelStart begins a sixth section, which runs up to size.
struct FileFacts {
    const char* name;
    std::uint32_t offsets[6];
    std::uint32_t modelStart;
    std::uint32_t size;
};

// The first offset is 107 in all rows because one structure gives the leading header a fixed
// length: 3 + 4 + 4 + 16 + 16 + 4 = 47 bytes, then 48 for the structure's entry and 12 for the
// three closing words.
const FileFacts kFiles[] = {
    {"tess_tetra.prc", {107, 154, 276, 337, 391, 402}, 413, 507},
    {"brep_analytic.prc", {107, 154, 360, 454, 465, 597}, 616, 710},
    {"brep_compressed.prc", {107, 154, 295, 365, 376, 499}, 515, 609},
    {"assembly_two_parts.prc", {107, 154, 301, 435, 535, 614}, 630, 724},
    {"nurbs_wire_points.prc", {107, 154, 325, 415, 426, 558}, 576, 670},
};

struct Structure {
    std::uint32_t uuid[4] = {};
    std::uint32_t reserved = 1;
    std::vector<std::uint32_t> offsets;
};

// Filled in file order, so after a failure the fields behind it keep their defaults. Flags
// expected to be 0 in a good file start at 1, so a 0 there must have come from the bytes.
struct ReadResult {
    std::uint32_t minimalVersion = 0, authoringVersion = 0;
    std::uint32_t fileUuid[4] = {}, applicationUuid[4] = {};
    std::vector<Structure> structures;
    std::uint32_t modelStart = 0, end = 0, uncompressedFiles = 1;
    bool headersSayPrc = true;
    // Per structure: the schema count then the five section codes; then the model file's two.
    std::vector<std::uint32_t> codes;
    std::uint32_t status = 0;
};

// Words ahead of the failing one are already stored when this returns false, so a caller must stop
// there and not use the array as a whole.
bool ReadWords(RkgDeserialization& d, std::uint32_t* words, int n) {
    for (int i = 0; i < n; ++i) {
        if (d.ReadUncompressedUnsignedInteger(words[i]) == 0) {
            return false;
        }
    }
    return true;
}

// Reads the header and every section the way a PRC reader walks a file; stops
// at the first failure.
ReadResult ReadFile(const std::vector<std::uint8_t>& bytes) {
    ReadResult r;
    RkgMemoryInputSource source(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    RkgInputBuffer input(&source, 0, 1);
    RkgDeserialization d(&input);
    // The status is taken at the moment of leaving, so a Fail() or a failed read just before the
    // return is part of the result.
    const auto done = [&]() {
        r.status = input.GetStatus();
        return r;
    };
    std::uint8_t prc[3] = {};
    std::uint32_t count = 0;
    if (!d.ReadBytes(3, prc) || !ReadWords(d, &r.minimalVersion, 1) || !ReadWords(d, &r.authoringVersion, 1) ||
        !ReadWords(d, r.fileUuid, 4) || !ReadWords(d, r.applicationUuid, 4) || !ReadWords(d, &count, 1)) {
        return done();
    }
    r.headersSayPrc = prc[0] == 'P' && prc[1] == 'R' && prc[2] == 'C';
    // A structure with six offsets takes 16 + 4 + 4 + 24 = 48 header bytes, so a 507-byte file can
    // name at most 10. A damaged count ends here instead of driving the loop below.
    if (count > bytes.size() / 48) {
        input.Fail(kRkgInputDamaged);
        return done();
    }
    for (std::uint32_t s = 0; s < count; ++s) {
        Structure st;
        std::uint32_t k = 0;
        if (!ReadWords(d, st.uuid, 4) || !ReadWords(d, &st.reserved, 1) || !ReadWords(d, &k, 1)) {
            return done();
        }
        // The limit stands before the resize, so a damaged count cannot ask for a huge vector. The
        // exact count of six is demanded later, where the offsets are used.
        if (k > 64) {
            input.Fail(kRkgInputDamaged);
            return done();
        }
        st.offsets.resize(k);
        if (k > 0 && !ReadWords(d, st.offsets.data(), static_cast<int>(k))) {
            return done();
        }
        r.structures.push_back(st);
    }
    if (!ReadWords(d, &r.modelStart, 1) || !ReadWords(d, &r.end, 1) || !ReadWords(d, &r.uncompressedFiles, 1)) {
        return done();
    }
    for (std::size_t s = 0; s < r.structures.size(); ++s) {
        const std::vector<std::uint32_t>& o = r.structures[s].offsets;
        // The code below indexes o[0] to o[5], so any other count has to end the walk first.
        if (o.size() != 6) {
            input.Fail(kRkgInputDamaged);
            return done();
        }
        // The header states starts and no lengths, so the last section ends where the next
        // structure starts or, after the last structure, where the model file starts. In
        // tess_tetra.prc that is 413 - 402 = 11 bytes.
        const std::uint32_t after = s + 1 < r.structures.size() ? r.structures[s + 1].offsets[0] : r.modelStart;
        if (input.Seek(o[0], 2) != o[0] || !d.ReadBytes(3, prc)) {
            input.Fail(kRkgInputDamaged);
            return done();
        }
        r.headersSayPrc = r.headersSayPrc && prc[0] == 'P' && prc[1] == 'R' && prc[2] == 'C';
        std::uint32_t sizes[5];
        for (int i = 0; i < 5; ++i) {
            // For tess_tetra.prc the five lengths come out as 276 - 154 = 122, then 61, 54, 11 and
            // 11.
            const std::uint32_t next = i < 4 ? o[i + 2] : after;
            sizes[i] = next - o[i + 1];
        }
        input.SetSections(o[1], sizes, 5);
        for (int i = 0; i < 5; ++i) {
            std::uint32_t code = 0;
            // The first section holds a schema count in front of its entity code, so it gives two
            // entries in codes and the other four give one each.
            if (i == 0) {
                if (!d.ReadUnsignedInteger(code)) {
                    return done();
                }
                r.codes.push_back(code);
            }
            if (!d.ReadUnsignedInteger(code)) {
                return done();
            }
            r.codes.push_back(code);
            // Inflate the rest, so that damage anywhere in the section shows.
            palvex::detail::BitsLeftInSection(input);
            d.EndSection();
            // The results of draining and ending the section are not looked at above; a fault
            // found there shows in the input's status, which must be tested before the next
            // section is read.
            if (input.GetStatus() != 0) {
                return done();
            }
        }
    }
    const std::uint32_t modelSize = r.end - r.modelStart;
    input.SetSections(r.modelStart, &modelSize, 1);
    for (int i = 0; i < 2; ++i) {
        std::uint32_t code = 0;
        if (!d.ReadUnsignedInteger(code)) {
            return done();
        }
        r.codes.push_back(code);
    }
    palvex::detail::BitsLeftInSection(input);
    d.EndSection();
    return done();
}

}  // namespace

TEST(RkgIndependentFiles, HeadersAndSectionsReadAsTheirWriterStates) {
    for (const FileFacts& f : kFiles) {
        const std::vector<std::uint8_t> bytes = LoadFixture(f.name);
        ASSERT_EQ(bytes.size(), f.size) << f.name;
        const ReadResult r = ReadFile(bytes);
        EXPECT_EQ(r.status, 0u) << f.name;
        EXPECT_TRUE(r.headersSayPrc) << f.name;
        EXPECT_EQ(r.minimalVersion, 8137u);
        EXPECT_EQ(r.authoringVersion, 8137u);
        EXPECT_EQ(r.fileUuid[0], 0x33595341u);
        EXPECT_EQ(r.fileUuid[2], 2u);
        // The OR of the four words is 0 exactly when all four are 0.
        EXPECT_EQ(r.applicationUuid[0] | r.applicationUuid[1] | r.applicationUuid[2] | r.applicationUuid[3], 0u);
        ASSERT_EQ(r.structures.size(), 1u) << f.name;
        EXPECT_EQ(r.structures[0].uuid[2], 1u);
        EXPECT_EQ(r.structures[0].reserved, 0u);
        ASSERT_EQ(r.structures[0].offsets.size(), 6u);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(r.structures[0].offsets[i], f.offsets[i]) << f.name << " offset " << i;
        }
        EXPECT_EQ(r.modelStart, f.modelStart);
        EXPECT_EQ(r.end, f.size);
        EXPECT_EQ(r.uncompressedFiles, 0u);
        const std::vector<std::uint32_t> codes = {0, 303, 304, 305, 306, 307, 0, 301};
        EXPECT_TRUE(r.codes == codes) << f.name;

        // Each section is exactly one zlib stream within its extent.
        std::vector<std::uint32_t> bounds(f.offsets + 1, f.offsets + 6);
        bounds.push_back(f.modelStart);
        bounds.push_back(f.size);
        for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
            RkgArray<std::uint8_t> inflated;
            EXPECT_TRUE(RkgDecompressor().Inflate(bytes.data() + bounds[i], bounds[i + 1] - bounds[i], inflated))
                << f.name << " section " << i;
        }
    }
}

TEST(RkgIndependentFiles, CutOrFlippedFilesEndInAnInputStatus) {
    for (const FileFacts& f : kFiles) {
        const std::vector<std::uint8_t> whole = LoadFixture(f.name);
        std::vector<std::uint32_t> lengths;
        for (std::uint32_t n = 0; n <= 128; ++n) {
            lengths.push_back(n);
        }
        // Lengths 0 to 128 cut at each byte of the 107-byte header and a little beyond; these 16
        // spread over the rest. For 507 bytes, k = 1 gives 128 + 378 / 16 = 151 and k = 16 gives
        // 506, a single byte short.
        for (std::uint32_t k = 1; k <= 16; ++k) {
            lengths.push_back(128 + k * (f.size - 129) / 16);
        }
        for (std::uint32_t n : lengths) {
            if (n >= f.size) {
                continue;
            }
            const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + n);
            const std::uint32_t status = ReadFile(cut).status;
            // Status 1 is malformed data, 4 the end of the data and 5 a broken zlib stream. A 0
            // would mean that the damage went unnoticed.
            EXPECT_TRUE(status == 1 || status == 4 || status == 5) << f.name << " cut at " << n << ": " << status;
        }
        std::vector<std::uint32_t> bounds(f.offsets + 1, f.offsets + 6);
        bounds.push_back(f.modelStart);
        bounds.push_back(f.size);
        for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
            std::vector<std::uint8_t> flipped = whole;
            // The XOR changes the byte whatever its value. For the first section of tess_tetra.prc
            // it hits byte (154 + 276) / 2 = 215, and the fresh copy keeps it to one damaged byte
            // per read.
            flipped[(bounds[i] + bounds[i + 1]) / 2] ^= 0x55;
            const std::uint32_t status = ReadFile(flipped).status;
            EXPECT_TRUE(status == 1 || status == 4 || status == 5) << f.name << " section " << i << ": " << status;
        }
    }
}
