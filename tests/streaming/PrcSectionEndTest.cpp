// A section read to its last entity may hold only zero padding after it:
// set bits there are damage, whichever section holds them, and a model-file
// section changed in one value never reads as a file without roots. A tree
// section whose part definitions are not all named by its occurrences is
// damage too: the read would drop what nothing names.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/options/RkInfoLoadFile.h"
#include "support/FileBytes.h"
#include "support/PrcModelFileStreams.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::ModelFileRead;

class PrcSectionEndTest : public palvex::test::SessionTest {};

// One-structure files: the header is 107 bytes, the six offsets of the
// structure are words at 71, then the model-file offset and the file size.
constexpr std::size_t kOffsetsAt = 71;
constexpr std::size_t kModelFileAt = 95;
constexpr std::size_t kFileSizeAt = 99;

std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) | (std::uint32_t{bytes[at + 2]} << 16) |
           (std::uint32_t{bytes[at + 3]} << 24);
}

void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::vector<std::uint8_t> Inflate(const std::uint8_t* data, std::size_t size) {
    z_stream z{};
    EXPECT_EQ(inflateInit(&z), Z_OK);
    z.next_in = const_cast<std::uint8_t*>(data);
    z.avail_in = static_cast<uInt>(size);
    std::vector<std::uint8_t> out;
    std::uint8_t chunk[4096];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    }
    inflateEnd(&z);
    EXPECT_EQ(status, Z_STREAM_END);
    return out;
}

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& plain) {
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::vector<std::uint8_t> out(size);
    EXPECT_EQ(compress2(out.data(), &size, plain.data(), static_cast<uLong>(plain.size()), Z_DEFAULT_COMPRESSION),
              Z_OK);
    out.resize(size);
    return out;
}

// A one-structure file split into its raw header parts and its six zlib
// streams (globals, tree, tessellation, geometry, extra geometry, model file),
// inflated; put together again with the offsets its streams now need.
struct SplitFile {
    explicit SplitFile(const std::vector<std::uint8_t>& file) {
        std::uint32_t bounds[7];
        for (std::size_t i = 0; i < 6; ++i) {
            bounds[i] = Word(file, kOffsetsAt + 4 * i);
        }
        bounds[6] = Word(file, kModelFileAt);
        header.assign(file.begin(), file.begin() + bounds[1]);
        for (std::size_t i = 1; i < 7; ++i) {
            const std::size_t end = i < 6 ? bounds[i + 1] : Word(file, kFileSizeAt);
            streams.push_back(Inflate(file.data() + bounds[i], end - bounds[i]));
        }
    }

    std::vector<std::uint8_t> Join() const {
        std::vector<std::uint8_t> out = header;
        std::uint32_t at = Word(header, kOffsetsAt + 4);
        for (std::size_t i = 0; i < streams.size(); ++i) {
            PutWord(out, i < 5 ? kOffsetsAt + 4 * (i + 1) : kModelFileAt, at);
            const std::vector<std::uint8_t> packed = Deflate(streams[i]);
            out.insert(out.end(), packed.begin(), packed.end());
            at += static_cast<std::uint32_t>(packed.size());
        }
        PutWord(out, kFileSizeAt, static_cast<std::uint32_t>(out.size()));
        return out;
    }

    std::vector<std::uint8_t> header;
    std::vector<std::vector<std::uint8_t>> streams;
};

enum Stream : std::size_t { kGlobals, kTree, kTessellation, kGeometry, kExtraGeometry, kModelFile };

struct Outcome {
    std::uint32_t result = 0;
    std::uint32_t status = 0;
    std::uint32_t roots = 0;
    // Representation items of the first root's part definition; -1 without one.
    std::int64_t items = -1;
    RkReadFailure failure;
};

Outcome Read(const std::vector<std::uint8_t>& bytes) {
    RkInfoLoadFile record;
    ModelFileRead read(bytes, &record);
    Outcome out;
    out.result = read.Read();
    out.status = read.stream.GetStatus();
    out.roots = read.model->ProductOccurences().size;
    if (out.roots != 0) {
        if (RkProductOccurence* root = read.model->ProductOccurences().data[0].GetPointer()) {
            if (const RkPartDefinition* part = root->GetEffectivePartDefinition().GetPointer()) {
                out.items = part->RepresentationItems().size;
            }
        }
    }
    out.failure.What = record.Failure.What;
    out.failure.Section = record.Failure.Section;
    out.failure.BitOffset = record.Failure.BitOffset;
    out.failure.Reason = record.Failure.Reason;
    read.model->ClearProductOccurences();
    return out;
}

std::string Narrow(const RkString& text) {
    std::string out;
    for (const RkWChar* c = text.GetText(); c != nullptr && *c != 0; ++c) {
        out.push_back(static_cast<char>(*c));
    }
    return out;
}

TEST_F(PrcSectionEndTest, TheFixturesStillReadOnceTheirStreamsAreRepacked) {
    // Repacking changes nothing the reader sees: the table below differs from
    // these files in its planted bits only.
    for (const char* name : {"brep_analytic.prc", "nurbs_wire_points.prc"}) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> file = palvex::test::PrcFixtureBytes(name);
        const Outcome original = Read(file);
        EXPECT_EQ(original.result, 1u);
        EXPECT_EQ(original.status, 0u);
        EXPECT_EQ(original.roots, 1u);
        const Outcome repacked = Read(SplitFile(file).Join());
        EXPECT_EQ(repacked.result, 1u);
        EXPECT_EQ(repacked.status, 0u);
        EXPECT_EQ(repacked.roots, 1u);
    }
}

TEST_F(PrcSectionEndTest, EveryFixtureReadsWholeOrStopsAtAnEntityNotReadYet) {
    for (const char* name : {"tess_tetra.prc", "brep_analytic.prc", "brep_compressed.prc", "assembly_two_parts.prc",
                             "nurbs_wire_points.prc"}) {
        SCOPED_TRACE(name);
        const Outcome read = Read(palvex::test::PrcFixtureBytes(name));
        if (read.result != 1) {
            EXPECT_EQ(read.failure.What, RkReadFailure::kNotReadYet) << Narrow(read.failure.Reason);
        }
        EXPECT_EQ(read.status == 0, read.result == 1);
    }
    // The copy cut short is damage, not an entity not read yet.
    const Outcome cut = Read(palvex::test::PrcFixtureBytes("brep_analytic_cut.prc"));
    EXPECT_EQ(cut.result, 0u);
    EXPECT_NE(cut.status, 0u);
    EXPECT_EQ(cut.failure.What, RkReadFailure::kDamaged) << Narrow(cut.failure.Reason);
}

TEST_F(PrcSectionEndTest, SetBitsAfterTheLastFieldOfAnySectionAreDamageThere) {
    const struct {
        const char* what;
        Stream stream;
        RkReadSection section;
        // Appended to the inflated bytes, or, when `last` is set, or-ed into
        // the last byte (its padding bits: the fixture's content ends before).
        std::vector<std::uint8_t> appended;
        std::uint8_t last;
    } rows[] = {
        {"a byte of garbage after the globals", kGlobals, RkReadSection::kGlobals, {0xA5}, 0},
        // The globals end on a byte boundary: their last byte is padding.
        {"the globals' padding byte set", kGlobals, RkReadSection::kGlobals, {}, 0x80},
        {"the padding byte's lowest bit", kGlobals, RkReadSection::kGlobals, {}, 0x01},
        {"garbage after the tree", kTree, RkReadSection::kTree, {0x00, 0x00, 0x10}, 0},
        {"garbage after the tessellation", kTessellation, RkReadSection::kTessellation, {0xFF}, 0},
        // 23 bits of content in 3 bytes: the last bit is padding.
        {"the tessellation's padding bit set", kTessellation, RkReadSection::kTessellation, {}, 0x01},
        {"garbage after the geometry", kGeometry, RkReadSection::kGeometry, {0x01}, 0},
        {"garbage after the extra geometry", kExtraGeometry, RkReadSection::kExtraGeometry, {0x7F, 0x00}, 0},
        {"garbage after the model file", kModelFile, RkReadSection::kModelFile, {0x00, 0x00, 0x00, 0x02}, 0},
    };
    const SplitFile fixture(palvex::test::PrcFixtureBytes("brep_analytic.prc"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        SplitFile damaged = fixture;
        std::vector<std::uint8_t>& bytes = damaged.streams[row.stream];
        const std::uint64_t contentBits = bytes.size() * 8;
        bytes.insert(bytes.end(), row.appended.begin(), row.appended.end());
        bytes.back() |= row.last;
        const Outcome read = Read(damaged.Join());
        EXPECT_EQ(read.result, 0u);
        EXPECT_EQ(read.status, 1u);
        EXPECT_EQ(read.failure.What, RkReadFailure::kDamaged);
        EXPECT_EQ(read.failure.Section, row.section);
        EXPECT_EQ(Narrow(read.failure.Reason).rfind("section not consumed", 0), 0u) << Narrow(read.failure.Reason);
        // Where the content ended, inside the original bytes.
        EXPECT_LE(read.failure.BitOffset, contentBits);
        EXPECT_GE(read.failure.BitOffset, contentBits - 8);
    }
    // Zero bytes after the last field are padding, however many.
    for (const Stream stream : {kGlobals, kTree, kGeometry, kModelFile}) {
        SCOPED_TRACE(stream);
        SplitFile padded = fixture;
        padded.streams[stream].insert(padded.streams[stream].end(), 11, 0);
        const Outcome read = Read(padded.Join());
        EXPECT_EQ(read.result, 1u);
        EXPECT_EQ(read.status, 0u);
        EXPECT_EQ(read.roots, 1u);
    }
}

TEST_F(PrcSectionEndTest, NoSingleBitChangedInTheModelFileReadsAsAFileWithoutRoots) {
    // Every bit of the model-file section flipped in turn: a change the format
    // cannot see (a letter of the name, the unit) reads with the root, every
    // other one fails with a status. None answers success without the root.
    const SplitFile fixture(palvex::test::PrcFixtureBytes("brep_analytic.prc"));
    const std::size_t bits = fixture.streams[kModelFile].size() * 8;
    ASSERT_GT(bits, 600u);
    std::uint32_t failed = 0;
    for (std::size_t bit = 0; bit < bits; ++bit) {
        SplitFile planted = fixture;
        planted.streams[kModelFile][bit / 8] ^= static_cast<std::uint8_t>(0x80u >> (bit % 8));
        const Outcome read = Read(planted.Join());
        EXPECT_EQ(read.result == 1, read.status == 0) << bit;
        if (read.result == 1) {
            EXPECT_EQ(read.roots, 1u) << "bit " << bit;
        } else {
            ++failed;
        }
    }
    // A letter of the 43-letter attribute title or of the 8-letter name may
    // change and still read; most of the other bits are structure, and their
    // changes are seen.
    constexpr std::size_t kTextBits = (43 + 8) * 8;
    EXPECT_GT(failed, (bits - kTextBits) * 3 / 4);
}

// The bits of `bytes` with [from, to) replaced by `bits` (characters 0 and
// 1), zero padded to whole bytes.
std::vector<std::uint8_t> Splice(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to,
                                 const std::string& bits) {
    std::string all;
    for (const std::uint8_t byte : bytes) {
        for (int i = 7; i >= 0; --i) {
            all.push_back(((byte >> i) & 1) != 0 ? '1' : '0');
        }
    }
    all = all.substr(0, from) + bits + all.substr(to);
    std::vector<std::uint8_t> out((all.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] == '1') {
            out[i / 8] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
        }
    }
    return out;
}

std::string BitsOf(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        out.push_back(((bytes[i / 8] >> (7 - i % 8)) & 1) != 0 ? '1' : '0');
    }
    return out;
}

// Where the fields of nurbs_wire_points.prc's tree section lie (decoded bit by
// bit, tests/fixtures/prc/README.md): the part-definition count, the one part
// definition (its three items), the occurrence count, then the occurrence
// `mixed`, whose part position + 1 follows its identifiers and graphics.
constexpr std::size_t kPartCountAt = 21;
constexpr std::size_t kPartAt = 31;
constexpr std::size_t kOccurrenceCountAt = 426;
constexpr std::size_t kPartPositionAt = 548;
constexpr std::size_t kPartPositionEnd = 558;
constexpr char kOne[] = "1000000010";
constexpr char kTwo[] = "1000000100";

TEST_F(PrcSectionEndTest, APartDefinitionNoOccurrenceNamesIsDamageInTheTree) {
    const SplitFile fixture(palvex::test::PrcFixtureBytes("nurbs_wire_points.prc"));
    const std::vector<std::uint8_t>& tree = fixture.streams[kTree];
    ASSERT_EQ(BitsOf(tree, kPartCountAt, kPartAt), kOne);
    ASSERT_EQ(BitsOf(tree, kOccurrenceCountAt, kOccurrenceCountAt + 10), kOne);
    ASSERT_EQ(BitsOf(tree, kPartPositionAt, kPartPositionEnd), kOne);
    const std::string part = BitsOf(tree, kPartAt, kOccurrenceCountAt);
    const Outcome whole = Read(fixture.Join());
    ASSERT_EQ(whole.result, 1u);
    ASSERT_EQ(whole.items, 3);

    // Each a well-formed tree that reads to its end.
    const struct {
        const char* what;
        std::vector<std::uint8_t> tree;
    } rows[] = {
        {"the occurrence names no part", Splice(tree, kPartPositionAt, kPartPositionEnd, "0")},
        // One bit away from the fixture: a group of zeros is a long-hand 0.
        {"the part position + 1 stored as a zero group", Splice(tree, kPartPositionAt, kPartPositionEnd, "1000000000")},
        {"a second part definition that no occurrence names",
         Splice(Splice(tree, kOccurrenceCountAt, kOccurrenceCountAt, part), kPartCountAt, kPartAt, kTwo)},
        {"the occurrence names the second of two parts, the first is named by none",
         Splice(Splice(Splice(tree, kPartPositionAt, kPartPositionEnd, kTwo), kOccurrenceCountAt, kOccurrenceCountAt,
                       part),
                kPartCountAt, kPartAt, kTwo)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        SplitFile damaged = fixture;
        damaged.streams[kTree] = row.tree;
        const Outcome read = Read(damaged.Join());
        EXPECT_EQ(read.result, 0u);
        EXPECT_EQ(read.status, 1u);
        EXPECT_EQ(read.failure.What, RkReadFailure::kDamaged);
        EXPECT_EQ(read.failure.Section, RkReadSection::kTree);
        EXPECT_NE(Narrow(read.failure.Reason).find("part definition"), std::string::npos)
            << Narrow(read.failure.Reason);
    }
}

TEST_F(PrcSectionEndTest, NoSingleBitChangedInTheTreeReadsAsARootThatLostItsItems) {
    // Every bit of the tree section flipped in turn: a read that answers
    // success keeps the root and its part's three items; every other change
    // fails with a status.
    const SplitFile fixture(palvex::test::PrcFixtureBytes("nurbs_wire_points.prc"));
    const std::size_t bits = fixture.streams[kTree].size() * 8;
    ASSERT_GT(bits, 600u);
    std::uint32_t failed = 0;
    for (std::size_t bit = 0; bit < bits; ++bit) {
        SplitFile planted = fixture;
        planted.streams[kTree][bit / 8] ^= static_cast<std::uint8_t>(0x80u >> (bit % 8));
        const Outcome read = Read(planted.Join());
        EXPECT_EQ(read.result == 1, read.status == 0) << bit;
        if (read.result == 1) {
            EXPECT_EQ(read.roots, 1u) << "bit " << bit;
            EXPECT_EQ(read.items, 3) << "bit " << bit;
        } else {
            ++failed;
        }
    }
    EXPECT_GT(failed, bits / 2);
}

}  // namespace
