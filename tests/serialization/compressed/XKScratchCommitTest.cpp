// The scratch-and-commit write of compressed entities: only bits that were
// written and decoded reach the target, bit for bit, with the name state
// carried across the scratch parts.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "serialization/compressed/XKStreams.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "base/attributes/RkPHasAttribute.h"
#include "serialization/compressed/streams/RkXKScratchCommit.h"

using palvex::detail::CommitThroughScratch;
using palvex::detail::XKScratchSteps;

namespace {

// A target serialization into plain bits at a version.
struct Target {
    // Output runs from stream through out and sink into bytes, while the version given here
    // reaches the stream through its write context. Both must be attached before the first write.
    explicit Target(std::uint32_t version) : context(version) {
        stream.SetOutput(&out);
        stream.SetWriteContext(&context);
    }
    // Detaches the output while out is still alive; the members are destroyed after this body, in
    // reverse order of declaration, stream first.
    ~Target() { stream.SetOutput(nullptr); }
    Target(const Target&) = delete;
    // stream points at this object's out and context, and out at its sink, so a memberwise copy
    // would still point into the source object.
    Target& operator=(const Target&) = delete;

    // Ends the section, so it comes after the last write to this target. The count is taken first
    // because ending the section pads the output to whole bytes: after 3 written bits, bytes holds
    // 8 and the result is cut back to 3 characters.
    std::string Bits() {
        const std::uint64_t n = stream.GetWrittenBitCount();
        stream.EndSection();
        return xktest::BitsOf(std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size)).substr(0, n);
    }

    // The order of these members matters: sink is built over bytes and out over sink, so each must
    // be declared after the one it uses.
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out{&sink, 0, 0};
    RkSerializationWriteContext context;
    RkSerialization stream;
};

// Leaves "body" as the last name written, which is what lets the following part code the same name
// with the shortcut. The decode does not read these bits but depends on the name.
bool WritePrefix(RkSerialization& s) {
    s.WriteUnsignedInteger(156);
    return s.WriteName(RkString(u"body")) != 0;
}

// The part a decode reads: a double, odd bits, the prefix's name again
// (the one-bit shortcut) and a new one.
bool WriteDecoded(RkSerialization& s) {
    s.WriteDouble(0.25);
    s.WriteBits(0x15, 5);
    s.WriteName(RkString(u"body"));
    return s.WriteName(RkString(u"face")) != 0;
}

// Takes five bits before the double, so it starts on bits that belong to the double. It serves as
// the reader that must fail on what WriteDecoded wrote.
bool ReadDecoded(RkDeserialization& in) {
    double t = 0;
    std::uint32_t bits = 0;
    RkString first;
    RkString second;
    std::uint32_t bit = 0;
    for (int i = 0; i < 5; ++i) {
        if (in.ReadBoolean(bit) == 0) {
            return false;
        }
        bits = bits << 1 | bit;
    }
    return in.ReadDouble(t) == 1 && t == 0.25 && bits == 0x15 && in.ReadName(first) == 1 &&
           in.ReadName(second) == 1 && first.Compare(u"body") == 0 && second.Compare(u"face") == 0;
}

// ReadDecoded in the order written.
bool ReadDecodedInOrder(RkDeserialization& in) {
    double t = 0;
    if (in.ReadDouble(t) == 0 || t != 0.25) {
        return false;
    }
    std::uint32_t bits = 0;
    for (int i = 0; i < 5; ++i) {
        std::uint32_t bit = 0;
        if (in.ReadBoolean(bit) == 0) {
            return false;
        }
        // Most significant bit first: 1, 0, 1, 0, 1 takes the value through 1, 2, 5, 10 and 21,
        // which is 0x15.
        bits = bits << 1 | bit;
    }
    RkString first;
    RkString second;
    // The operands run left to right and stop at the first failure, so the names are read in
    // stream order. The first one is coded as a repeat and can come out as "body" just when the
    // reader starts with the prefix's name.
    return bits == 0x15 && in.ReadName(first) == 1 && in.ReadName(second) == 1 && first.Compare(u"body") == 0 &&
           second.Compare(u"face") == 0;
}

}  // namespace

// The process-wide compressed state each write and decode sets is put back.
class XKScratchCommit : public xktest::XKStateGuard {
protected:
    // The base class restores values such as tolerances and the read version; registered objects
    // and read maps are not among them and are deleted here.
    void TearDown() override {
        DeleteRegisteredXKObjects();
        DeleteXKReadMaps();
        XKStateGuard::TearDown();
    }
};

TEST_F(XKScratchCommit, ACommittedEntityIsTheDirectWriteBitForBitAndTheTargetTakesItsNameState) {
    // One version on each side of 6300, where the read version expected below changes.
    for (std::uint32_t version : {5000u, 8227u}) {
        Target direct(version);
        Target target(version);
        for (Target* t : {&direct, &target}) {
            // Leading bits that leave the entity off a byte boundary.
            t->stream.WriteBits(5, 3);
        }
        WritePrefix(direct.stream);
        WriteDecoded(direct.stream);
        // Matches the name the target writes after its commit. Both should use the shortcut; a
        // target that had not taken over "face" as its last name would write different bits.
        direct.stream.WriteName(RkString(u"face"));

        std::uint32_t seenVersion = 0;
        std::uint32_t seenReadVersion = 0;
        XKScratchSteps steps;
        steps.writePrefix = WritePrefix;
        steps.writeDecoded = WriteDecoded;
        steps.decode = [&](RkDeserialization& in) {
            seenVersion = in.GetVersion();
            seenReadVersion = in.GetReadVersion();
            return ReadDecodedInOrder(in);
        };
        ASSERT_EQ(CommitThroughScratch(target.stream, steps), 1u) << version;
        // The next name equal to the entity's last one is the shortcut.
        target.stream.WriteName(RkString(u"face"));
        EXPECT_EQ(target.Bits(), direct.Bits()) << version;
        EXPECT_EQ(seenVersion, version);
        // At 5000 the decode runs with the write version as its read version; at 8227 both are
        // 8227.
        EXPECT_EQ(seenReadVersion, version < 6300 ? GetXKWriteVersion() : version);
    }
}

TEST_F(XKScratchCommit, AnyFailedStepLeavesTheTargetAsItWas) {
    struct Case {
        const char* what;
        std::function<bool(RkSerialization&)> prefix;
        std::function<bool(RkSerialization&)> decoded;
        std::function<bool(RkDeserialization&)> decode;
    };
    const Case cases[] = {
        {"the prefix fails", [](RkSerialization& s) { return WritePrefix(s) && false; }, WriteDecoded,
         ReadDecodedInOrder},
        {"the decoded part fails", WritePrefix, [](RkSerialization& s) { return WriteDecoded(s) && false; },
         ReadDecodedInOrder},
        {"the output fails in the decoded part", WritePrefix,
         [](RkSerialization& s) {
             // The step still returns true, so the refusal has to come from the status of the
             // output and not from the step's result.
             WriteDecoded(s);
             s.GetOutput()->SetStatus(kRkgOutputCorrupted);
             return true;
         },
         ReadDecodedInOrder},
        {"the decode refuses", WritePrefix, WriteDecoded, [](RkDeserialization&) { return false; }},
        {"bits out of order do not decode", WritePrefix, WriteDecoded, ReadDecoded},
        // A record one bit longer than its reader, and the other way round:
        // the decode must take the bits written, no more and no fewer.
        {"the decode leaves a bit of the written part", WritePrefix,
         [](RkSerialization& s) { return WriteDecoded(s) && s.WriteBits(1, 1) != 0; }, ReadDecodedInOrder},
        {"the decode takes a bit of the padding", WritePrefix, WriteDecoded,
         [](RkDeserialization& in) {
             std::uint32_t bit = 1;
             // True when the extra bit exists and is zero, as padding is. The decode thus reports
             // success, and the commit must refuse because one bit too many was taken.
             return ReadDecodedInOrder(in) && in.ReadBoolean(bit) == 1 && bit == 0;
         }},
        // One bit too many: the decode reads past what was written.
        {"the decode reads past the end", WritePrefix, WriteDecoded,
         [](RkDeserialization& in) {
             // The results are ignored and true is returned, so the overrun itself has to be
             // noticed by the caller of the decode.
             ReadDecodedInOrder(in);
             double more = 0;
             for (int i = 0; i < 8; ++i) {
                 in.ReadDouble(more);
             }
             return true;
         }},
    };
    for (const Case& c : cases) {
        for (std::uint32_t version : {5000u, 8227u}) {
            // Gets the same writes as target but no commit attempt, and so gives the bits expected
            // after a refusal.
            Target untouched(version);
            Target target(version);
            for (Target* t : {&untouched, &target}) {
                t->stream.WriteBits(5, 3);
                t->stream.WriteName(RkString(u"before"));
            }
            XKScratchSteps steps;
            steps.writePrefix = c.prefix;
            steps.writeDecoded = c.decoded;
            steps.decode = c.decode;
            EXPECT_EQ(CommitThroughScratch(target.stream, steps), 0u) << c.what;
            EXPECT_EQ(target.stream.GetStatus(), 0u) << c.what;
            // The name state is the target's own: "body" is written in full.
            for (Target* t : {&untouched, &target}) {
                // A last name left over from the refused attempt would change how this one is
                // coded and show up in the comparison.
                t->stream.WriteName(RkString(u"body"));
            }
            EXPECT_EQ(target.Bits(), untouched.Bits()) << c.what << " at " << version;
        }
    }
}

TEST_F(XKScratchCommit, TheDecodeRunsOnTheCallersReadContextWhichGetsItsFieldsBack) {
    Target target(8227);
    RkDeserializationContext given(5000);
    // An arbitrary marker, checked after the call to show that the field was put back.
    given.FileInfo().CompressionVersion = 1234;
    RkDeserializationContext* seen = nullptr;
    XKScratchSteps steps;
    // No prefix step is set here, so the decoded part opens the entity and its "body" has no
    // earlier name to repeat.
    steps.writeDecoded = WriteDecoded;
    steps.decode = [&](RkDeserialization& in) {
        seen = in.GetReadContext();
        // During the decode the context carries the target's version, 8227, instead of its own
        // 5000.
        return in.GetVersion() == 8227 && in.TopoContext() != nullptr && ReadDecodedInOrder(in);
    };
    steps.readContext = &given;
    ASSERT_EQ(CommitThroughScratch(target.stream, steps), 1u);
    EXPECT_EQ(seen, &given);
    EXPECT_EQ(given.FileInfo().Version, 5000u);
    EXPECT_EQ(given.FileInfo().CompressionVersion, 1234u);
    EXPECT_EQ(given.GeometryReferences().GetCurrentRecord(), nullptr);
}

// The additional-data entries a stream wrote in full are referred back to
// by position: the decode knows the target's, and the target takes the
// entity's only once it is committed.
TEST_F(XKScratchCommit, EntriesWrittenInFullJoinTheTargetsTableOnlyWithACommit) {
    for (bool decodes : {true, false}) {
        SCOPED_TRACE(decodes ? "committed" : "refused");
        Target target(5000);
        const RkgCountedPtr<RkgAdditionalData> earlier(new RkPHasAttribute());
        // Takes position 0 in the target's table, ahead of the entity's entries.
        target.stream.AddSharedAdditionalData(earlier.GetPointer());
        const RkgCountedPtr<RkgAdditionalData> header(new RkPHasAttribute());
        const RkgCountedPtr<RkgAdditionalData> body(new RkPHasAttribute());
        std::uint32_t seenByWriter = 0;
        std::uint32_t seenByDecode = 0;
        RkgAdditionalData* firstSeen = nullptr;
        XKScratchSteps steps;
        steps.writePrefix = [&](RkSerialization& s) {
            s.AddSharedAdditionalData(header.GetPointer());
            return WritePrefix(s);
        };
        steps.writeDecoded = [&](RkSerialization& s) {
            // Counted before body is added: earlier and header make 2.
            seenByWriter = s.GetSharedAdditionalDataCount();
            s.AddSharedAdditionalData(body.GetPointer());
            return WriteDecoded(s);
        };
        steps.decode = [&](RkDeserialization& in) {
            // Also 2, since body is written within the part being decoded and is not yet known to
            // the reader.
            seenByDecode = in.GetSharedAdditionalDataCount();
            firstSeen = in.GetSharedAdditionalData(0);
            return decodes && ReadDecodedInOrder(in);
        };
        EXPECT_EQ(CommitThroughScratch(target.stream, steps), decodes ? 1u : 0u);
        EXPECT_EQ(seenByWriter, 2u) << "the target's entry and the header's";
        EXPECT_EQ(seenByDecode, 2u);
        EXPECT_EQ(firstSeen, earlier.GetPointer());
        // Committed, the table is earlier, header, body at positions 0 to 2; refused, it is
        // earlier alone. The assertion stops the test before the lookups below could go out of
        // range.
        ASSERT_EQ(target.stream.GetSharedAdditionalDataCount(), decodes ? 3u : 1u);
        if (decodes) {
            EXPECT_EQ(target.stream.GetSharedAdditionalData(1), header.GetPointer());
            EXPECT_EQ(target.stream.GetSharedAdditionalData(2), body.GetPointer());
        }
    }
}
