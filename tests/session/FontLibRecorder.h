#pragma once
// The session tests see the library's font-manager calls through definitions
// of those functions in this executable: the dynamic linker binds libpalvex's
// calls to them instead of librkfontmgr's.

#include <string>
#include <vector>

#include "fontmgr/RkFontMgr.h"

namespace palvex::test {

struct FontLibCalls {
    // Set: the next create throws std::bad_alloc, as a failing manager would.
    bool failCreate = false;
    int creates = 0;
    int deletes = 0;
    std::vector<RkFontMgrInitializationData> createdWith;
    // One entry per call; "<null>" for a null name.
    std::vector<std::u16string> symbolNames;
    std::vector<std::u16string> defaultNames;
};

// Cleared by each test that reads it.
FontLibCalls& RecordedFontLibCalls();

}  // namespace palvex::test
