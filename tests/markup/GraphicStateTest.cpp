// The drawing state: post-multiplied matrix stack, the colour stack with its
// current colour, and the exact identity test.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "geometry/RkMatrix.h"
#include "markup/representation/RkKGraphicState.h"

namespace {

// Plug-ins share the state by layout: no virtual table may appear.
static_assert(!std::is_polymorphic_v<RkKGraphicState>);

// One row of the mapping table: setUp runs on a fresh state, then the state must carry in to out.
// The name goes into the failure trace, as all rows share one loop.
struct MappingCase {
    std::string name;
    std::function<void(RkKGraphicState&)> setUp;
    Point3 in;
    Point3 out;
};

TEST(GraphicStateTest, MatrixOperationsPlacePoints) {
    const std::vector<MappingCase> cases = {
        {"fresh state is the identity", [](RkKGraphicState&) {}, {1, 2, 3}, {1, 2, 3}},
        {"pop keeps the identity", [](RkKGraphicState& s) { s.PopMatrix(); }, {1, 2, 3}, {1, 2, 3}},
        {"translate then rotate: the rotation applies first",
         [](RkKGraphicState& s) {
             // Each operation multiplies on the right, so the last one called acts on the point
             // first: (1, 0, 0) turns to (0, 1, 0) and then shifts to (1, 1, 0). In the other
             // order the result would be (0, 2, 0).
             s.Translate(1, 0, 0);
             s.RotateZ(90);
         },
         {1, 0, 0},
         {1, 1, 0}},
        {"rotate z 90", [](RkKGraphicState& s) { s.RotateZ(90); }, {1, 0, 0}, {0, 1, 0}},
        {"rotate y -180 on x", [](RkKGraphicState& s) { s.RotateY(-180); }, {1, 0, 0}, {-1, 0, 0}},
        {"rotate y -180 on z", [](RkKGraphicState& s) { s.RotateY(-180); }, {0, 0, 1}, {0, 0, -1}},
        {"rotate x 90", [](RkKGraphicState& s) { s.RotateX(90); }, {0, 1, 0}, {0, 0, 1}},
        {"shear x", [](RkKGraphicState& s) { s.ShearX(0.5); }, {0, 2, 0}, {1, 2, 0}},
        {"scale", [](RkKGraphicState& s) { s.Scale(2, 3, 4); }, {1, 1, 1}, {2, 3, 4}},
        {"load identity drops the top",
         [](RkKGraphicState& s) {
             // LoadIdentity replaces the top matrix rather than multiplying it, so the shift by 5
             // is gone and (1, 0, 0) comes back as it went in.
             s.Translate(5, 5, 5);
             s.LoadIdentity();
         },
         {1, 0, 0},
         {1, 0, 0}},
        {"pushed translation popped",
         [](RkKGraphicState& s) {
             // The push leaves a copy on top. The translation changes that copy alone, and the pop
             // brings the untouched identity back.
             s.PushMatrix();
             s.Translate(5, 0, 0);
             s.PopMatrix();
         },
         {1, 0, 0},
         {1, 0, 0}},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(c.name);
        RkKGraphicState state;
        c.setUp(state);
        const double* p = state.TransformPoint(c.in.x, c.in.y, c.in.z);
        EXPECT_NEAR(p[0], c.out.x, 1e-9);
        EXPECT_NEAR(p[1], c.out.y, 1e-9);
        EXPECT_NEAR(p[2], c.out.z, 1e-9);
        EXPECT_EQ(state.GetCurrentPoint().x, c.in.x) << "the current point is kept as given";
        // Transform works in place and returns its argument. The comparison with TransformPoint is
        // exact, so both ways must do the same arithmetic.
        double q[3] = {c.in.x, c.in.y, c.in.z};
        EXPECT_EQ(state.Transform(q), q);
        EXPECT_EQ(q[0], p[0]);
        EXPECT_EQ(q[1], p[1]);
        EXPECT_EQ(q[2], p[2]);
    }
}

TEST(GraphicStateTest, VectorsIgnoreTheTranslation) {
    RkKGraphicState state;
    state.Translate(3, 4, 5);
    double v[3] = {1, 0, 0};
    state.TransformVector(v);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(v[2], 0.0);
    // The translation is still in the matrix here. The vector (1, 0, 0) left by the first call
    // turns to (0, 1, 0), with no trace of the shift (3, 4, 5).
    state.RotateZ(90);
    state.TransformVector(v);
    EXPECT_NEAR(v[0], 0.0, 1e-12);
    EXPECT_NEAR(v[1], 1.0, 1e-12);
}

TEST(GraphicStateTest, DeepStackRestoresExactly) {
    RkKGraphicState state;
    state.RotateZ(30);
    // A copy taken before the pushes. It is compared without tolerance, so a pop has to bring back
    // the saved matrix; undoing each translation by its inverse could leave rounding errors.
    const RkMatrix start = state.TopMatrix();
    for (int i = 0; i < 60; ++i) {
        state.PushMatrix();
        state.Translate(i + 1.0, 0.5 * i, -1.0);
    }
    // Sixty pushes on top of the base matrix give a depth of 61.
    EXPECT_EQ(state.MatrixDepth(), 61u);
    std::uint32_t left = 0;
    for (int i = 0; i < 60; ++i) {
        left = state.PopMatrix();
    }
    EXPECT_EQ(left, 1u);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(state.GetMatrix()[k], start[k]) << k;
    }
    // The base matrix cannot be popped: the depth stays at 1 and a top matrix remains to be read.
    EXPECT_EQ(state.PopMatrix(), 1u);
}

TEST(GraphicStateTest, ColourStackAndCurrentColour) {
    RkKGraphicState state;
    // A fresh state has white on top of the colour stack but no current colour; that one stays
    // null until a colour is set.
    EXPECT_EQ(state.GetCurrentColor(), nullptr);
    ASSERT_NE(state.GetColor(), nullptr);
    EXPECT_EQ(state.GetColor()[0], 255);
    EXPECT_EQ(state.GetColor()[1], 255);
    EXPECT_EQ(state.GetColor()[2], 255);

    state.SetColor(10, 20, 30);
    state.PushColor();
    // SetColor overwrites the pushed copy, so the pop uncovers (10, 20, 30). The current colour
    // does not follow the pop and stays at (1, 2, 3), the last colour set.
    state.SetColor(1, 2, 3);
    state.PopColor();
    EXPECT_EQ(std::vector<int>(state.GetColor(), state.GetColor() + 3), (std::vector<int>{10, 20, 30}));
    ASSERT_NE(state.GetCurrentColor(), nullptr);
    EXPECT_EQ(std::vector<int>(state.GetCurrentColor(), state.GetCurrentColor() + 3),
              (std::vector<int>{1, 2, 3}));

    // The last colour popped: no top colour; setting one pushes it.
    state.PopColor();
    EXPECT_EQ(state.GetColor(), nullptr);
    // A pop on the empty stack must do no harm, and the next SetColor has to work as usual.
    state.PopColor();
    state.SetColor(1, 2, 3);
    ASSERT_NE(state.GetColor(), nullptr);
    EXPECT_EQ(std::vector<int>(state.GetColor(), state.GetColor() + 3), (std::vector<int>{1, 2, 3}));
}

TEST(GraphicStateTest, IdentityTestIsExact) {
    RkMatrix m;
    EXPECT_TRUE(Matrix4IsIdentity(m));
    // One diagonal element off by 1e-10 is enough to fail, and so is a translation of 1e-300
    // below. A tolerance here would let small but real transforms pass as the identity.
    m[5] = 1.0000000001;
    EXPECT_FALSE(Matrix4IsIdentity(m));
    RkMatrix t;
    t[12] = 1e-300;
    EXPECT_FALSE(Matrix4IsIdentity(t));
}

}  // namespace
