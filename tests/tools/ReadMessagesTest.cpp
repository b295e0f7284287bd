// The one line the host prints for a file that did not read: each load code
// with all its facts, and the wording left when facts are missing.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "ReadMessages.h"

namespace {

using palvex::host::ReadFacts;

// One case of the table: the facts handed to ReadFailureLine and the whole text expected back for
// a file given as in.prc. The name shows up only in the trace of a failing row.
struct Row {
    const char* name;
    ReadFacts facts;
    const char* line;
};

// Sets the code alone and leaves the rest of ReadFacts at its defaults, so a row built straight
// from this call stands for a failure about which nothing more is known.
ReadFacts Facts(std::int32_t code) {
    ReadFacts facts;
    facts.code = code;
    return facts;
}

// Each push_back copies the facts, so a block goes on changing the same object for its next row. A
// row therefore inherits whatever the rows above it set and did not undo, and reordering rows
// inside a block changes what they test.
std::vector<Row> Rows() {
    std::vector<Row> rows;
    {
        ReadFacts f = Facts(-1002);
        f.systemError = ENOENT;
        rows.push_back({"missing", f, "palvex: in.prc: cannot open: No such file or directory"});
        f.systemError = EISDIR;
        rows.push_back({"directory", f, "palvex: in.prc: cannot open: Is a directory"});
        // Zero stands for an unknown reason: the colon and the system's text both drop out of the
        // line.
        f.systemError = 0;
        rows.push_back({"open failed, reason unknown", f, "palvex: in.prc: cannot open"});
    }
    {
        ReadFacts f = Facts(-1003);
        f.firstBytes = std::string("hel");
        rows.push_back({"text", f, "palvex: in.prc: not a PRC file (starts with 68 65 6c)"});
        // The explicit length of 2 keeps the zero byte, which would otherwise end the string after
        // ff. The high byte also shows that bytes print as two digits, without sign extension.
        f.firstBytes = std::string("\xff\x00", 2);
        rows.push_back({"two bytes, high and zero", f, "palvex: in.prc: not a PRC file (starts with ff 00)"});
        f.firstBytes = std::string();
        rows.push_back({"empty", f, "palvex: in.prc: not a PRC file (empty)"});
        // Unset differs from empty: an empty value printed "(empty)" in the row above, while an
        // unset one leaves the brackets out altogether.
        f.firstBytes.reset();
        rows.push_back({"bytes unknown", f, "palvex: in.prc: not a PRC file"});
    }
    {
        ReadFacts f = Facts(-1007);
        f.version = 9000;
        f.newestVersion = 8227;
        rows.push_back({"too new", f,
                        "palvex: in.prc: PRC version 9000 needs a newer reader (this one reads up to 8227)"});
        // The newest readable version stays at 8227, so the line loses only the file's own number.
        f.version.reset();
        rows.push_back({"too new, version unknown", f,
                        "palvex: in.prc: PRC version needs a newer reader (this one reads up to 8227)"});
    }
    {
        ReadFacts f = Facts(-1006);
        // A reference into f, so each write through it changes the facts that the next push_back
        // copies.
        RkReadFailure& failure = f.failure;
        failure.What = RkReadFailure::kDamaged;
        failure.Section = RkReadSection::kTree;
        failure.EntityType = 310;
        failure.BitOffset = 1234;
        failure.Reason = RkString("count above the bits left");
        rows.push_back({"damaged, every fact", f,
                        "palvex: in.prc: damaged at section tree, entity type 310, bit 1234: count above the bits "
                        "left"});
        failure.EntityType = 0;
        failure.Reason = RkString("");
        rows.push_back({"damaged, section and bit", f, "palvex: in.prc: damaged at section tree, bit 1234"});
        // The bit offset is still 1234 here; the row shows that a bit is printed only together
        // with a section.
        failure.Section = RkReadSection::kNone;
        rows.push_back({"damaged, no section: no bit either", f, "palvex: in.prc: damaged"});
        rows.push_back({"damaged, nothing known", Facts(-1006), "palvex: in.prc: damaged"});
    }
    {
        ReadFacts f = Facts(-1006);
        RkReadFailure& failure = f.failure;
        // The code is -1006 as for damage, and this field picks the other wording. Section and bit
        // are set too, but stay out of the line as long as there is an entity type to name.
        failure.What = RkReadFailure::kNotReadYet;
        failure.Section = RkReadSection::kTessellation;
        failure.EntityType = 172;
        failure.EntityName = RkString("PRC_TYPE_TESS_3D");
        failure.BitOffset = 99;
        rows.push_back({"not read yet, named", f,
                        "palvex: in.prc: holds entity type 172 (PRC_TYPE_TESS_3D), which this version does not "
                        "read yet"});
        failure.EntityName = RkString("");
        rows.push_back({"not read yet, unnamed", f,
                        "palvex: in.prc: holds entity type 172, which this version does not read yet"});
        // Without a type there is nothing to name as unread, so the line falls back to the damage
        // wording and now uses the section and bit 99 set above.
        failure.EntityType = 0;
        rows.push_back({"not read yet without a type is damage", f,
                        "palvex: in.prc: damaged at section tessellation, bit 99"});
    }
    {
        // The reader's account wins over a bare code it did not set.
        ReadFacts f = Facts(0);
        f.failure.What = RkReadFailure::kDamaged;
        f.failure.Section = RkReadSection::kGeometry;
        f.failure.BitOffset = 8;
        rows.push_back({"failure without a code", f, "palvex: in.prc: damaged at section geometry, bit 8"});
    }
    // A code with no wording of its own in this table gets the general sentence with its number;
    // code 0 in the next row gets the same sentence without a status.
    rows.push_back({"memory", Facts(-1004), "palvex: in.prc: cannot be read (status -1004)"});
    rows.push_back({"no code", Facts(0), "palvex: in.prc: cannot be read"});
    return rows;
}

TEST(ReadMessagesTest, EachCodeSaysWhatWentWrongWithTheFactsItHas) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(palvex::host::ReadFailureLine("in.prc", row.facts), row.line);
    }
}

TEST(ReadMessagesTest, TheLineNamesTheFileAsGivenAndHasNoLineEnd) {
    ReadFacts f = Facts(-1002);
    f.systemError = EACCES;
    const std::string line = palvex::host::ReadFailureLine("/some dir/a b.prc", f);
    EXPECT_EQ(line, "palvex: /some dir/a b.prc: cannot open: Permission denied");
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

}  // namespace
