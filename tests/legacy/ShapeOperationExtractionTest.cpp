// Slot-40 extraction of the shape operations: which copies come out, in
// which order, under which names and where they are placed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "CsgExtractionTestSupport.h"
#include "base/output/RkMessageText.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "legacy/csg/RkElements.h"
#include "legacy/csg/RkShapeOperations.h"
#include "support/MessageFiles.h"
#include "support/SessionTest.h"
#include "support/TempTree.h"
#include "support/TopologyBuilders.h"

namespace {

using csgtest::Names;
using csgtest::Output;
using csgtest::WithMode;
using ItemPtr = RkgCountedPtr<RkRepresentationItem>;

// Runs Extract on the shape operations and checks the names, order, number and place of the
// copies. The helpers build a tree from the bottom up: items go into context entries, entries into
// elements, and OperationOf puts elements into an operation. The local Extract then calls the
// operation with an output that already holds an item, so each comparison of names also shows that
// the stale item is gone.
class ShapeOperationExtraction : public palvex::test::SessionTest {};

// The argument tells lines apart where a test holds several, such as the neutral and the parting
// item of a draft.
ItemPtr CurveItem(double y = 0.0) { return ItemPtr(new RkCurve(palvex::test::Line3d(y).GetPointer())); }

RkgCountedPtr<RkCtxElement> EdgeEntry(const ItemPtr& curve) {
    auto* entry = new RkCtxElementEdge();
    entry->Curve = curve;
    return RkgCountedPtr<RkCtxElement>(entry);
}

// The entry takes hold of the bare pointer. A caller may keep it for comparison while the element
// that holds the entry lives.
RkgCountedPtr<RkCtxElement> FaceEntry(RkBrepModel* face) {
    auto* entry = new RkCtxElementFace();
    entry->Face = face;
    return RkgCountedPtr<RkCtxElement>(entry);
}

RkgCountedPtr<RkCtxElement> VariableEntry() { return RkgCountedPtr<RkCtxElement>(new RkCtxElementVariable()); }

// An edge, a variable, a null entry and a face: two copies.
template <class Element>
Element* WithMixedContext(Element* element) {
    element->ContextElements.Append(EdgeEntry(CurveItem()));
    element->ContextElements.Append(VariableEntry());
    element->ContextElements.Append(RkgCountedPtr<RkCtxElement>());
    element->ContextElements.Append(FaceEntry(new RkBrepModel()));
    // Returned under its concrete class, so Hollow and Chamfer can go on to set the fields of
    // their own element.
    return element;
}

// Both offsets go into one name, and the mixed context gives two copies, so the tests expect the
// same name twice.
RkHollowElement* Hollow(double offset1, double offset2) {
    auto* element = WithMixedContext(new RkHollowElement());
    element->Offset1 = offset1;
    element->Offset2 = offset2;
    return element;
}

// Type 0 is named "2 Dist" and type 3 "Dist-ang"; the second value is then a distance or an angle,
// printed the same way in both.
RkChamferElement* Chamfer(std::uint32_t type, double value1, double value2) {
    auto* element = WithMixedContext(new RkChamferElement());
    element->ChamferType = type;
    element->Value1 = value1;
    element->Value2 = value2;
    return element;
}

// Reads the element class off the operation's own array. Nothing inside decltype is evaluated, so
// data[0] is not touched and the array may be empty.
template <class Operation>
using ElementOf = std::remove_pointer_t<decltype(std::declval<Operation&>().Elements.data[0].GetPointer())>;

template <class Operation>
std::unique_ptr<Operation> OperationOf(std::initializer_list<ElementOf<Operation>*> elements) {
    // The operation cannot be deduced from the list, because its type appears there only through
    // ElementOf. Callers therefore name it, as in OperationOf<RkHollow>, and may also put nullptr
    // in the list.
    auto operation = std::make_unique<Operation>();
    for (ElementOf<Operation>* element : elements) {
        // A null element is appended as a null entry and not dropped, which is how the tests get
        // gaps into the array.
        operation->Elements.Append(RkgCountedPtr<ElementOf<Operation>>(element));
    }
    return operation;
}

std::uint32_t Extract(RkCsgBooleanOperand& operation, Output& output, std::uint32_t mode = 1) {
    // The output comes in non-empty: every override empties it.
    output.Append(CurveItem(9.0));
    return operation.Extract(WithMode(mode), 1e-6, output);
}

std::vector<std::u16string> Repeated(const std::u16string& name, std::size_t count) {
    return std::vector<std::u16string>(count, name);
}

RkDraftSurface* DraftSurface(std::uint32_t faces) {
    auto* surface = new RkDraftSurface();
    for (std::uint32_t i = 0; i < faces; ++i) {
        // An empty model is enough, as the draft tests look at the number, names and place of the
        // copies.
        surface->Faces.Append(RkgCountedPtr<RkBrepModel>(new RkBrepModel()));
    }
    return surface;
}

// The two flags decide whether the neutral and the parting item exist at all. Without parting,
// PartingElement keeps its initial value.
RkDraftElement* DraftElement(double angle, std::initializer_list<RkDraftSurface*> surfaces, bool neutral,
                             bool parting) {
    auto* element = new RkDraftElement();
    element->Angle = angle;
    for (RkDraftSurface* surface : surfaces) {
        // As in OperationOf, a null surface stays in the list as a null entry.
        element->DraftSurfaces.Append(RkgCountedPtr<RkDraftSurface>(surface));
    }
    if (neutral) {
        element->NeutralElements.Append(CurveItem(1.0));
    }
    if (parting) {
        element->PartingElement = CurveItem(2.0);
    }
    return element;
}

}  // namespace

TEST_F(ShapeOperationExtraction, ElementCopiesAreNamedByTheElementsKindAndValues) {
    // Built outside the table and captured by its row. The operation made there takes ownership,
    // so that row's make may run once and no more.
    auto* thickness = WithMixedContext(new RkThicknessElement());
    thickness->Thickness = 0.25;
    const struct {
        const char* what;
        // std::function and not a plain function pointer, because the thickness row captures a
        // local.
        std::function<std::unique_ptr<RkCsgBooleanOperand>()> make;
        std::vector<std::u16string> names;
    } rows[] = {
        {"hollow", [] { return OperationOf<RkHollow>({Hollow(1.5, 2.0)}); },
         Repeated(u"Hollow element; Offsets 1.500000 2.000000", 2)},
        {"thickness", [&] { return OperationOf<RkThickness>({thickness}); },
         Repeated(u"Thickness element; thk 0.250000", 2)},
        {"chamfer of two distances", [] { return OperationOf<RkChamfer>({Chamfer(0, 1.0, -2.5)}); },
         Repeated(u"Chamfer element; Type 2 Dist; Offset 1.000000 -2.500000", 2)},
        {"chamfer of distance and angle", [] { return OperationOf<RkChamfer>({Chamfer(3, 1.0, 45.0)}); },
         Repeated(u"Chamfer element; Type Dist-ang; Offset 1.000000 45.000000", 2)},
        {"fillet", [] { return OperationOf<RkFillet>({WithMixedContext(new RkFilletElement())}); },
         Repeated(u"Fillet element", 2)},
        {"elements in order, a null one skipped",
         [] { return OperationOf<RkHollow>({Hollow(1, 1), nullptr, Hollow(2, 3)}); },
         {u"Hollow element; Offsets 1.000000 1.000000", u"Hollow element; Offsets 1.000000 1.000000",
          u"Hollow element; Offsets 2.000000 3.000000", u"Hollow element; Offsets 2.000000 3.000000"}},
        {"a variable context gives nothing",
         [] {
             // The element itself is present, but its sole context entry is a variable, which has
             // no geometry to copy. The result is success with an empty output.
             auto* element = new RkFilletElement();
             element->ContextElements.Append(VariableEntry());
             return OperationOf<RkFillet>({element});
         },
         {}},
    };
    for (const auto& row : rows) {
        const std::unique_ptr<RkCsgBooleanOperand> operation = row.make();
        Output output;
        EXPECT_EQ(Extract(*operation, output), 0u) << row.what;
        EXPECT_EQ(Names(output), row.names) << row.what;
    }
}

// Copies keep the order of the context entries, the edge first and the face second, so the indices
// below tell which class to expect.
TEST_F(ShapeOperationExtraction, CopiesAreNewObjectsOfTheSourcesClasses) {
    RkBrepModel* const face = new RkBrepModel();
    const ItemPtr curve = CurveItem(4.0);
    auto* element = new RkHollowElement();
    element->ContextElements.Append(EdgeEntry(curve));
    element->ContextElements.Append(FaceEntry(face));
    // From here the operation owns the element, its entries and through them the face, so the bare
    // face pointer stays valid for the comparison below.
    const auto hollow = OperationOf<RkHollow>({element});
    Output output;
    ASSERT_EQ(Extract(*hollow, output), 0u);
    ASSERT_EQ(output.size, 2u);
    EXPECT_NE(output.data[0].GetPointer(), curve.GetPointer());
    EXPECT_NE(dynamic_cast<RkCurve*>(output.data[0].GetPointer()), nullptr);
    EXPECT_NE(output.data[1].GetPointer(), face);
    EXPECT_NE(dynamic_cast<RkBrepModel*>(output.data[1].GetPointer()), nullptr);
    // One reference each, held by the output.
    EXPECT_EQ(output.data[0]->GetReferenceCount(), 1u);
    EXPECT_EQ(output.data[1]->GetReferenceCount(), 1u);
    // The copies are named and the source is not, so the name must be set after the copying and on
    // the copy.
    EXPECT_EQ(curve->GetName(), nullptr);
}

// Under mode 2 the first five operations still answer 0 but give nothing, while the other four
// give their full set of copies. An empty output is therefore no sign of failure.
TEST_F(ShapeOperationExtraction, ModeTwoSilencesOnlyTheElementBasedOperations) {
    auto fromUntil = std::make_unique<RkFromUntil>();
    fromUntil->FromSurface = CurveItem(1.0);
    fromUntil->UntilSurface = CurveItem(2.0);
    auto close = std::make_unique<RkClosePrimitive>();
    close->Item = CurveItem();
    auto offset = std::make_unique<RkOffsetPrimitive>();
    offset->Item = CurveItem();
    auto projection = std::make_unique<RkProjectionPrimitive>();
    projection->BaseSurface = CurveItem();
    projection->ReferencePlane = new RkPlane(palvex::test::Plane(1.0).GetPointer());
    // A plain array of structs is filled in place, so a move-only unique_ptr fits into it; an
    // initializer_list would have to copy the rows.
    const struct {
        const char* what;
        std::unique_ptr<RkCsgBooleanOperand> operation;
        std::vector<std::u16string> names;
    } rows[] = {
        {"fillet", OperationOf<RkFillet>({WithMixedContext(new RkFilletElement())}), {}},
        {"chamfer", OperationOf<RkChamfer>({Chamfer(0, 1, 1)}), {}},
        {"hollow", OperationOf<RkHollow>({Hollow(1, 1)}), {}},
        {"thickness", OperationOf<RkThickness>({WithMixedContext(new RkThicknessElement())}), {}},
        {"draft", OperationOf<RkDraft>({DraftElement(5, {DraftSurface(1)}, true, true)}), {}},
        {"from-until", std::move(fromUntil), {u"Surface From", u"Surface Until"}},
        {"close", std::move(close), {u"Close element"}},
        {"offset", std::move(offset), {u"Offset Skin"}},
        {"projection", std::move(projection), {u"Base Surface", u"Reference Plane"}},
    };
    for (const auto& row : rows) {
        Output output;
        EXPECT_EQ(Extract(*row.operation, output, 2), 0u) << row.what;
        EXPECT_EQ(Names(output), row.names) << row.what;
    }
}

TEST_F(ShapeOperationExtraction, ChamfersAndFilletsKeepTheirSourcesSystemsWhileOtherOperationsPlaceTheirCopies) {
    // The source sits one along y; the operation moves by ten along x.
    const ItemPtr source = CurveItem();
    // Kept for the whole test, since items point to their system without a count of their own.
    RkgCountedPtr<RkCoordinateSystem> own(new RkCoordinateSystem(csgtest::Translation(Point3(0, 1, 0))));
    source->AssignCoordinateSystem(own.GetPointer());
    // Read back from the source and not taken from own, so the checks compare with whatever the
    // source really holds.
    RkCoordinateSystem* const sourceSystem = source->GetCoordinateSystem();
    ASSERT_NE(sourceSystem, nullptr);
    // A generic lambda that returns the concrete element class, as OperationOf expects. All four
    // elements share the one source, so a change made by one operation would show in the rows
    // after it.
    const auto withSource = [&](auto* element) {
        element->ContextElements.Append(EdgeEntry(source));
        return element;
    };
    const struct {
        const char* what;
        std::unique_ptr<RkCsgBooleanOperand> operation;
        bool placed;
    } rows[] = {
        {"fillet", OperationOf<RkFillet>({withSource(new RkFilletElement())}), false},
        {"chamfer", OperationOf<RkChamfer>({withSource(new RkChamferElement())}), false},
        {"hollow", OperationOf<RkHollow>({withSource(new RkHollowElement())}), true},
        {"thickness", OperationOf<RkThickness>({withSource(new RkThicknessElement())}), true},
    };
    for (const auto& row : rows) {
        // The row is const, but that does not reach through the unique_ptr to the operation.
        row.operation->Transformation = csgtest::Translation(Point3(10, 0, 0));
        Output output;
        ASSERT_EQ(Extract(*row.operation, output), 0u) << row.what;
        ASSERT_EQ(output.size, 1u) << row.what;
        if (row.placed) {
            // The origin goes to (0, 1, 0) by the source's system and on to (10, 1, 0) by the
            // operation. A copy that lost the source's system would end at (10, 0, 0).
            CSG_EXPECT_POINT(csgtest::Placed(*output.data[0], Point3(0, 0, 0)), 10, 1, 0, row.what);
        } else {
            // Compares pointers: the copy has to refer to the same system object, and the
            // operation's move must leave no trace.
            EXPECT_EQ(output.data[0]->GetCoordinateSystem(), sourceSystem) << row.what;
        }
        // The source itself does not move.
        EXPECT_EQ(source->GetCoordinateSystem(), sourceSystem) << row.what;
    }
}

// From-until accepts any subset of its surfaces, even none, whereas the others answer 200 when
// something is missing. The last row shows that 200 does not imply an empty output: the base copy
// was made before the missing plane was noticed, and it stays.
TEST_F(ShapeOperationExtraction, SurfaceOperationsCopyWhatTheyHoldAndAnswerMissingGeometry) {
    const struct {
        const char* what;
        // Returns the base class, so lambdas that return different operation classes fit into one
        // column.
        std::function<RkCsgBooleanOperand*()> make;
        std::uint32_t status;
        std::vector<std::u16string> names;
    } rows[] = {
        {"from-until with only an until surface",
         [] {
             auto* o = new RkFromUntil();
             o->UntilSurface = CurveItem();
             return o;
         },
         0, {u"Surface Until"}},
        {"from-until with nothing", [] { return new RkFromUntil(); }, 0, {}},
        {"close without item", [] { return new RkClosePrimitive(); }, 200, {}},
        {"offset without item", [] { return new RkOffsetPrimitive(); }, 200, {}},
        {"projection without base surface",
         [] {
             auto* o = new RkProjectionPrimitive();
             o->ReferencePlane = new RkPlane(palvex::test::Plane().GetPointer());
             return o;
         },
         200, {}},
        {"projection without reference plane keeps its base copy",
         [] {
             auto* o = new RkProjectionPrimitive();
             o->BaseSurface = CurveItem();
             return o;
         },
         200, {u"Base Surface"}},
    };
    for (const auto& row : rows) {
        const std::unique_ptr<RkCsgBooleanOperand> operation(row.make());
        Output output;
        EXPECT_EQ(Extract(*operation, output), row.status) << row.what;
        EXPECT_EQ(Names(output), row.names) << row.what;
    }
}

// Both copies move by 7 along z, so (1, 1, 1) ends at (1, 1, 8), while the base surface itself
// stays without a system.
TEST_F(ShapeOperationExtraction, SurfaceOperationCopiesArePlaced) {
    RkProjectionPrimitive projection;
    projection.BaseSurface = CurveItem();
    projection.ReferencePlane = new RkPlane(palvex::test::Plane().GetPointer());
    projection.Transformation = csgtest::Translation(Point3(0, 0, 7));
    Output output;
    ASSERT_EQ(Extract(projection, output), 0u);
    ASSERT_EQ(output.size, 2u);
    EXPECT_NE(dynamic_cast<RkPlane*>(output.data[1].GetPointer()), nullptr);
    for (std::uint32_t i = 0; i < output.size; ++i) {
        CSG_EXPECT_POINT(csgtest::Placed(*output.data[i], Point3(1, 1, 1)), 1, 1, 8, "copy");
    }
    EXPECT_EQ(projection.BaseSurface->GetCoordinateSystem(), nullptr);
}

// Within an element the faces come first, then the neutral and then the parting items, and the
// next element starts after that. The neutral and parting set appears once per element, however
// many draft surfaces there are: two surfaces of one face each give two angle names and a single
// set, and no surface at all still gives the set.
TEST_F(ShapeOperationExtraction, DraftElementsGiveTheirFacesThenOneNeutralAndPartingSet) {
    const std::u16string angle5 = u"Draft surface angle 5.000000";
    const std::u16string angle7 = u"Draft surface angle 7.000000";
    const struct {
        const char* what;
        std::function<std::unique_ptr<RkDraft>()> make;
        std::vector<std::u16string> names;
    } rows[] = {
        {"one draft surface of two faces",
         [] { return OperationOf<RkDraft>({DraftElement(5, {DraftSurface(2)}, true, true)}); },
         {angle5, angle5, u"Neutral", u"Parting"}},
        {"no draft surface",
         [] { return OperationOf<RkDraft>({DraftElement(5, {}, true, true)}); },
         {u"Neutral", u"Parting"}},
        {"two draft surfaces and a null one",
         [] { return OperationOf<RkDraft>({DraftElement(5, {DraftSurface(1), nullptr, DraftSurface(1)}, true, true)}); },
         {angle5, angle5, u"Neutral", u"Parting"}},
        {"two elements, each with its own set",
         [] {
             // The elements differ in angle and in which half of the set they have, so the names
             // show that neither angle nor set leaks from one element into the other, nor across
             // the null one between them.
             return OperationOf<RkDraft>(
                 {DraftElement(5, {DraftSurface(1)}, true, false), nullptr, DraftElement(7, {DraftSurface(1)}, false, true)});
         },
         {angle5, u"Neutral", angle7, u"Parting"}},
    };
    for (const auto& row : rows) {
        const std::unique_ptr<RkDraft> draft = row.make();
        Output output;
        EXPECT_EQ(Extract(*draft, output), 0u) << row.what;
        EXPECT_EQ(Names(output), row.names) << row.what;
    }
}

// The faces have no such flag and are placed in both passes.
TEST_F(ShapeOperationExtraction, DraftNeutralAndPartingCopiesArePlacedOnlyWhenTheirFlagSaysSo) {
    for (const bool transformNeutral : {false, true}) {
        auto draft = OperationOf<RkDraft>({DraftElement(5, {DraftSurface(1)}, true, true)});
        // The two flags are set to opposite values, so code that read one in place of the other
        // would get both positions wrong.
        draft->Elements.data[0]->TransformNeutral = transformNeutral ? 1 : 0;
        draft->Elements.data[0]->TransformParting = transformNeutral ? 0 : 1;
        draft->Transformation = csgtest::Translation(Point3(3, 0, 0));
        Output output;
        ASSERT_EQ(Extract(*draft, output), 0u);
        ASSERT_EQ(output.size, 3u);
        // The output order is face, neutral, parting. With a move of 3 along x, an item lands at x
        // = 3 when it is placed and stays at 0 otherwise.
        const double faceX = csgtest::Placed(*output.data[0], Point3(0, 0, 0)).x;
        const double neutralX = csgtest::Placed(*output.data[1], Point3(0, 0, 0)).x;
        const double partingX = csgtest::Placed(*output.data[2], Point3(0, 0, 0)).x;
        EXPECT_NEAR(faceX, 3.0, 1e-12);
        EXPECT_NEAR(neutralX, transformNeutral ? 3.0 : 0.0, 1e-12);
        EXPECT_NEAR(partingX, transformNeutral ? 0.0 : 3.0, 1e-12);
    }
}

namespace {

// A catalogue with texts for some shape-operation keys.
class ShapeOperationNames : public palvex::test::SessionTest {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the test body be skipped, though TearDown still runs.
        ASSERT_TRUE(folder.IsValid());
        // The texts differ in what they ask for: a string, two numbers, one number and nothing.
        // The test sets each against the arguments that the default text takes.
        palvex::test::WriteMessageFile(folder.Path("STEP.en"), "FICHIER de MESSAGES:STEP:en\n",
                                       u"823:Hollow %s\n"
                                       u"826:Chanfrein %lf / %lf\n"
                                       u"828:Neutre %lf\n"
                                       u"1010:Fermeture\n");
        // Set before the base SetUp, so a session that looks for its catalogue while starting
        // finds the folder and the language.
        setenv("KOPAMSGS", folder.Path().c_str(), 1);
        setenv("KOPALNG", "en", 1);
        palvex::test::SessionTest::SetUp();
    }
    // Undone in reverse: the session ends first, then the catalogue goes. The variables belong to
    // the whole process, so leaving them set would carry this catalogue into later tests.
    void TearDown() override {
        palvex::test::SessionTest::TearDown();
        FreeMessageFiles();
        unsetenv("KOPAMSGS");
        unsetenv("KOPALNG");
    }
    // A member outlives TearDown, so the folder is still there while the session and the catalogue
    // are being closed.
    palvex::test::TempTree folder;
};

}  // namespace

// A text is used as a format, so its conversions have to match the numbers passed. A %s would
// treat a double as a pointer, and a %lf without an argument would read a value that was not
// passed. In such cases the built-in text is used, while extraction still succeeds.
TEST_F(ShapeOperationNames, ACatalogueTextServesOnlyWhenItTakesTheDefaultsArguments) {
    auto close = std::make_unique<RkClosePrimitive>();
    close->Item = CurveItem();
    const struct {
        const char* what;
        std::unique_ptr<RkCsgBooleanOperand> operation;
        std::vector<std::u16string> names;
    } rows[] = {
        {"a %s text for the hollow falls back", OperationOf<RkHollow>({Hollow(1.5, 2)}),
         Repeated(u"Hollow element; Offsets 1.500000 2.000000", 2)},
        {"a matching text for the chamfer serves", OperationOf<RkChamfer>({Chamfer(1, 1, 30)}),
         Repeated(u"Chanfrein 1.000000 / 30.000000", 2)},
        {"a neutral text taking a value where the default takes none falls back",
         OperationOf<RkDraft>({DraftElement(5, {}, true, false)}), {u"Neutral"}},
        {"a plain text serves as it is", std::move(close), {u"Fermeture"}},
    };
    for (const auto& row : rows) {
        Output output;
        EXPECT_EQ(Extract(*row.operation, output), 0u) << row.what;
        EXPECT_EQ(Names(output), row.names) << row.what;
    }
}

TEST_F(ShapeOperationExtraction, AHugeValueGivesABoundedName) {
    // Written out with six decimals, 1e300 takes 301 digits, a point and six zeros, 308
    // characters. With the 24 characters of text before it the name passes 255 within the first
    // offset, so the second is never reached.
    const auto hollow = OperationOf<RkHollow>({Hollow(1e300, -1e300)});
    Output output;
    ASSERT_EQ(Extract(*hollow, output), 0u);
    ASSERT_EQ(output.size, 2u);
    const std::u16string name = csgtest::NameOf(*output.data[0]);
    EXPECT_EQ(name.size(), 255u);
    // The double nearest to 1e300 is not a one followed by zeros, which is why other digits turn
    // up. Comparing a prefix is enough, as the length is checked on its own.
    const std::u16string prefix = u"Hollow element; Offsets 1000000000000000052504760255204420248704468581108159";
    EXPECT_EQ(name.substr(0, prefix.size()), prefix);
}
