// The version the compressed writers choose their layouts by: the library's
// own, and the test scope that sets an older one and puts back what it found.

#include <gtest/gtest.h>

#include "rkgeom/stream/RkgStreamVersion.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/core/RkXKWriteVersion.h"

namespace {

TEST(XKWriteVersion, IsTheLibraryVersionAndScopesNestAndRestore) {
    EXPECT_EQ(GetXKWriteVersion(), 8227u);
    EXPECT_EQ(GetXKWriteVersion(), GetPRCVersion());
    {
        const palvex::detail::XKWriteVersionScope outer(5096);
        EXPECT_EQ(GetXKWriteVersion(), 5096u);
        {
            const palvex::detail::XKWriteVersionScope inner(3098);
            EXPECT_EQ(GetXKWriteVersion(), 3098u);
        }
        EXPECT_EQ(GetXKWriteVersion(), 5096u);
    }
    EXPECT_EQ(GetXKWriteVersion(), 8227u);
}

}  // namespace
