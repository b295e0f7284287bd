// A shell is closed when every coedge of its non-singular loops has a ring
// member among the shell's own coedges (those of any of its loops, singular
// ones included); ring members in other shells do not count, wherever they
// stand in the ring.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/TopologyBuilders.h"

using namespace palvex::test;

namespace {

// A coedge on a curved edge (so that its one-coedge loop is not singular),
// joined into the ring of `partner` (none for null).
CoEdgePtr Joined(const CoEdgePtr& partner) {
    return CoEdgePtr(new RkCoEdge(1, partner.GetPointer(), nullptr, 2, Edge(Line3d().GetPointer())));
}

// A shell of the faces whose flag says the opposite of what is expected, so
// that the answer is the walk's own.
ShellPtr Expecting(bool closed, std::initializer_list<FacePtr> faces) { return Shell(faces, closed ? 0 : 1); }

void Check(const std::string& name, RkShell& shell, bool closed) {
    ASSERT_EQ(shell.ConnectCoEdges(), 0) << name;
    EXPECT_EQ(shell.IsClosed(), closed) << name;
}

TEST(ShellClosure, FollowsRingMembersInTheSameShellOnly) {
    {
        // Two faces of one shell joined through their rings.
        const CoEdgePtr a = Joined(CoEdgePtr());
        const CoEdgePtr b = Joined(a);
        ShellPtr shell = Expecting(true, {Face(Plane().GetPointer(), {Loop({a}, 1)}), Face(Plane().GetPointer(), {Loop({b}, 1)})});
        Check("partners in the shell", *shell, true);
    }
    {
        // The only partner lives in another shell.
        const CoEdgePtr a = Joined(CoEdgePtr());
        const CoEdgePtr b = Joined(a);
        ShellPtr mine = Expecting(false, {Face(Plane().GetPointer(), {Loop({a}, 1)})});
        ShellPtr other = Expecting(false, {Face(Plane().GetPointer(), {Loop({b}, 1)})});
        Check("partner in another shell", *mine, false);
        Check("partner in another shell, seen from there", *other, false);
    }
    {
        // A ring of three: one member elsewhere, met before or after the
        // member of the same shell.
        const CoEdgePtr a = Joined(CoEdgePtr());
        const CoEdgePtr outside = Joined(a);
        const CoEdgePtr b = Joined(outside);
        ShellPtr shell = Expecting(true, {Face(Plane().GetPointer(), {Loop({a}, 1)}), Face(Plane().GetPointer(), {Loop({b}, 1)})});
        ShellPtr elsewhere = Expecting(false, {Face(Plane().GetPointer(), {Loop({outside}, 1)})});
        Check("a ring through another shell", *shell, true);
        Check("the other shell's member sees only foreign partners", *elsewhere, false);
    }
    {
        // The partner sits in a singular loop of the same shell (one coedge,
        // no curve, no vertices): it counts as the shell's coedge, while its
        // own loop, like the lonely singular one, is not asked.
        const CoEdgePtr a = Joined(CoEdgePtr());
        const CoEdgePtr b(new RkCoEdge(1, a.GetPointer(), nullptr, 2, Edge()));
        ShellPtr shell =
            Expecting(true, {Face(Plane().GetPointer(), {Loop({a}, 1), Loop({b}, 2), Loop({CoEdge(Edge())}, 2)})});
        ASSERT_TRUE(shell->Faces().data[0]->Loops().data[1]->IsSingular());
        Check("partner in a singular loop", *shell, true);
    }
    {
        // One coedge without any ring among joined ones, last in the walk.
        const CoEdgePtr a = Joined(CoEdgePtr());
        const CoEdgePtr b = Joined(a);
        ShellPtr shell = Expecting(false, {Face(Plane().GetPointer(), {Loop({a}, 1)}), Face(Plane().GetPointer(), {Loop({b}, 1)}),
                                           Face(Plane().GetPointer(), {Loop({Joined(CoEdgePtr())}, 1)})});
        Check("a coedge alone", *shell, false);
    }
}

TEST(ShellClosure, ANullItemRaisesWhereverItStands) {
    // An open shell whose lonely coedge comes before a null face: the whole
    // shell is checked before any answer.
    ShellPtr shell = Shell({Face(Plane().GetPointer(), {Loop({Joined(CoEdgePtr())}, 1)})});
    shell->SetFaceCount(2);
    EXPECT_THROW(shell->ConnectCoEdges(), RkStrongAssertFailed);
}

}  // namespace
