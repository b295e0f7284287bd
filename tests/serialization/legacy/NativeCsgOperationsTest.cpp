// The own format of the swept solids, transformation operations, replicas,
// half-spaces, tori, shape operations and their elements: every class at
// every version gate with its members set and missing, the layouts the
// records pin, wrong kinds and damage.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/RkTypeIds.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPoint.h"
#include "legacy/RkOldCsgSolid.h"
#include "legacy/csg/RkBooleanResult.h"
#include "legacy/csg/RkCsgTypeIds.h"
#include "legacy/csg/RkElements.h"
#include "legacy/csg/RkHalfSpaceSolid.h"
#include "legacy/csg/RkShapeOperations.h"
#include "legacy/csg/RkSweep.h"
#include "legacy/csg/RkSweptAreaSolid.h"
#include "legacy/csg/RkTorus.h"
#include "legacy/csg/RkTransformationPrimitive.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/TopoContextTables.h"
#include "serialization/legacy/RkCsgStreaming.h"
#include "support/NativeRecordReads.h"
#include "support/CountingAllocator.h"
#include "support/PrintedText.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"

namespace {

using palvex::test::Boolean;
using palvex::test::Unsigned;

using CurvePtr = RkgCountedPtr<RkCurve>;
using ItemPtr = RkgCountedPtr<RkRepresentationItem>;
using NodePtr = RkgCountedPtr<RkStep>;
using Bytes = std::vector<std::uint8_t>;

// Written puts this value right after a record. Reading it back shows that the reader consumed
// exactly the bytes of the record: a field too many or too few shifts the position and the value
// no longer matches.
constexpr std::uint32_t kSentinel = 0x5A5A5;
// The version for tests that do not aim at a gate. It lies above 6300, so Written takes the newer
// output form with it.
constexpr std::uint32_t kCurrent = 8227;

// The argument shifts the line, so that two curves in one record can hold different geometry and
// an exchange of members shows in the bytes.
CurvePtr Curve(double y = 0.0) { return CurvePtr(new RkCurve(palvex::test::Line3d(y).GetPointer())); }

// Callers often pass PlaneItem().GetPointer() on to another counted pointer. That works because
// the temporary keeps its reference until the end of the full expression, by which time the new
// holder has taken its own.
RkgCountedPtr<RkPlane> PlaneItem(double height = 0.0) {
    return RkgCountedPtr<RkPlane>(new RkPlane(palvex::test::Plane(height).GetPointer()));
}

// Returns a raw pointer that the caller must own: the tests hand it to an owning member or to a
// unique_ptr. The axes are the unit axes, so (x, y, z) is the whole difference from the identity
// placement.
RkCartesianTransformation3d* Translation(double x, double y, double z) {
    RkgAxis2Placement placement;
    placement.SetFrame(Point3{x, y, z}, Point3{1, 0, 0}, Point3{0, 1, 0}, Point3{0, 0, 1});
    return new RkCartesianTransformation3d(placement, false, 1.0);
}

// The record of `object` at `version` (the old output form below 6300),
// after its preparation and the topology tables it entered, then a
// sentinel. `status` (when given) receives the output status.
Bytes Written(std::uint32_t version, RkStep& object, std::uint32_t* status = nullptr,
              const std::function<void(RkSerialization&)>& write = {}, bool sentinel = true) {
    // The same context serves preparation, the table list and the record. What preparation gathers
    // in it has to be there when the stream writes, so it is filled before any output exists.
    RkSerializationWriteContext context(version);
    // Runs even when `write` replaces the record. The topology tables come ahead of the record in
    // the bytes, so they must be collected before the first byte is written.
    object.PrepareSerialize(context);
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink(bytes);
    {
        // The stream is declared before the output, so the output is destroyed first. That is why
        // the stream is detached from it by hand at the end of this block.
        RkSerialization stream;
        std::unique_ptr<RkgOutputBuffer> output;
        // The two forms are tied to the stream differently: the legacy output takes the stream in
        // its constructor, while the newer one is attached with SetOutput. Of the gate versions
        // used below, 6131 and 6130 still fall on the legacy side.
        if (version < 6300) {
            output = std::make_unique<RkgLegacyOutput>(stream, &sink);
        } else {
            output = std::make_unique<RkgOutputBuffer>(&sink, 0, 0);
            stream.SetOutput(output.get());
        }
        stream.SetWriteContext(&context);
        WriteTopoItemTableList(context.TopoContexts(), stream);
        // A callback replaces the object's own record, including its type id, so it has to write
        // everything from the opening on. The object is then just what preparation ran on.
        if (write) {
            write(stream);
        } else {
            object.Serialize(stream);
        }
        // Left out by the truncation test, where extra bytes behind the record would let a
        // shortened buffer still hold a complete record.
        if (sentinel) {
            stream.WriteUnsignedInteger(kSentinel);
        }
        // Taken after the record and the sentinel but before the section is closed, so it speaks
        // for the writing itself. The final flush has its own check below.
        if (status != nullptr) {
            *status = stream.GetStatus();
        }
        // The section is closed before the flush, and the flush comes before the copy at the end,
        // because the copy takes whatever has reached the sink by then.
        stream.EndSection();
        EXPECT_TRUE(output->Flush());
        // Detaches the output before it is destroyed at the closing brace, so the stream's
        // destructor, which runs after it, does not see a dangling pointer.
        stream.SetOutput(nullptr);
    }
    return Bytes(bytes.data, bytes.data + bytes.size);
}

// A reader over such bytes, past the topology tables.
struct Reader {
    // Copies the data first and lets the stream read from the copy. Callers may therefore pass a
    // temporary, as in Reader(Written(...), version), and go on reading after it is gone.
    Reader(const Bytes& data, std::uint32_t version)
        : bytes(data), context(version), stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1) {
        // The context carries the version and receives the tables, so it is attached before
        // anything is read.
        stream.SetReadContext(&context);
        // Written places the tables ahead of the record, so they have to be consumed before a
        // factory can find the type id. The outcome is kept rather than checked here, because a
        // truncated buffer may well end inside them.
        tablesRead = ReadTopoItemTableList(context.TopoContexts(), stream) == 1;
    }
    // Without an input the answer is 0xFFFFFFFF, which is neither the 0 of a good read nor the 1
    // the damage tests expect, so an equality check cannot pass by accident.
    std::uint32_t Status() { return stream.GetInput() != nullptr ? stream.GetInput()->GetStatus() : 0xFFFFFFFF; }
    // Consumes the value, so it can be asked once per reader, and only when the record has been
    // read to its end. A failed read and a wrong value both give false.
    bool SentinelFollows() {
        std::uint32_t value = 0;
        return stream.ReadUnsignedInteger(value) == 1 && value == kSentinel;
    }
    // Members are initialised in the order of declaration: the stream takes the address and size
    // of the copied bytes, so they must stay declared ahead of it.
    Bytes bytes;
    RkDeserializationContext context;
    RkDeserialization stream;
    bool tablesRead = false;
};

// Solids and operations are read by one entry point and their elements by another. A row names its
// own, because the type id is looked up by the function that is called.
enum class Factory { kObject, kElement };

// The object the factory of its family reads back.
struct ReadBack {
    // The factory's result: 1 for a complete object, 0 for a failed read.
    std::uint32_t answer = 0;
    std::uint32_t status = 0;
    bool sentinel = false;
    // Keeps the object alive. References obtained through As are good for as long as this struct
    // exists.
    NodePtr object;
};

// Runs one full read: tables, factory, then the sentinel if the factory succeeded. The object
// outlives the reader and its bytes, which end with this function.
ReadBack Read(const Bytes& bytes, std::uint32_t version, Factory factory) {
    Reader reader(bytes, version);
    // EXPECT rather than ASSERT, since an ASSERT needs a function that returns void.
    EXPECT_TRUE(reader.tablesRead);
    RkStep* made = nullptr;
    ReadBack back;
    back.answer = factory == Factory::kObject ? CreateCsgObjectFromTypeId(reader.stream, made)
                                              : CreateCsgElementFromTypeId(reader.stream, made);
    // Takes hold of the pointer whatever the answer was, so an object handed out by a failed read
    // is released as well.
    back.object = made;
    // The short circuit matters: after a failed read the position is arbitrary, and reading on
    // could match or fail by chance.
    back.sentinel = back.answer == 1 && reader.SentinelFollows();
    // Taken after the sentinel, so a 0 here covers the record and the value behind it.
    back.status = reader.Status();
    return back;
}

// The cast is dynamic, so a factory that made an object of another class is reported at this
// point. Callers first assert that the read succeeded.
template <class T>
T& As(const NodePtr& object) {
    auto* const typed = dynamic_cast<T*>(object.GetPointer());
    EXPECT_NE(typed, nullptr);
    return *typed;
}

// Exact comparison without tolerance: the coordinates are stored as doubles and must come back
// with the same values.
void ExpectSamePoint(const Point3& a, const Point3& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}

// Whether the two members are both missing or both present of one class.
template <class P>
void ExpectSameMember(const P& a, const P& b, const char* what) {
    // The assertion leaves this helper, not the test that called it. It guards the dereference of
    // both pointers below.
    ASSERT_EQ(a.GetPointer() == nullptr, b.GetPointer() == nullptr) << what;
    if (a.GetPointer() != nullptr) {
        // Compares the class and not the contents. Differences inside a member come out in the
        // round trip test, which writes the read object again and compares bytes.
        EXPECT_EQ(a->GetType(), b->GetType()) << what;
        // The reader has to build its own object. The same address on both sides would mean that
        // the written one was handed back through shared state.
        EXPECT_NE(a.GetPointer(), b.GetPointer()) << what << ": a new object";
    }
}

template <class P>
void ExpectSameList(const RkgArray<P>& a, const RkgArray<P>& b, const char* what) {
    // Equal sizes are required before the loop indexes both arrays with one counter.
    ASSERT_EQ(a.size, b.size) << what;
    for (std::uint32_t i = 0; i < a.size; ++i) {
        SCOPED_TRACE(i);
        // Missing entries count too: a hole at index 1 has to be at index 1 again, not closed up.
        ExpectSameMember(a.data[i], b.data[i], what);
    }
}

// One class of the family: with every member set (full) or missing.
struct ClassRow {
    const char* name;
    Factory factory;
    // Returns a new object that nobody owns yet. The tests put it straight into a counted pointer.
    std::function<RkStep*(bool full)> make;
    // The functions stored here use static_cast on both arguments, so they must be given two
    // objects of the row's own class.
    std::function<void(const RkStep& written, const RkStep& read)> compare;
};

void CompareOperand(const RkCsgBooleanOperand& a, const RkCsgBooleanOperand& b) {
    // Kept in the order of the operand part shared by the classes below: flags, identifiers,
    // placement.
    EXPECT_EQ(a.Flags, b.Flags);
    ASSERT_EQ(a.Identifiers.size, b.Identifiers.size);
    for (std::uint32_t i = 0; i < a.Identifiers.size; ++i) {
        EXPECT_EQ(a.Identifiers.data[i], b.Identifiers.data[i]);
    }
    // Presence is settled first, since the comparison below dereferences both sides.
    ASSERT_EQ(static_cast<bool>(a.Transformation), static_cast<bool>(b.Transformation));
    if (a.Transformation) {
        // The tolerance 0.0 asks for an identical placement, not a close one.
        EXPECT_TRUE(a.Transformation->IsEqual(*b.Transformation, 0.0));
    }
}

void ComparePrimitive(const RkCsgPrimitive& a, const RkCsgPrimitive& b) {
    CompareOperand(a, b);
    // Checks presence alone. This must not be used for the close and projection classes, which
    // lose the item below version 3279 and would fail here at the older gates.
    ASSERT_EQ(static_cast<bool>(a.RepresentationItem), static_cast<bool>(b.RepresentationItem));
}

// The operand part every full row carries.
template <class T>
T* Operand(T* node, bool full) {
    // With `full` unset the node keeps what its constructor gave it, so the empty rows test the
    // class's defaults.
    if (full) {
        node->Flags = 5;
        // Two different identifiers make both the count and the order of the list visible.
        node->Identifiers.Append(7);
        node->Identifiers.Append(9);
        node->Transformation = Translation(0, 0, 3);
    }
    return node;
}

// Adds the representation item on top of the operand part. It returns the pointer in its own type
// T, so a row can write Primitive(new RkPipe, full) and still reach the members of the pipe.
template <class T>
T* Primitive(T* node, bool full) {
    Operand(node, full);
    if (full) {
        node->RepresentationItem = Curve(4.0).GetPointer();
    }
    return node;
}

// The full list has a curve, a hole and another curve. The hole in the middle forces the presence
// flag of the entry to be written as clear and the reader to carry on with the entry behind it.
RkgArray<CurvePtr> Contours(bool full) {
    RkgArray<CurvePtr> list;
    if (full) {
        list.Append(Curve());
        list.Append(CurvePtr());
        list.Append(Curve(2.0));
    }
    return list;
}

// The shared start of the swept classes: the primitive part, then the profile list. The derived
// rows add their own members after it.
template <class T>
void FillSwept(T& node, bool full) {
    Primitive(&node, full);
    node.Profiles = Contours(full);
}

// Gives an element a context list of three entries: two different context classes with a hole
// between them. With `full` unset the list stays empty but the element itself exists.
template <class E>
RkgCountedPtr<E> ElementWithContext(bool full) {
    RkgCountedPtr<E> element(new E);
    if (full) {
        element->ContextElements.Append(RkgCountedPtr<RkCtxElement>(new RkCtxElementVariable));
        element->ContextElements.Append(RkgCountedPtr<RkCtxElement>());
        // Held as a raw pointer just long enough to set its curve; the counted pointer appended
        // below becomes its owner.
        auto* const edge = new RkCtxElementEdge;
        edge->Curve = Curve().GetPointer();
        element->ContextElements.Append(RkgCountedPtr<RkCtxElement>(edge));
    }
    return element;
}

// Builds a fresh table on each call. A new class needs one row: `make` should give its streamed
// members values that differ from the defaults, or a field the reader drops would go unnoticed,
// and `compare` should look at them again.
std::vector<ClassRow> ClassRows() {
    std::vector<ClassRow> rows;
    rows.push_back({"swept area", Factory::kObject,
                    [](bool full) {
                        auto* node = new RkSweptAreaSolid;
                        FillSwept(*node, full);
                        return node;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        const auto& a = static_cast<const RkSweptAreaSolid&>(w);
                        const auto& b = static_cast<const RkSweptAreaSolid&>(r);
                        ComparePrimitive(a, b);
                        ExpectSameList(a.Profiles, b.Profiles, "profiles");
                    }});
    rows.push_back({"linear extrusion", Factory::kObject,
                    [](bool full) {
                        auto* node = new RkSolidOfLinearExtrusion;
                        FillSwept(*node, full);
                        if (full) {
                            // Not of unit length, so a reader or writer that normalised the vector
                            // would be caught: (0, 0, 2) would come back as (0, 0, 1).
                            node->Direction = Point3{0, 0, 2};
                            node->Depth = 5.5;
                        }
                        return node;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        const auto& a = static_cast<const RkSolidOfLinearExtrusion&>(w);
                        const auto& b = static_cast<const RkSolidOfLinearExtrusion&>(r);
                        ComparePrimitive(a, b);
                        ExpectSameList(a.Profiles, b.Profiles, "profiles");
                        ExpectSamePoint(a.Direction, b.Direction);
                        EXPECT_EQ(a.Depth, b.Depth);
                    }});
    rows.push_back({"truncated prism", Factory::kObject,
                    [](bool full) {
                        auto* node = new RkTruncatedPrism;
                        FillSwept(*node, full);
                        if (full) {
                            node->Depth = 2.0;
                            node->AuxiliaryVector = Point3{1, 2, 3};
                            // The two planes lie at different heights. Both have the same class,
                            // so an exchange would pass the member checks and show in the bytes
                            // instead.
                            node->FirstPlane = PlaneItem();
                            node->SecondPlane = PlaneItem(4.0);
                            node->PrismFlags[0] = 0;
                            // A value other than 0 and 1 on purpose. The stream stores a Bool, so
                            // 7 is read back as 1, and writing the read object again still gives
                            // the same bytes.
                            node->PrismFlags[1] = 7;
                            // Set on the written side alone, to show that it does not travel: 99
                            // goes in and the read object has 0.
                            node->TransientValue = 99;
                        }
                        return node;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        const auto& a = static_cast<const RkTruncatedPrism&>(w);
                        const auto& b = static_cast<const RkTruncatedPrism&>(r);
                        ComparePrimitive(a, b);
                        ExpectSameList(a.Profiles, b.Profiles, "profiles");
                        EXPECT_EQ(a.Depth, b.Depth);
                        ExpectSamePoint(a.AuxiliaryVector, b.AuxiliaryVector);
                        ExpectSameMember(a.FirstPlane, b.FirstPlane, "first plane");
                        ExpectSameMember(a.SecondPlane, b.SecondPlane, "second plane");
                        EXPECT_EQ(a.PrismFlags[0], b.PrismFlags[0]);
                        // The expected value is derived from the written one: 7 gives 1 and 0
                        // gives 0. A plain equality would fail for the full row.
                        EXPECT_EQ(b.PrismFlags[1], a.PrismFlags[1] != 0 ? 1 : 0) << "a Bool on the stream";
                        EXPECT_EQ(b.TransientValue, 0u) << "never streamed";
                    }});
    rows.push_back({"revolution", Factory::kObject,
                    [](bool full) {
                        auto* node = new RkSolidOfRevolution;
                        FillSwept(*node, full);
                        if (full) {
                            node->AxisOrigin = Point3{1, 0, 0};
                            node->RevolutionAxis = Point3{0, 1, 0};
                            // The two parameters differ, so that a mix-up of their order, which is
                            // reversed on the stream, cannot stay hidden.
                            node->Parameter1 = 1.0;
                            node->Parameter2 = 2.0;
                        }
                        return node;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        const auto& a = static_cast<const RkSolidOfRevolution&>(w);
                        const auto& b = static_cast<const RkSolidOfRevolution&>(r);
                        ComparePrimitive(a, b);
                        ExpectSamePoint(a.AxisOrigin, b.AxisOrigin);
                        ExpectSamePoint(a.RevolutionAxis, b.RevolutionAxis);
                        EXPECT_EQ(a.Parameter1, b.Parameter1);
                        EXPECT_EQ(a.Parameter2, b.Parameter2);
                    }});
    // Shared by the two sweep rows. The rows capture it by copy because they outlive the local
    // variables of this function.
    const auto fillSweep = [](RkSweep& node, bool full) {
        Primitive(&node, full);
        if (full) {
            node.Spine = Curve();
            node.Profile = Curve(1.0);
            // A quarter turn about z: x becomes (0, 1, 0) and y becomes (-1, 0, 0), which still
            // gives z = (0, 0, 1). Neither the origin nor the x direction is then that of an
            // unturned frame.
            node.Placement.SetFrame(Point3{1, 2, 3}, Point3{0, 1, 0}, Point3{-1, 0, 0}, Point3{0, 0, 1});
            // Has to be an item that the reader can turn into a model, as a plane is. A curve in
            // this place is dropped on reading, which has a test of its own below.
            node.AssociatedModel = ItemPtr(PlaneItem().GetPointer());
            node.PullingDirection = Point3{0, 0, 9};
        }
    };
    const auto compareSweep = [](const RkSweep& a, const RkSweep& b) {
        ComparePrimitive(a, b);
        ExpectSameMember(a.Spine, b.Spine, "spine");
        ExpectSameMember(a.Profile, b.Profile, "profile");
        ExpectSameMember(a.AssociatedModel, b.AssociatedModel, "associated model");
        ExpectSamePoint(a.Placement.GetOrigin(), b.Placement.GetOrigin());
        // Origin and x direction are enough here; the remaining axes are covered by the comparison
        // of the rewritten bytes.
        ExpectSamePoint(a.Placement.GetXDirection(), b.Placement.GetXDirection());
        ExpectSamePoint(a.PullingDirection, b.PullingDirection);
    };
    rows.push_back({"sweep", Factory::kObject,
                    [fillSweep](bool full) {
                        auto* node = new RkSweep;
                        fillSweep(*node, full);
                        return node;
                    },
                    [compareSweep](const RkStep& w, const RkStep& r) {
                        compareSweep(static_cast<const RkSweep&>(w), static_cast<const RkSweep&>(r));
                    }});
    rows.push_back({"swept volume", Factory::kObject,
                    [fillSweep](bool full) {
                        auto* node = new RkVvol;
                        fillSweep(*node, full);
                        // Negative, so that a reader treating the field as unsigned, or a writer
                        // losing the sign, is noticed.
                        node->Option = full ? -4 : 0;
                        return node;
                    },
                    [compareSweep](const RkStep& w, const RkStep& r) {
                        compareSweep(static_cast<const RkSweep&>(w), static_cast<const RkSweep&>(r));
                        EXPECT_EQ(static_cast<const RkVvol&>(w).Option, static_cast<const RkVvol&>(r).Option);
                    }});
    rows.push_back({"pipe", Factory::kObject,
                    [](bool full) {
                        auto* node = Primitive(new RkPipe, full);
                        if (full) {
                            node->Spine = Curve();
                            node->Radius = 2.0;
                        }
                        return node;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        const auto& a = static_cast<const RkPipe&>(w);
                        const auto& b = static_cast<const RkPipe&>(r);
                        ComparePrimitive(a, b);
                        ExpectSameMember(a.Spine, b.Spine, "spine");
                        // The row never sets this radius, so 0.0 is expected in the full and the
                        // empty case alike. With 2.0 in the other one, an exchange of the two
                        // would show.
                        EXPECT_EQ(b.InnerRadius, 0.0);
                        EXPECT_EQ(a.Radius, b.Radius);
                    }});
    rows.push_back({"general sweep", Factory::kObject,
                    [](bool full) {
                        auto* node = new RkSgen;
                        FillSwept(*node, full);
                        if (full) {
                            node->SgenFlags[1] = 1;
                            // Three definitions cover three cases: one with contours, one missing,
                            // and one that exists with an empty contour list. The last two must
                            // stay distinct after the read.
                            node->AddDefinition(Contours(true));
                            node->Definitions.Append(RkgCountedPtr<RkSgenDefinition>());
                            node->AddDefinition(RkgArray<CurvePtr>());
                        }
                        return node;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        const auto& a = static_cast<const RkSgen&>(w);
                        const auto& b = static_cast<const RkSgen&>(r);
                        ComparePrimitive(a, b);
                        ExpectSameList(a.Profiles, b.Profiles, "profiles");
                        EXPECT_EQ(a.SgenFlags[1], b.SgenFlags[1]);
                        ExpectSameList(a.Definitions, b.Definitions, "definitions");
                        for (std::uint32_t i = 0; i < a.Definitions.size; ++i) {
                            // The missing definition at index 1 has no contours to look at; that
                            // it is missing on both sides was checked by the list comparison
                            // above.
                            if (a.Definitions.data[i]) {
                                ExpectSameList(a.Definitions.data[i]->Contours, b.Definitions.data[i]->Contours,
                                               "contours");
                            }
                        }
                    }});
    rows.push_back({"transformation", Factory::kObject,
                    [](bool full) {
                        auto* node = Primitive(new RkTransformationPrimitive, full);
                        node->TransformationFlag = full ? 1 : 0;
                        // Differs from the default on purpose. The value is not part of the
                        // record, so the read object must show the constructor's 7 and not this 2.
                        node->TransformationType = 2;
                        return node;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        const auto& a = static_cast<const RkTransformationPrimitive&>(w);
                        const auto& b = static_cast<const RkTransformationPrimitive&>(r);
                        ComparePrimitive(a, b);
                        EXPECT_EQ(a.TransformationFlag, b.TransformationFlag);
                        EXPECT_EQ(b.TransformationType, 7u) << "not streamed";
                    }});
    rows.push_back({"direct transformation", Factory::kObject,
                    [](bool full) {
                        auto* node = Primitive(new RkDirectTransformationPrimitive, full);
                        node->TransformationType = 3;
                        if (full) {
                            // A negative value shows that the field keeps its sign on the stream.
                            node->DirectValue = -2;
                            node->DirectTransformation = Translation(4, 5, 6);
                        }
                        return node;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        const auto& a = static_cast<const RkDirectTransformationPrimitive&>(w);
                        const auto& b = static_cast<const RkDirectTransformationPrimitive&>(r);
                        ComparePrimitive(a, b);
                        EXPECT_EQ(a.DirectValue, b.DirectValue);
                        EXPECT_EQ(b.TransformationType, 7u) << "the class's default";
                        ASSERT_EQ(static_cast<bool>(a.DirectTransformation), static_cast<bool>(b.DirectTransformation));
                        if (a.DirectTransformation) {
                            EXPECT_TRUE(a.DirectTransformation->IsEqual(*b.DirectTransformation, 0.0));
                        }
                    }});
    rows.push_back({"mirror", Factory::kObject,
                    [](bool full) {
                        auto* node = Primitive(new RkMirrorTransformationPrimitive, full);
                        // Set to 9 so that the 0 expected from the read can only come from the
                        // mirror's constructor, which differs here from the 7 of the other two
                        // transformation classes.
                        node->TransformationType = 9;
                        if (full) {
                            node->MirrorPlane = PlaneItem();
                        }
                        return node;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        const auto& a = static_cast<const RkMirrorTransformationPrimitive&>(w);
                        const auto& b = static_cast<const RkMirrorTransformationPrimitive&>(r);
                        ComparePrimitive(a, b);
                        ExpectSameMember(a.MirrorPlane, b.MirrorPlane, "plane");
                        EXPECT_EQ(b.TransformationType, 0u) << "the mirror's default";
                    }});
    rows.push_back({"replica", Factory::kObject,
                    [](bool full) {
                        // Uses Operand and not Primitive: a replica is an operand without a
                        // representation item, and its own members follow directly after the
                        // operand part.
                        auto* node = Operand(new RkSolidReplica, full);
                        if (full) {
                            node->ReplicatedSolid = RkgCountedPtr<RkOldSolidModel>(new RkOldCsgSolid);
                            node->ReplicaTransformation = Translation(1, 1, 1);
                        }
                        return node;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        const auto& a = static_cast<const RkSolidReplica&>(w);
                        const auto& b = static_cast<const RkSolidReplica&>(r);
                        CompareOperand(a, b);
                        ExpectSameMember(a.ReplicatedSolid, b.ReplicatedSolid, "solid");
                        // Presence is enough at this point. The values of a replica's placement
                        // are compared exactly in the test of the two openings.
                        ASSERT_EQ(static_cast<bool>(a.ReplicaTransformation),
                                  static_cast<bool>(b.ReplicaTransformation));
                    }});
    rows.push_back({"half-space", Factory::kObject,
                    [](bool full) {
                        auto* node = Primitive(new RkHalfSpaceSolid, full);
                        if (full) {
                            node->BaseSurface = ItemPtr(PlaneItem().GetPointer());
                        }
                        return node;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        const auto& a = static_cast<const RkHalfSpaceSolid&>(w);
                        const auto& b = static_cast<const RkHalfSpaceSolid&>(r);
                        ComparePrimitive(a, b);
                        ExpectSameMember(a.BaseSurface, b.BaseSurface, "base surface");
                    }});
    rows.push_back({"agreed half-space", Factory::kObject,
                    [](bool full) {
                        auto* node = Primitive(new RkHalfSpaceSolidAgreed, full);
                        if (full) {
                            // A curve here and a plane in the row above: the member takes a
                            // general representation item, and the read has to accept both kinds.
                            node->BaseSurface = ItemPtr(Curve().GetPointer());
                            node->AgreedFlag = 0;
                        }
                        return node;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        const auto& a = static_cast<const RkHalfSpaceSolidAgreed&>(w);
                        const auto& b = static_cast<const RkHalfSpaceSolidAgreed&>(r);
                        ComparePrimitive(a, b);
                        ExpectSameMember(a.BaseSurface, b.BaseSurface, "base surface");
                        EXPECT_EQ(a.AgreedFlag, b.AgreedFlag);
                    }});
    rows.push_back({"half-space with point", Factory::kObject,
                    [](bool full) {
                        auto* node = Primitive(new RkHalfSpaceSolidWithPoint, full);
                        if (full) {
                            node->InsidePoint = Point3{3, 2, 1};
                        }
                        return node;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        ComparePrimitive(static_cast<const RkCsgPrimitive&>(w), static_cast<const RkCsgPrimitive&>(r));
                        ExpectSamePoint(static_cast<const RkHalfSpaceSolidWithPoint&>(w).InsidePoint,
                                        static_cast<const RkHalfSpaceSolidWithPoint&>(r).InsidePoint);
                    }});
    rows.push_back({"torus", Factory::kObject,
                    [](bool full) {
                        auto* node = Primitive(new RkTorus, full);
                        if (full) {
                            node->Centre = Point3{1, 2, 3};
                            node->MajorRadius = 5.0;
                            node->MinorRadius = 1.5;
                            node->Axis = Point3{0, 0, 1};
                        }
                        return node;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        const auto& a = static_cast<const RkTorus&>(w);
                        const auto& b = static_cast<const RkTorus&>(r);
                        ComparePrimitive(a, b);
                        ExpectSamePoint(a.Centre, b.Centre);
                        ExpectSamePoint(a.Axis, b.Axis);
                        EXPECT_EQ(a.MajorRadius, b.MajorRadius);
                        EXPECT_EQ(a.MinorRadius, b.MinorRadius);
                    }});
    rows.push_back({"chamfer", Factory::kObject,
                    [](bool full) {
                        auto* node = Primitive(new RkChamfer, full);
                        if (full) {
                            auto element = ElementWithContext<RkChamferElement>(true);
                            element->ChamferType = 5;
                            element->Value2 = 0.5;
                            // One element and one hole. The hole must be read back as a missing
                            // entry, so the list still has two.
                            node->Elements.Append(element);
                            node->Elements.Append(RkgCountedPtr<RkChamferElement>());
                        }
                        return node;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        const auto& a = static_cast<const RkChamfer&>(w);
                        const auto& b = static_cast<const RkChamfer&>(r);
                        ComparePrimitive(a, b);
                        ExpectSameList(a.Elements, b.Elements, "elements");
                        // The empty row has no first element, so the values are looked at only
                        // when the list has entries.
                        if (a.Elements.size != 0) {
                            EXPECT_EQ(b.Elements.data[0]->ChamferType, 5u);
                            EXPECT_EQ(b.Elements.data[0]->Value2, 0.5);
                            ExpectSameList(a.Elements.data[0]->ContextElements, b.Elements.data[0]->ContextElements,
                                           "context elements");
                        }
                    }});
    rows.push_back({"fillet", Factory::kObject,
                    [](bool full) {
                        auto* node = Primitive(new RkFillet, full);
                        if (full) {
                            auto element = ElementWithContext<RkFilletElement>(true);
                            // The two whole numbers of the element differ from each other, 3 and
                            // 4, so swapped fields would be seen.
                            element->FilletMode = 3;
                            element->Option = 4;
                            element->Value = 2.5;
                            node->Elements.Append(element);
                        }
                        return node;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        const auto& a = static_cast<const RkFillet&>(w);
                        const auto& b = static_cast<const RkFillet&>(r);
                        ComparePrimitive(a, b);
                        ExpectSameList(a.Elements, b.Elements, "elements");
                        if (a.Elements.size != 0) {
                            EXPECT_EQ(b.Elements.data[0]->FilletMode, 3u);
                            EXPECT_EQ(b.Elements.data[0]->GetOption(), 4u);
                            EXPECT_EQ(b.Elements.data[0]->Value, 2.5);
                        }
                    }});
    rows.push_back({"hollow", Factory::kObject,
                    [](bool full) {
                        auto* node = Primitive(new RkHollow, full);
                        if (full) {
                            // The element is made without contexts, which covers an element whose
                            // context list has length zero; the other shape operations use the
                            // filled list.
                            auto element = ElementWithContext<RkHollowElement>(false);
                            element->Offset1 = 1.0;
                            // Same size as the first offset but with the other sign, so a swap or
                            // a lost sign changes the result.
                            element->Offset2 = -1.0;
                            node->Elements.Append(element);
                        }
                        return node;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        const auto& a = static_cast<const RkHollow&>(w);
                        const auto& b = static_cast<const RkHollow&>(r);
                        ComparePrimitive(a, b);
                        ExpectSameList(a.Elements, b.Elements, "elements");
                        if (a.Elements.size != 0) {
                            EXPECT_EQ(b.Elements.data[0]->Offset2, -1.0);
                        }
                    }});
    rows.push_back({"thickness", Factory::kObject,
                    [](bool full) {
                        auto* node = Primitive(new RkThickness, full);
                        if (full) {
                            auto element = ElementWithContext<RkThicknessElement>(true);
                            element->Thickness = 0.25;
                            node->Elements.Append(element);
                        }
                        return node;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        const auto& a = static_cast<const RkThickness&>(w);
                        const auto& b = static_cast<const RkThickness&>(r);
                        ComparePrimitive(a, b);
                        ExpectSameList(a.Elements, b.Elements, "elements");
                        if (a.Elements.size != 0) {
                            EXPECT_EQ(b.Elements.data[0]->Thickness, 0.25);
                        }
                    }});
    rows.push_back({"draft", Factory::kObject,
                    [](bool full) {
                        auto* node = Primitive(new RkDraft, full);
                        if (full) {
                            // The deepest nesting of the table: the draft holds an element, the
                            // element holds surfaces, and a surface holds faces and a select. Most
                            // lists on the way include a hole.
                            RkgCountedPtr<RkDraftElement> element(new RkDraftElement);
                            element->Angle = 3.0;
                            element->Direction = Point3{0, 1, 0};
                            // Cleared, while its partner TransformParting is left at its default
                            // of 1. Were the two flags exchanged, the comparison would find 1 and
                            // 0 instead of 0 and 1.
                            element->TransformNeutral = 0;
                            element->NeutralElements.Append(ItemPtr(PlaneItem().GetPointer()));
                            element->NeutralElements.Append(ItemPtr());
                            element->PartingElement = ItemPtr(Curve().GetPointer());
                            RkgCountedPtr<RkDraftSurface> surface(new RkDraftSurface);
                            surface->Faces.Append(RkgCountedPtr<RkBrepModel>(PlaneItem(1.0).GetPointer()));
                            surface->Faces.Append(RkgCountedPtr<RkBrepModel>());
                            // A whole solid inside an element: reading the surface has to go
                            // through the reading of solids as well, not just through that of
                            // elements.
                            surface->Select = RkgCountedPtr<RkCsgSelect>(new RkTorus);
                            element->DraftSurfaces.Append(surface);
                            element->DraftSurfaces.Append(RkgCountedPtr<RkDraftSurface>());
                            node->Elements.Append(element);
                        }
                        return node;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        const auto& a = static_cast<const RkDraft&>(w);
                        const auto& b = static_cast<const RkDraft&>(r);
                        ComparePrimitive(a, b);
                        ExpectSameList(a.Elements, b.Elements, "elements");
                        // Everything below looks into the first element, which the empty row does
                        // not have.
                        if (a.Elements.size == 0) {
                            return;
                        }
                        const RkDraftElement& x = *a.Elements.data[0];
                        const RkDraftElement& y = *b.Elements.data[0];
                        EXPECT_EQ(x.Angle, y.Angle);
                        ExpectSamePoint(x.Direction, y.Direction);
                        EXPECT_EQ(y.TransformNeutral, 0u);
                        EXPECT_EQ(y.TransformParting, 1u);
                        ExpectSameList(x.NeutralElements, y.NeutralElements, "neutral elements");
                        ExpectSameMember(x.PartingElement, y.PartingElement, "parting element");
                        ExpectSameList(x.DraftSurfaces, y.DraftSurfaces, "draft surfaces");
                        // Looks at the first surface alone, because the second entry is a hole.
                        ExpectSameList(x.DraftSurfaces.data[0]->Faces, y.DraftSurfaces.data[0]->Faces, "faces");
                        ExpectSameMember(x.DraftSurfaces.data[0]->Select, y.DraftSurfaces.data[0]->Select, "select");
                    }});
    rows.push_back({"from until", Factory::kObject,
                    [](bool full) {
                        auto* node = Primitive(new RkFromUntil, full);
                        if (full) {
                            node->FromSurface = ItemPtr(PlaneItem().GetPointer());
                            node->UntilSurface = ItemPtr(PlaneItem(2.0).GetPointer());
                            // The two selects are of different classes, so reading them in the
                            // wrong order changes the types that the comparison sees.
                            node->Select1 = RkgCountedPtr<RkCsgSelect>(new RkPipe);
                            node->Select2 = RkgCountedPtr<RkCsgSelect>(new RkBooleanResult);
                        }
                        return node;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        const auto& a = static_cast<const RkFromUntil&>(w);
                        const auto& b = static_cast<const RkFromUntil&>(r);
                        ComparePrimitive(a, b);
                        ExpectSameMember(a.FromSurface, b.FromSurface, "from");
                        ExpectSameMember(a.UntilSurface, b.UntilSurface, "until");
                        ExpectSameMember(a.Select1, b.Select1, "select 1");
                        ExpectSameMember(a.Select2, b.Select2, "select 2");
                    }});
    rows.push_back({"close", Factory::kObject,
                    [](bool full) {
                        auto* node = Primitive(new RkClosePrimitive, full);
                        if (full) {
                            node->Item = ItemPtr(PlaneItem().GetPointer());
                        }
                        return node;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        const auto& a = static_cast<const RkClosePrimitive&>(w);
                        const auto& b = static_cast<const RkClosePrimitive&>(r);
                        // Compares the operand part and leaves the representation item out: full
                        // rows set one, but this class does not stream it below 3279, so its
                        // presence differs at versions such as 3278 and 3100.
                        CompareOperand(a, b);
                        ExpectSameMember(a.Item, b.Item, "item");
                    }});
    rows.push_back({"offset", Factory::kObject,
                    [](bool full) {
                        auto* node = Primitive(new RkOffsetPrimitive, full);
                        if (full) {
                            node->Item = ItemPtr(Curve().GetPointer());
                            node->Offset1 = 0.5;
                            node->Offset2 = 0.75;
                        }
                        return node;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        const auto& a = static_cast<const RkOffsetPrimitive&>(w);
                        const auto& b = static_cast<const RkOffsetPrimitive&>(r);
                        ComparePrimitive(a, b);
                        ExpectSameMember(a.Item, b.Item, "item");
                        EXPECT_EQ(a.Offset1, b.Offset1);
                        EXPECT_EQ(a.Offset2, b.Offset2);
                    }});
    rows.push_back({"projection", Factory::kObject,
                    [](bool full) {
                        auto* node = Primitive(new RkProjectionPrimitive, full);
                        if (full) {
                            node->BaseSurface = ItemPtr(PlaneItem().GetPointer());
                            node->ReferencePlane = PlaneItem(3.0);
                            node->Direction = Point3{0, 0, -1};
                        }
                        return node;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        const auto& a = static_cast<const RkProjectionPrimitive&>(w);
                        const auto& b = static_cast<const RkProjectionPrimitive&>(r);
                        // As with the close class, the representation item may be lost below 3279
                        // and is therefore not compared.
                        CompareOperand(a, b);
                        ExpectSameMember(a.BaseSurface, b.BaseSurface, "base surface");
                        ExpectSameMember(a.ReferencePlane, b.ReferencePlane, "reference plane");
                        ExpectSamePoint(a.Direction, b.Direction);
                    }});
    // Elements read by their own factory.
    rows.push_back({"element", Factory::kElement,
                    [](bool full) { return ElementWithContext<RkElement>(full).Detach(); },
                    [](const RkStep& w, const RkStep& r) {
                        // An element has no operand part, so its context list is what there is to
                        // compare.
                        ExpectSameList(static_cast<const RkElement&>(w).ContextElements,
                                       static_cast<const RkElement&>(r).ContextElements, "context elements");
                    }});
    rows.push_back({"face context", Factory::kElement,
                    [](bool full) {
                        auto* element = new RkCtxElementFace;
                        if (full) {
                            element->Face = ItemPtr(PlaneItem().GetPointer());
                            element->Flag = 0;
                        }
                        return element;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        const auto& a = static_cast<const RkCtxElementFace&>(w);
                        const auto& b = static_cast<const RkCtxElementFace&>(r);
                        ExpectSameMember(a.Face, b.Face, "face");
                        EXPECT_EQ(a.Flag, b.Flag);
                    }});
    rows.push_back({"variable context", Factory::kElement,
                    [](bool full) {
                        auto* element = new RkCtxElementVariable;
                        if (full) {
                            // The middle value is left at its default. Reading the three values
                            // shifted by one place would then put a wrong number next to 1.0 or
                            // -3.0.
                            element->Values[0] = 1.0;
                            element->Values[2] = -3.0;
                        }
                        return element;
                    },
                    [](const RkStep& w, const RkStep& r) {
                        for (int i = 0; i < 3; ++i) {
                            EXPECT_EQ(static_cast<const RkCtxElementVariable&>(w).Values[i],
                                      static_cast<const RkCtxElementVariable&>(r).Values[i]);
                        }
                    }});
    return rows;
}

// The step content of an entity without record or attributes.
void SerializeStepDataOf(RkSerialization& stream) {
    // Goes through a plain element, so the hand-built records get this part from the real writer
    // and not from a copy of its layout here.
    RkElement bare;
    bare.SerializeStepData(stream);
}

class NativeCsgOperations : public palvex::test::SessionTest {};

}  // namespace

TEST_F(NativeCsgOperations, EveryClassRoundTripsAtEveryGate) {
    // Each gate is tested from both sides: 3101 and 3100, 3279 and 3278, 6131 and 6130. The
    // current version adds the newer output form, as the gate versions all lie below 6300.
    const std::uint32_t versions[] = {kCurrent, 3101, 3100, 3279, 3278, 6131, 6130};
    for (const ClassRow& row : ClassRows()) {
        for (const bool full : {true, false}) {
            for (const std::uint32_t version : versions) {
                SCOPED_TRACE(::testing::Message() << row.name << (full ? " full " : " empty ") << version);
                // Takes ownership of the raw pointer from the row and keeps the original alive for
                // the comparison and the second write.
                const NodePtr written(row.make(full));
                // Starts at a value that is not success, so the check below proves that Written
                // really stored a status.
                std::uint32_t status = 0xFFFF;
                const Bytes bits = Written(version, *written, &status);
                ASSERT_EQ(status, 0u);
                const ReadBack back = Read(bits, version, row.factory);
                // An assertion, because the checks that follow dereference the object that was
                // read.
                ASSERT_EQ(back.answer, 1u);
                EXPECT_TRUE(back.sentinel);
                EXPECT_EQ(back.status, 0u);
                ASSERT_TRUE(back.object);
                EXPECT_EQ(back.object->GetType(), written->GetType());
                row.compare(*written, *back.object);
                // Catches what the row's comparison does not look at, such as the contents of
                // nested members: a streamed value lost in reading changes the second set of
                // bytes. Fields that are not streamed stay out of its reach and are checked by the
                // rows.
                EXPECT_EQ(Written(version, *back.object), bits) << "written again, the same bytes";
            }
        }
    }
}

// A round trip cannot notice a writer and a reader that agree on a wrong order. Here the fields
// are read one by one with the basic calls, so the layout itself is fixed.
TEST_F(NativeCsgOperations, RecordsLayTheirFieldsInTheirOrder) {
    // A revolution writes Parameter2 before Parameter1.
    RkSolidOfRevolution revolution;
    // Two different values; with equal ones the order on the stream could not be told.
    revolution.Parameter1 = 1.0;
    revolution.Parameter2 = 2.0;
    // A prism with only its second plane: a clear flag, then the flag and
    // the plane.
    RkTruncatedPrism prism;
    prism.SecondPlane = PlaneItem();
    // Lets a plain primitive read the shared part and so brings the stream to the first field of
    // the class itself. The type id must have been consumed before, as Deserialize starts behind
    // it.
    const auto skipPrimitive = [](RkDeserialization& s) {
        RkCsgPrimitive plain;
        EXPECT_EQ(plain.Deserialize(s), 1u);
    };
    {
        Reader reader(Written(kCurrent, revolution), kCurrent);
        EXPECT_EQ(Unsigned(reader.stream), kRkSolidOfRevolutionType);
        skipPrimitive(reader.stream);
        EXPECT_EQ(Unsigned(reader.stream), 0u) << "no profiles";
        double first = 0.0, second = 0.0;
        ASSERT_EQ(reader.stream.ReadDouble(first), 1u);
        ASSERT_EQ(reader.stream.ReadDouble(second), 1u);
        // The first double on the stream is 2.0, the value of Parameter2, and the 1.0 of
        // Parameter1 follows.
        EXPECT_EQ(first, 2.0);
        EXPECT_EQ(second, 1.0);
    }
    {
        // The order checked here is: type id, primitive part, profile count, depth, a vector, two
        // Bools, another vector, then a presence flag for each plane with the plane's record
        // behind a set one.
        Reader reader(Written(kCurrent, prism), kCurrent);
        EXPECT_EQ(Unsigned(reader.stream), kRkTruncatedPrismType);
        skipPrimitive(reader.stream);
        EXPECT_EQ(Unsigned(reader.stream), 0u) << "no profiles";
        double depth = 1.0;
        ASSERT_EQ(reader.stream.ReadDouble(depth), 1u);
        Point3 vector;
        ASSERT_EQ(vector.Deserialize(reader.stream), 1u);
        // Preset to a value a Bool cannot give, so the check shows that the read stored something.
        std::uint8_t flag = 9;
        ASSERT_EQ(reader.stream.ReadBool(flag), 1u);
        EXPECT_EQ(flag, 1u);
        ASSERT_EQ(reader.stream.ReadBool(flag), 1u);
        // The contents of this vector do not matter; it is read to move the stream on to the flags
        // of the planes.
        ASSERT_EQ(vector.Deserialize(reader.stream), 1u);
        EXPECT_EQ(Boolean(reader.stream), 0u) << "no first plane";
        EXPECT_EQ(Boolean(reader.stream), 1u) << "the second plane";
        // A set flag is followed at once by the member's own record, which opens with its type id.
        EXPECT_EQ(Unsigned(reader.stream), kRkPlaneType);
    }
}

TEST_F(NativeCsgOperations, CloseAndProjectionCarryTheItemFlagFrom3279) {
    const struct {
        const char* name;
        std::function<RkCsgPrimitive*()> make;
    } rows[] = {
        {"close", [] { return new RkClosePrimitive; }},
        {"projection", [] { return new RkProjectionPrimitive; }},
    };
    for (const auto& row : rows) {
        const RkgCountedPtr<RkCsgPrimitive> node(row.make());
        // Set for both versions, so the difference between the two sets of bytes comes from the
        // gate and not from the object.
        node->RepresentationItem = Curve().GetPointer();
        const Bytes before = Written(3278, *node);
        const Bytes from = Written(3279, *node);
        for (const auto& [version, bits] : {std::pair{3278u, before}, std::pair{3279u, from}}) {
            SCOPED_TRACE(::testing::Message() << row.name << " " << version);
            // The operand part alone, then what follows it.
            Reader reader(bits, version);
            EXPECT_EQ(Unsigned(reader.stream), node->GetType());
            // The call names the operand class explicitly. The select's own Deserialize could read
            // further and swallow the flag that this test wants to see.
            RkCsgSelect operand;
            ASSERT_EQ(operand.RkCsgBooleanOperand::Deserialize(reader.stream), 1u);
            if (version >= 3279) {
                // A bit that is there from 3279 on. In older records the class's own fields start
                // in this place.
                EXPECT_EQ(Boolean(reader.stream), 1u) << "the item flag";
            }
            // The same bytes once more, now through the factory, with a new reader that starts
            // from the beginning.
            const ReadBack back = Read(bits, version, Factory::kObject);
            ASSERT_EQ(back.answer, 1u);
            EXPECT_TRUE(back.sentinel);
            // The item was set before writing in both cases, so a missing one after the read is
            // the loss caused by the old format: absent at 3278, present at 3279.
            EXPECT_EQ(static_cast<bool>(As<RkCsgPrimitive>(back.object).RepresentationItem), version >= 3279);
        }
    }
}

TEST_F(NativeCsgOperations, ADraftWithoutSurfacesPrintsItsNoticeOncePerWrite) {
    // Has to exist before the first write, as it collects what is printed from then on. Take
    // returns the text and empties it, so each check sees just the output since the last one.
    palvex::test::PrintedText printed;
    RkDraftElement element;
    (void)Written(kCurrent, element);
    // Written prepares the element and then serializes it; one line shows that just one of the two
    // steps prints.
    EXPECT_EQ(printed.Take(), "DRAFT_SURF ARRAY SIZE = 0\n");
    RkDraft draft;
    draft.Elements.Append(RkgCountedPtr<RkDraftElement>(new RkDraftElement));
    // Two elements without surfaces give two lines, so the notice belongs to the element and not
    // to the draft.
    draft.Elements.Append(RkgCountedPtr<RkDraftElement>(new RkDraftElement));
    const Bytes bits = Written(kCurrent, draft);
    EXPECT_EQ(printed.Take(), "DRAFT_SURF ARRAY SIZE = 0\nDRAFT_SURF ARRAY SIZE = 0\n");
    // An empty surface is enough to silence the notice: what counts is the length of the array,
    // not what the surface holds.
    element.DraftSurfaces.Append(RkgCountedPtr<RkDraftSurface>(new RkDraftSurface));
    (void)Written(kCurrent, element);
    EXPECT_EQ(printed.Take(), "") << "with surfaces nothing is printed";
}

// Records built by hand: the class's own content up to the member, then a
// member of another kind.
TEST_F(NativeCsgOperations, MembersOfAnotherKindFailTheRead) {
    const struct {
        const char* name;
        Factory factory;
        // Writes the complete record from the type id on, valid up to the member that is to be
        // refused.
        std::function<void(RkSerialization&)> write;
    } rows[] = {
        {"a fillet element inside a chamfer", Factory::kObject,
         [](RkSerialization& s) {
             s.WriteTypeId(kRkChamferType);
             // The qualified call writes the primitive part alone. The virtual one would add the
             // chamfer's own list, and the count written next would be in the wrong place.
             RkChamfer().RkCsgPrimitive::SerializeData(s);
             s.WriteUnsignedInteger(1);
             // The set presence flag of the first entry; the record behind it is valid in itself
             // but of a class this list does not take.
             s.WriteBoolean(1);
             RkFilletElement().Serialize(s);
         }},
        {"a fillet element in a context list", Factory::kElement,
         [](RkSerialization& s) {
             s.WriteTypeId(kRkChamferElementType);
             SerializeStepDataOf(s);
             s.WriteUnsignedInteger(1);
             s.WriteBoolean(1);
             RkFilletElement().Serialize(s);
         }},
        {"a point item as a contour", Factory::kObject,
         [](RkSerialization& s) {
             s.WriteTypeId(kRkSweptAreaSolidType);
             RkSweptAreaSolid().RkCsgPrimitive::SerializeData(s);
             // Two contours are announced and the first is a proper curve, so the failure comes
             // when the list already holds an entry.
             s.WriteUnsignedInteger(2);
             s.WriteBoolean(1);
             Curve()->Serialize(s);
             s.WriteBoolean(1);
             RkPoint(Point3{1, 2, 3}).Serialize(s);
         }},
        {"a plane item as a sweep's spine", Factory::kObject,
         [](RkSerialization& s) {
             s.WriteTypeId(kRkSweepType);
             RkSweep sweep;
             sweep.RkCsgPrimitive::SerializeData(s);
             // Placement and pulling direction come before the spine in a sweep's record, so they
             // are written to reach the spine's flag.
             sweep.Placement.Serialize(s);
             sweep.PullingDirection.Serialize(s);
             s.WriteBoolean(1);
             PlaneItem()->Serialize(s);
         }},
        {"a curve as a replica's solid", Factory::kObject,
         [](RkSerialization& s) {
             s.WriteTypeId(kRkSolidReplicaType);
             RkSolidReplica().RkCsgBooleanOperand::SerializeData(s);
             s.WriteBoolean(1);
             Curve()->Serialize(s);
         }},
        {"a set flag without a contour", Factory::kObject,
         [](RkSerialization& s) {
             s.WriteTypeId(kRkPipeType);
             RkPipe().RkCsgPrimitive::SerializeData(s);
             // The two doubles of the pipe stand before its spine. The flag then promises a curve,
             // but the type id behind it is 0, so no object follows.
             s.WriteDouble(0.0);
             s.WriteDouble(1.0);
             s.WriteBoolean(1);
             s.WriteTypeId(0);
         }},
        {"a curve as a select of a from-until", Factory::kObject,
         [](RkSerialization& s) {
             s.WriteTypeId(kRkFromUntilType);
             RkFromUntil().RkCsgPrimitive::SerializeData(s);
             // Both surfaces are marked as missing, which makes the first select the member under
             // test. It is given a replica's record.
             s.WriteBoolean(0);
             s.WriteBoolean(0);
             s.WriteBoolean(1);
             RkSolidReplica().Serialize(s);
         }},
        {"a curve as a mirror's plane", Factory::kObject,
         [](RkSerialization& s) {
             s.WriteTypeId(kRkMirrorTransformationPrimitiveType);
             // The base transformation part includes its flag, so the next bit is the presence of
             // the mirror's plane.
             RkMirrorTransformationPrimitive().RkTransformationPrimitive::SerializeData(s);
             s.WriteBoolean(1);
             Curve()->Serialize(s);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Written needs an object to prepare. Its own record is replaced by the callback and does
        // not appear in the bytes.
        RkCsgSelect unused;
        const Bytes bits = Written(kCurrent, unused, nullptr, row.write);
        const ReadBack back = Read(bits, kCurrent, row.factory);
        EXPECT_EQ(back.answer, 0u);
        // The failure has to be left on the stream too, not just returned, so that a caller
        // further up which looks at the status alone also sees it.
        EXPECT_EQ(back.status, 1u);
    }
}

TEST_F(NativeCsgOperations, AFaceEntryOfAnotherKindIsLeftOutAndTheNextOnesRead) {
    RkDraftSurface unused;
    // Unlike the members in the test above, a face of another kind does not fail the read. The
    // entries are a point, a plane and a missing one.
    const Bytes bits = Written(kCurrent, unused, nullptr, [](RkSerialization& s) {
        s.WriteTypeId(kRkDraftSurfaceType);
        SerializeStepDataOf(s);
        s.WriteUnsignedInteger(3);
        s.WriteBoolean(1);
        RkPoint(Point3{1, 2, 3}).Serialize(s);
        s.WriteBoolean(1);
        PlaneItem()->Serialize(s);
        s.WriteBoolean(0);
        // Belongs to the select of the surface, which follows the faces; the one before it is the
        // third face.
        s.WriteBoolean(0);
    });
    const ReadBack back = Read(bits, kCurrent, Factory::kElement);
    ASSERT_EQ(back.answer, 1u);
    // Shows that the record of the refused point was read to its end before it was dropped;
    // otherwise the plane and all that follows would be misread.
    EXPECT_TRUE(back.sentinel);
    const RkDraftSurface& surface = As<RkDraftSurface>(back.object);
    // The refused entry keeps its place as a hole. Three are written and three come back, with the
    // plane still at index 1.
    ASSERT_EQ(surface.Faces.size, 3u);
    EXPECT_EQ(surface.Faces.data[0].GetPointer(), nullptr) << "a point item";
    ASSERT_NE(surface.Faces.data[1].GetPointer(), nullptr);
    EXPECT_EQ(surface.Faces.data[1]->GetType(), kRkPlaneType);
    EXPECT_EQ(surface.Faces.data[2].GetPointer(), nullptr);
}

TEST_F(NativeCsgOperations, ASweepWhoseItemDoesNotConvertKeepsNoModel) {
    RkSweep sweep;
    // Can be written, since the member accepts a general item, but on reading it does not convert
    // to a model. The member is then left empty without an error, unlike a wrong spine, which
    // fails the read.
    sweep.AssociatedModel = ItemPtr(Curve().GetPointer());
    const ReadBack back = Read(Written(kCurrent, sweep), kCurrent, Factory::kObject);
    ASSERT_EQ(back.answer, 1u);
    EXPECT_TRUE(back.sentinel);
    EXPECT_EQ(back.status, 0u);
    EXPECT_EQ(As<RkSweep>(back.object).AssociatedModel.GetPointer(), nullptr);
}

// The placement of a direct transformation and of a replica: our writers
// open it with the type id; a writer of PRC codes puts 202 there from 6300.
TEST_F(NativeCsgOperations, OwnTransformationsReadUnderEitherOpening) {
    const struct {
        const char* name;
        std::uint32_t version;
        // The value put in front of the placement's content, in the place where its type id
        // normally stands.
        std::uint32_t opening;
        std::uint32_t answer;
    } rows[] = {
        {"type id", kCurrent, kRkCartesianTransformation3dType, 1},
        {"PRC code", kCurrent, 202, 1},
        {"type id, old stream", 6131, kRkCartesianTransformation3dType, 1},
        {"PRC code before its version", 6131, 202, 0},
        {"another value", kCurrent, 1000062, 0},
    };
    for (const auto& row : rows) {
        for (const bool replica : {false, true}) {
            SCOPED_TRACE(::testing::Message() << row.name << (replica ? " replica" : " direct"));
            RkSolidReplica unused;
            // Both classes are brought to the same point: everything that stands before the
            // presence flag of their own placement. From there on the bytes are written by the
            // same lines.
            const Bytes bits = Written(row.version, unused, nullptr, [&](RkSerialization& s) {
                if (replica) {
                    s.WriteTypeId(kRkSolidReplicaType);
                    RkSolidReplica().RkCsgBooleanOperand::SerializeData(s);
                    // The replicated solid is missing; its flag still has to be there, ahead of
                    // the placement.
                    s.WriteBoolean(0);
                } else {
                    s.WriteTypeId(kRkDirectTransformationPrimitiveType);
                    RkTransformationPrimitive().SerializeData(s);
                    // DirectValue comes between the transformation part and the placement.
                    s.WriteInteger(4);
                }
                s.WriteBoolean(1);
                const std::unique_ptr<RkCartesianTransformation3d> t(Translation(1, 2, 3));
                s.WriteTypeId(row.opening);
                // Writes the content without an opening, which is what lets the test choose the
                // value in front of it.
                t->SerializeContent(s);
            });
            const ReadBack back = Read(bits, row.version, Factory::kObject);
            EXPECT_EQ(back.answer, row.answer);
            // A refused opening leaves no object to look at, so the loop goes on with the next
            // case. Code 202 is refused at 6131 and accepted at the current version.
            if (row.answer == 0) {
                EXPECT_EQ(back.status, 1u);
                continue;
            }
            EXPECT_TRUE(back.sentinel);
            // Refers to the member inside the object held by `back`; the owned pointer is not
            // copied, so `back` must stay in scope.
            const RkgOwnedPtr<RkCartesianTransformation3d>& read =
                replica ? As<RkSolidReplica>(back.object).ReplicaTransformation
                        : As<RkDirectTransformationPrimitive>(back.object).DirectTransformation;
            ASSERT_TRUE(read);
            const std::unique_ptr<RkCartesianTransformation3d> t(Translation(1, 2, 3));
            EXPECT_TRUE(read->IsEqual(*t, 0.0));
        }
    }
}

TEST_F(NativeCsgOperations, AHugeCountFailsBeforeAnythingIsAllocated) {
    const struct {
        const char* name;
        Factory factory;
        // Writes the record up to the place where the list's count belongs. The count is added by
        // the loop below, the same for all rows.
        std::function<void(RkSerialization&)> head;
    } rows[] = {
        {"profiles", Factory::kObject,
         [](RkSerialization& s) {
             s.WriteTypeId(kRkSolidOfRevolutionType);
             RkSweptAreaSolid().RkCsgPrimitive::SerializeData(s);
         }},
        {"elements", Factory::kObject,
         [](RkSerialization& s) {
             s.WriteTypeId(kRkFilletType);
             RkFillet().RkCsgPrimitive::SerializeData(s);
         }},
        {"definitions", Factory::kObject,
         [](RkSerialization& s) {
             s.WriteTypeId(kRkSgenType);
             // Here the swept part is written as a whole, with its empty profile list, so that the
             // count below lands on the definitions. The two flags of the class stand in between.
             RkSweptAreaSolid().SerializeData(s);
             s.WriteBool(0);
             s.WriteBool(0);
         }},
        {"contexts", Factory::kElement,
         [](RkSerialization& s) {
             s.WriteTypeId(kRkHollowElementType);
             SerializeStepDataOf(s);
         }},
        {"neutral elements", Factory::kElement,
         [](RkSerialization& s) {
             s.WriteTypeId(kRkDraftElementType);
             SerializeStepDataOf(s);
             // Two flags, the angle and the direction come before the neutral elements, so they
             // are needed to place the count on that list.
             s.WriteBool(1);
             s.WriteBool(1);
             s.WriteDouble(0.0);
             Point3().Serialize(s);
         }},
        {"faces", Factory::kElement,
         [](RkSerialization& s) {
             s.WriteTypeId(kRkDraftSurfaceType);
             SerializeStepDataOf(s);
         }},
        {"contours", Factory::kElement,
         [](RkSerialization& s) {
             s.WriteTypeId(kRkSgenDefinitionType);
             SerializeStepDataOf(s);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RkCsgSelect unused;
        const Bytes bits = Written(kCurrent, unused, nullptr, [&](RkSerialization& s) {
            row.head(s);
            // Announces 1,073,741,824 entries with a single clear flag behind it. At 8 bytes a
            // pointer, an array of that size would take 8 GiB before the first entry is read.
            s.WriteUnsignedInteger(1u << 30);
            s.WriteBoolean(0);
        });
        // Created after the bytes are built and asked right after the read, so that the limit
        // below is about the read and not about the writing.
        const palvex::test::LargestBlockWatch watch;
        const ReadBack back = Read(bits, kCurrent, row.factory);
        EXPECT_EQ(back.answer, 0u);
        EXPECT_EQ(back.status, 1u);
        // The limit is 65,536 bytes: far above what such a short record needs, and far below an
        // array sized by the announced count.
        EXPECT_LT(watch.Largest(), std::size_t{64} << 10);
    }
}

TEST_F(NativeCsgOperations, EveryCutOfAFullRecordFails) {
    for (const ClassRow& row : ClassRows()) {
        SCOPED_TRACE(row.name);
        const NodePtr written(row.make(true));
        // Written without the sentinel, so the last bytes belong to the record. With it, a cut
        // inside the sentinel would leave a whole record that reads well.
        const Bytes bits = Written(kCurrent, *written, nullptr, {}, false);
        // The last byte may hold padding only.
        for (std::size_t cut = 1; cut + 1 < bits.size(); ++cut) {
            const Bytes part(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(cut));
            Reader reader(part, kCurrent);
            // The cut fell inside the topology tables, so the record was not reached and the
            // factory has nothing to be tested on.
            if (!reader.tablesRead) {
                continue;
            }
            // Calls the factory directly and not through Read, because Read treats unreadable
            // tables as a test failure.
            RkStep* made = nullptr;
            const std::uint32_t answer = row.factory == Factory::kObject
                                             ? CreateCsgObjectFromTypeId(reader.stream, made)
                                             : CreateCsgElementFromTypeId(reader.stream, made);
            // Owns whatever the failed read handed out, so a partly read object is released at
            // each cut.
            const NodePtr held(made);
            EXPECT_EQ(answer, 0u) << cut;
            // Asks for a failure of whatever kind, not for one particular status, since the cut
            // can fall in very different fields.
            EXPECT_NE(reader.Status(), 0u) << cut;
        }
    }
}

// Below 3101 an operand may carry an old second placement; the read keeps
// it and the factory moves the whole object by it once it is read.
TEST_F(NativeCsgOperations, AnOldSecondPlacementMovesTheReadObject) {
    const std::unique_ptr<RkCartesianTransformation3d> t(Translation(1, 0, 0));
    // Writes the opening of a primitive in the layout used below 3101, up to and including the
    // flag of its representation item. The callers then add the fields of their class.
    const auto operandWithOldPlacement = [&](RkSerialization& s, std::uint32_t type) {
        s.WriteTypeId(type);
        SerializeStepDataOf(s);
        s.WriteCharacter(1);
        s.WriteUnsignedInteger(0);
        // The regular placement is missing, so a movement found after the read can only come from
        // the old second one that follows.
        s.WriteBoolean(0);
        s.WriteBoolean(1);
        t->Serialize(s);
        s.WriteBoolean(0);  // no item of the primitive
    };
    {
        SCOPED_TRACE("sweep");
        RkSweep sweep;
        sweep.Spine = Curve();
        sweep.Profile = Curve(1.0);
        // The real sweep is passed along, so preparation runs on the object whose curves the
        // callback writes. Version 3100 is the last one that has the old placement.
        const Bytes bits = Written(3100, sweep, nullptr, [&](RkSerialization& s) {
            operandWithOldPlacement(s, kRkSweepType);
            sweep.Placement.Serialize(s);
            sweep.PullingDirection.Serialize(s);
            s.WriteBoolean(1);
            sweep.Spine->Serialize(s);
            s.WriteBoolean(1);
            sweep.Profile->Serialize(s);
            // No associated model; its flag ends the record.
            s.WriteBoolean(0);
        });
        const ReadBack back = Read(bits, 3100, Factory::kObject);
        ASSERT_EQ(back.answer, 1u);
        EXPECT_TRUE(back.sentinel);
        const RkSweep& read = As<RkSweep>(back.object);
        // The sweep was written with its default placement, and the old one shifts by (1, 0, 0),
        // so x is expected to be 1.0 after the read.
        EXPECT_EQ(read.Placement.GetOrigin().x, 1.0) << "moved by the old placement";
        ASSERT_TRUE(read.Spine);
        // The curves move too. The test looks for that in the coordinate system they now carry,
        // and does not compare the line itself.
        EXPECT_NE(read.Spine->GetCoordinateSystem(), nullptr);
        // Once applied, the placement must not stay on the object as well, or a later use of it
        // would move the solid a second time.
        EXPECT_FALSE(read.Transformation) << "the old placement is not kept";
    }
    {
        SCOPED_TRACE("mirror");
        RkMirrorTransformationPrimitive mirror;
        mirror.MirrorPlane = PlaneItem();
        const Bytes bits = Written(3100, mirror, nullptr, [&](RkSerialization& s) {
            operandWithOldPlacement(s, kRkMirrorTransformationPrimitiveType);
            // The flag of the transformation part, which stands between the primitive part and the
            // plane.
            s.WriteBool(0);
            s.WriteBoolean(1);
            mirror.MirrorPlane->Serialize(s);
        });
        const ReadBack back = Read(bits, 3100, Factory::kObject);
        ASSERT_EQ(back.answer, 1u);
        EXPECT_TRUE(back.sentinel);
        const auto& read = As<RkMirrorTransformationPrimitive>(back.object);
        ASSERT_TRUE(read.MirrorPlane);
        // Reached through the mirror's own handling of a movement: its plane has to follow the
        // object, or the mirror would reflect about the old position.
        EXPECT_NE(read.MirrorPlane->GetCoordinateSystem(), nullptr);
    }
}
