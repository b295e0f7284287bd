// Old-form topology blocks held in a context's swap file.

#include <gtest/gtest.h>

#include <vector>

#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "support/SerializedBits.h"
#include "support/SwapFixtures.h"
#include "support/SwapSession.h"
#include "serialization/topology/RkLegacyTopologyBlocks.h"
#include "topology/swap/RkSwapState.h"
#include "topology/RkWireBody.h"

using namespace palvex::test;

namespace {

// The word of bits k to k + 31 of a block: a pattern that tells its place.
std::uint32_t Word(std::uint32_t k) { return 0x9E3779B9u * (k + 1); }

// The n bits of a block, by words, the last one short (or empty).
void WriteBlockBits(RkgSerialization& out, std::uint32_t n) {
    // The bound is inclusive so that a whole number of words still ends with a write of zero bits:
    // 64 gives 32, 32 and 0, while 70 gives 32, 32 and 6. The first write shorter than 32 ends the
    // loop.
    for (std::uint32_t k = 0; k <= n; k += 32) {
        const std::uint32_t bits = n - k < 32 ? n - k : 32;
        // A full word is written unmasked, because shifting a 32-bit one by 32 is undefined; a
        // tail of 6 bits keeps the low six through the mask 63.
        out.WriteBits(bits == 32 ? Word(k) : Word(k) & ((1u << bits) - 1), bits, 2);
        if (bits < 32) {
            break;
        }
    }
}

// A plain-bit stream holding N, the N bits, and a marker after them.
std::vector<std::uint8_t> OldFormBlock(std::uint32_t n) {
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out(&sink, 0, 0);
    RkgSerialization stream;
    stream.SetOutput(&out);
    stream.WriteUnsignedInteger(n);
    WriteBlockBits(stream, n);
    // The marker lets a test prove that a reader consumed exactly the count and its n bits: one
    // bit too many or too few and 77 would not come back.
    stream.WriteUnsignedInteger(77);
    stream.EndSection();
    stream.SetOutput(nullptr);
    // The bytes are copied out because the array behind the sink ends with this function.
    return std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size);
}

// Keeps the bytes, the read context and the stream over them together. The stream is given the
// addresses of the other two, so the members must stay in this order: bytes is filled before the
// stream asks for its data, and the stream is destroyed first.
struct OldFormReader {
    OldFormReader(std::vector<std::uint8_t> data, std::uint32_t version)
        : bytes(std::move(data)), context(version), stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1) {
        stream.SetReadContext(&context);
    }
    std::vector<std::uint8_t> bytes;
    RkDeserializationContext context;
    RkDeserialization stream;
};

class LegacyTopologyBlocksTest : public SwapSession {
protected:
    void SetUp() override {
        SwapSession::SetUp();
        // Set after the base set-up, so that nothing done there can replace the threshold of 0.
        SetSwapThreshold(0);
    }
};

}  // namespace

TEST_F(LegacyTopologyBlocksTest, BlocksGoToTheSwapFileAndBackIntoAStreamBitForBit) {
    // 64 is a whole number of words and 70 leaves a tail of six bits, so both ends of
    // WriteBlockBits are met.
    for (std::uint32_t n : {64u, 70u}) {
        SCOPED_TRACE(n);
        SolidFixture cube = UnitCube();
        // Version 6000 makes the stream an old-form one; the next test hands over the same kind of
        // block at 6300 and is refused.
        OldFormReader reader(OldFormBlock(n), 6000);
        ASSERT_EQ(StoreStreamBlockInSwapFile(*cube.context, reader.stream), 1);
        // Of the two low flag bits, bit 0 says in memory and bit 1 says modified, so 0 means the
        // block now stands in for the content.
        EXPECT_EQ(GetEntitySwapFlags(*cube.context) & 3, 0) << "out, not modified";
        const std::string file = palvex::detail::NarrowPath(cube.context->SwapState().FileName().GetText());
        EXPECT_TRUE(Exists(file));
        std::uint32_t marker = 0;
        EXPECT_EQ(reader.stream.ReadUnsignedInteger(marker), 1u);
        EXPECT_EQ(marker, 77u) << "the stream goes on after the block";

        RkSerializationWriteContext writeContext(6000);
        // Starts at a value that is neither the success 1 nor the failure -1, so a callback that
        // never ran would show.
        std::int32_t copied = -2;
        const auto bits = SerializedBits(writeContext, [&](RkSerialization& s) {
            copied = CopySwapFileToStream(*cube.context, s);
        });
        EXPECT_EQ(copied, 1);
        RkSerializationWriteContext expectedContext(6000);
        // The expected stream holds the pattern alone, so the copy must leave out the count that
        // stood in front of the block.
        EXPECT_EQ(bits, SerializedBits(expectedContext, [&](RkSerialization& s) { WriteBlockBits(s, n); }));
    }
}

TEST_F(LegacyTopologyBlocksTest, StoringFailsOnCurrentFormStreamsAndCopyingWithoutFile) {
    SolidFixture cube = UnitCube();
    // The block itself is well formed; the version alone causes the refusal, which also sets the
    // input's status to 1 and leaves the context in memory.
    OldFormReader reader(OldFormBlock(64), 6300);
    EXPECT_EQ(StoreStreamBlockInSwapFile(*cube.context, reader.stream), 0);
    EXPECT_EQ(reader.stream.GetInput()->GetStatus(), 1u);
    EXPECT_TRUE(IsEntityInMemory(*cube.context));
    EXPECT_EQ(EntryCount(CacheFolder()), 0u);

    // A damaged block: the count says more bits than the stream holds.
    std::vector<std::uint8_t> cut = OldFormBlock(640);
    // The count is written first, so a quarter of the bytes still announces 640 bits but holds far
    // fewer of them. The failure therefore comes while the bits are being read, after storing has
    // begun.
    cut.resize(cut.size() / 4);
    OldFormReader damaged(cut, 6000);
    EXPECT_EQ(StoreStreamBlockInSwapFile(*cube.context, damaged.stream), 0);
    EXPECT_NE(damaged.stream.GetInput()->GetStatus(), 0u);
    EXPECT_TRUE(IsEntityInMemory(*cube.context));
    EXPECT_EQ(EntryCount(CacheFolder()), 0u) << "the file made for it is gone";

    RkSerializationWriteContext writeContext(6000);
    std::int32_t copied = 0;
    ::testing::internal::CaptureStderr();
    // The context never went out, so it has no file to copy. Standard error is captured around the
    // call and dropped, to keep anything it prints out of the test log.
    SerializedBits(writeContext, [&](RkSerialization& s) { copied = CopySwapFileToStream(*cube.context, s); });
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(copied, -1);
}

TEST_F(LegacyTopologyBlocksTest, DecodingAContextInMemoryDoesNothing) {
    SolidFixture cube = UnitCube();
    // A context that is in memory counts as success with nothing done: the result is 0 and no swap
    // file name is made.
    EXPECT_EQ(SwapInLegacyEntity(*cube.context, 6000), 0);
    EXPECT_TRUE(cube.context->SwapState().FileName().IsEmpty());
    // Bits that are no context record: the head does not read and the
    // context stays out.
    OldFormReader reader(OldFormBlock(64), 6000);
    ASSERT_EQ(StoreStreamBlockInSwapFile(*cube.context, reader.stream), 1);
    // The stored pattern is a valid block but not a valid record, so storing succeeds and only the
    // decoding reports -1.
    EXPECT_EQ(SwapInLegacyEntity(*cube.context, 6000), -1);
    EXPECT_FALSE(IsEntityInMemory(*cube.context));
}

TEST_F(LegacyTopologyBlocksTest, ReadBodiesMoveOnlyIntoBodiesOfTheirKind) {
    // The strips have three and five faces, so the face count at the end tells which body's
    // content the target holds.
    SolidFixture target = FaceStrip(3);
    SolidFixture read = FaceStrip(5);
    RkWireBody* made = nullptr;
    ASSERT_EQ(RkWireBody::Create(nullptr, 0, made), 0);
    const RkgCountedPtr<RkBody> wire(made);
    // Marks the context as out and modified, which makes the flags 2. A refused move must leave
    // that value as it is, and a completed one must change both bits.
    SetEntityInMemoryFlag(*target.context, false);
    SetEntityModified(*target.context, true);
    // Read through a const reference, as that accessor does not bring swapped-out content back and
    // so leaves the state under test alone.
    const RkConnex* const before = static_cast<const RkBrepData&>(*target.data).Connexes().data[0].GetPointer();

    RkgArray<RkgCountedPtr<RkBody>> wrongKind;
    wrongKind.Append(wire);
    EXPECT_EQ(palvex::detail::MoveLegacyBodies(*target.context, wrongKind), -1);
    RkgArray<RkgCountedPtr<RkBody>> wrongCount;
    // The list is empty while the context has one body; the counts must agree before anything is
    // moved.
    EXPECT_EQ(palvex::detail::MoveLegacyBodies(*target.context, wrongCount), -1);
    EXPECT_EQ(GetEntitySwapFlags(*target.context), 2) << "left out, nothing moved";
    EXPECT_EQ(static_cast<const RkBrepData&>(*target.data).Connexes().data[0].GetPointer(), before);

    RkgArray<RkgCountedPtr<RkBody>> matching;
    matching.Append(RkgCountedPtr<RkBody>(read.data.GetPointer()));
    EXPECT_EQ(palvex::detail::MoveLegacyBodies(*target.context, matching), 0);
    EXPECT_EQ(GetEntitySwapFlags(*target.context), 1) << "in, bit 1 clear";
    // The five faces of the read strip have replaced the target's own three.
    EXPECT_EQ(target.data->FaceCount(), 5u);
}

TEST_F(LegacyTopologyBlocksTest, ANativeBlockDecodesIntoTheContextsBodies) {
    // The block as a stream below 6300 carries it: the context's record, the
    // body count and the body written in full.
    SolidFixture source = FaceStrip(4);
    // The inner record and the outer stream each get a write context of their own, so nothing
    // noted while writing the content carries over to the stream around it.
    RkSerializationWriteContext blockContext(6000);
    source.data->PrepareSerialize(blockContext);
    const std::vector<std::uint8_t> content = SerializedBits(blockContext, [&](RkSerialization& s) {
        source.context->Serialize(s);
        s.WriteUnsignedInteger(1);
        s.WriteBoolean(1);
        s.WriteUnsignedInteger(0xFFFFFFFF);
        s.WriteUnsignedInteger(0xFFFFFFFF);
        source.data->Serialize(s);
    });
    RkSerializationWriteContext streamContext(6000);
    const std::vector<std::uint8_t> block = SerializedBits(streamContext, [&](RkSerialization& s) {
        // The count is in bits, and it covers the whole bytes of the content: 100 bytes would be
        // announced as 800 bits.
        s.WriteUnsignedInteger(static_cast<std::uint32_t>(content.size() * 8));
        for (const std::uint8_t byte : content) {
            s.WriteBits(byte, 8, 2);
        }
    });

    // Two faces against the source's four, so the final count can only come from the decoded
    // block.
    SolidFixture target = FaceStrip(2);
    OldFormReader reader(block, 6000);
    ASSERT_EQ(StoreStreamBlockInSwapFile(*target.context, reader.stream), 1);
    // Checked before decoding, because SwapInLegacyEntity also returns 0 for a context that is
    // already in memory, and the test would then prove nothing.
    ASSERT_FALSE(IsEntityInMemory(*target.context));
    EXPECT_EQ(SwapInLegacyEntity(*target.context, 6000), 0);
    EXPECT_TRUE(IsEntityInMemory(*target.context));
    EXPECT_EQ(target.data->FaceCount(), 4u);
}
