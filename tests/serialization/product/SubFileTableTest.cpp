// Referenced PRC files: the search on disk, opening and the table.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "base/RkPRCBase.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkReadParameters.h"
#include "streaming/SubFileTable.h"

namespace {

// A fresh folder of this run.
std::string MakeFolder(const std::string& name) {
    // The process id keeps runs at the same time apart, and remove_all clears what an earlier run
    // with the same id may have left.
    const std::string path = ::testing::TempDir() + "subfiles_" + std::to_string(getpid()) + "_" + name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    TempPathsOfThisRun::Add(path);
    return path;
}

void PutFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // ASSERT_NE returns from this helper only; after a failed open the calling test goes on.
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string Utf8(const RkString& s) {
    // ToNewUtf8 hands over a new array, which the unique_ptr frees; a null result becomes an empty
    // string.
    const std::unique_ptr<char[]> text(s.ToNewUtf8());
    return text ? std::string(text.get()) : std::string();
}

// Wires up what a path search needs: a context with the stored folder, a stream, and a request
// with the main file and search folders. parameters is declared before request, which takes its
// address. The stream keeps pointers to members of this object, so a copy would still refer to the
// original.
struct Search {
    RkDeserializationContext context;
    RkDeserialization stream;
    RkReadParameters parameters;
    RkInfoLoadFile request;

    Search(const std::string& mainFile, const std::string& tableFolder, const std::vector<std::string>& searchDirs)
        : request(RkString(mainFile.c_str()), &parameters) {
        stream.SetReadContext(&context);
        // Without a main file the request still carries the search folders.
        stream.GetStatusRecordSlot()->Record = &request;
        context.SubFiles().Folder = RkString(tableFolder.c_str());
        for (const std::string& d : searchDirs) {
            RkAssemblySearchItem item;
            item.Directory = RkString(d.c_str());
            parameters.AssemblyOptions.SearchOptions.SearchItems.Append(item);
        }
    }

    // Uses a new record for each name, because a record keeps the path it once resolved and would
    // not search again.
    std::string Resolve(const char16_t* name) {
        SubFileRecord record;
        record.Name = RkString(name);
        RkString path;
        record.ResolvePath(path, stream);
        return Utf8(path);
    }
};

TEST(SubFileSearchTest, TheMainFilesFolderComesFirstThenTheSearchDirectoriesNeverTheStoredFolder) {
    const std::string a = MakeFolder("a");
    const std::string b = MakeFolder("b");
    const std::string c = MakeFolder("c");
    const std::vector<std::uint8_t> tetra = LoadFixture("tess_tetra.prc");
    PutFile(a + "/sub.prc", tetra);
    PutFile(b + "/sub.prc", tetra);
    PutFile(b + "/onlyb.prc", tetra);
    PutFile(c + "/onlyc.prc", tetra);
    // Folder a is the main file's, b the stored one and c a search directory. sub.prc lies in a
    // and b and must come from a; onlyb.prc lies only in b and must not be found.
    Search search(a + "/main.prc", b, {c});
    EXPECT_EQ(search.Resolve(u"sub.prc"), a + "/sub.prc");
    // The folder the header stores is the writer's: kept, never searched.
    EXPECT_EQ(search.Resolve(u"onlyb.prc"), "");
    EXPECT_EQ(search.Resolve(u"onlyc.prc"), c + "/onlyc.prc");
    EXPECT_EQ(search.Resolve(u"nowhere.prc"), "");

    // A resolved path is kept, even when the file has gone.
    SubFileRecord record;
    record.Path = RkString(u"/gone/away.prc");
    RkString path;
    record.ResolvePath(path, search.stream);
    EXPECT_EQ(Utf8(path), "/gone/away.prc");
}

TEST(SubFileSearchTest, StoredNamesStayInsideTheFoldersSearched) {
    const std::string top = MakeFolder("top");
    const std::string inner = top + "/inner";
    mkdir(inner.c_str(), 0755);
    const std::vector<std::uint8_t> tetra = LoadFixture("tess_tetra.prc");
    PutFile(top + "/x.prc", tetra);
    PutFile(top + "/secret.prc", tetra);
    PutFile(inner + "/part.prc", tetra);
    mkdir((inner + "/deeper").c_str(), 0755);
    PutFile(inner + "/deeper/y.prc", tetra);
    // Both links sit inside the searched folder but lead out of it, one to a file and one to a
    // folder.
    symlink((top + "/secret.prc").c_str(), (inner + "/link.prc").c_str());
    symlink(top.c_str(), (inner + "/up").c_str());

    Search search("", "", {inner});
    // A name that is absolute or climbs is refused, even when its last
    // component would be found in the folder searched.
    PutFile(inner + "/x.prc", tetra);
    // Refusal goes by the form of the name. deeper/../x.prc would end inside the folder and is
    // refused all the same, and backslashes and drive letters count on this platform too.
    for (const char16_t* name : {u"../x.prc", u"/x.prc", u"\\x.prc", u"C:\\dir\\x.prc", u"C:x.prc",
                                 u"a\\..\\..\\x.prc", u"deeper/../x.prc", u"..\\inner\\x.prc"}) {
        EXPECT_EQ(search.Resolve(name), "") << Utf8(RkString(name));
    }
    EXPECT_EQ(search.Resolve(u"x.prc"), inner + "/x.prc");
    EXPECT_EQ(search.Resolve(u"./x.prc"), inner + "/./x.prc");
    // Letter case is ignored in the match, and the result has the spelling found on disk.
    EXPECT_EQ(search.Resolve(u"Part.PRC"), inner + "/part.prc");
    EXPECT_EQ(search.Resolve(u"deeper\\y.prc"), inner + "/deeper/y.prc");
    EXPECT_EQ(search.Resolve(u"link.prc"), "");
    EXPECT_EQ(search.Resolve(u"up/secret.prc"), "");
    EXPECT_EQ(search.Resolve(u".."), "");
    EXPECT_EQ(search.Resolve(u""), "");
}

TEST(SubFileSearchTest, AnEmptyFolderIsNeverTheWorkingFolder) {
    const std::string name = "subfile_bare_" + std::to_string(getpid()) + ".prc";
    // Written to the working folder itself, so a search that took an empty folder for the current
    // one would find it.
    PutFile(name, LoadFixture("tess_tetra.prc"));
    SubFileRecord record;
    record.Name = RkString(name.c_str());
    RkString path;
    SubFileRecord::TryFolder(path, RkString(u""), record);
    EXPECT_EQ(Utf8(path), "");
    // Nor is an empty stored folder, with no main file to take a folder from.
    Search search("", "", {});
    EXPECT_EQ(search.Resolve(record.Name.GetText()), "");
    // A main file named without a folder does lie in the working folder.
    Search beside("main.prc", "", {});
    EXPECT_EQ(beside.Resolve(record.Name.GetText()), "./" + name);
    // The file lies outside the folders made by MakeFolder, so it is removed by hand.
    std::remove(name.c_str());
}

TEST(SubFileSearchTest, ARefusedNameIsNeverResolvedNorOpened) {
    SubFileRecord held;
    held.Name = RkString(u"passwd");
    // The flag alone refuses the name: the same plain text without it is accepted further down.
    held.NameHeldNul = true;
    EXPECT_TRUE(palvex::detail::IsRefusedSubFileName(held));
    // The main file's folder, the stored folder and the search directory are all the same, so the
    // empty result is due to the name and not to the place.
    Search search("/etc/x.prc", "/etc", {"/etc"});
    RkString path;
    held.ResolvePath(path, search.stream);
    EXPECT_EQ(Utf8(path), "");
    EXPECT_EQ(held.Open(search.stream), nullptr);
    for (const char16_t* name : {u"/etc/passwd", u"../passwd", u"a/..", u"D:passwd"}) {
        SubFileRecord record;
        record.Name = RkString(name);
        EXPECT_TRUE(palvex::detail::IsRefusedSubFileName(record)) << Utf8(record.Name);
    }
    // Two dots count only as a whole path component; ..part.prc and a..b/c merely contain them.
    for (const char16_t* name : {u"passwd", u"sub/part.prc", u"..part.prc", u"a..b/c"}) {
        SubFileRecord record;
        record.Name = RkString(name);
        EXPECT_FALSE(palvex::detail::IsRefusedSubFileName(record)) << Utf8(record.Name);
    }
}

TEST(SubFileRecordTest, OpensOnlyFilesThatPassTheFastCheck) {
    const std::string d = MakeFolder("open");
    PutFile(d + "/good.prc", LoadFixture("tess_tetra.prc"));
    PutFile(d + "/bad.prc", std::vector<std::uint8_t>(64, 0x55));
    Search search("", "", {d});
    SubFileRecord good;
    good.Name = RkString(u"good.prc");
    std::FILE* handle = good.Open(search.stream);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(good.Version, 8137u);
    // The check has read the version from the file, yet the handle is back at the start for the
    // real read.
    EXPECT_EQ(std::ftell(handle), 0);
    // A second Open returns the handle already held and does not open the file twice.
    EXPECT_EQ(good.Open(search.stream), handle);
    good.Close();
    EXPECT_EQ(good.GetFile(), nullptr);
    EXPECT_EQ(good.Version, 0u);

    SubFileRecord bad;
    bad.Name = RkString(u"bad.prc");
    // The file exists and can be read, but 64 bytes of 0x55 fail the check, and no handle stays
    // behind.
    EXPECT_EQ(bad.Open(search.stream), nullptr);
    EXPECT_EQ(bad.GetFile(), nullptr);
}

TEST(SubFileRecordTest, AFolderSwappedForALinkAfterTheSearchIsNotOpenedThrough) {
    const std::string d = MakeFolder("swapped");
    const std::string away = MakeFolder("swapped_away");
    const std::vector<std::uint8_t> tetra = LoadFixture("tess_tetra.prc");
    std::filesystem::create_directories(d + "/sub/deeper");
    PutFile(d + "/sub/deeper/part.prc", tetra);
    std::filesystem::create_directories(away + "/deeper");
    PutFile(away + "/deeper/part.prc", tetra);
    Search search("", "", {d});

    SubFileRecord plain;
    plain.Name = RkString(u"sub\\deeper\\part.prc");
    ASSERT_NE(plain.Open(search.stream), nullptr) << "a real folder path opens";

    // Found while "sub" was a folder, then "sub" made a link elsewhere: each
    // component is opened again, none through a link.
    SubFileRecord record;
    record.Name = RkString(u"sub/deeper/part.prc");
    RkString path;
    // Resolving first stores the path in the record, so the later Open works from a path found
    // before the folder was swapped.
    record.ResolvePath(path, search.stream);
    ASSERT_EQ(Utf8(path), d + "/sub/deeper/part.prc");
    std::filesystem::rename(d + "/sub", d + "/sub.moved");
    // The folder behind the link has the same layout and a valid file, so only the link itself can
    // make Open fail.
    std::filesystem::create_directory_symlink(away, d + "/sub");
    EXPECT_EQ(record.Open(search.stream), nullptr);
    EXPECT_EQ(record.GetFile(), nullptr);
    // So too a link in place of the file's own folder.
    SubFileRecord inner;
    inner.Name = RkString(u"sub.moved/deeper/part.prc");
    inner.ResolvePath(path, search.stream);
    std::filesystem::rename(d + "/sub.moved/deeper", d + "/sub.moved/deeper.moved");
    std::filesystem::create_directory_symlink(away + "/deeper", d + "/sub.moved/deeper");
    EXPECT_EQ(inner.Open(search.stream), nullptr);
}

TEST(SubFileTableTest, NamesObjectsAndOpenFilesMoveBetweenTables) {
    const std::string d = MakeFolder("table");
    PutFile(d + "/s.prc", LoadFixture("tess_tetra.prc"));
    RkgCountedPtr<RkPRCAllBase> owner(new RkPRCBase());
    RkgCountedPtr<RkPRCAllBase> part(new RkPRCBase());
    RkgCountedPtr<RkPRCAllBase> other(new RkPRCBase());
    SubFileTable table;
    table.Owner = owner;
    SubFileEntry ownEntry;
    ownEntry.Object = owner;
    ownEntry.Record.Name = RkString(u"own.prc");
    SubFileEntry partEntry;
    partEntry.Object = part;
    partEntry.Record.Name = RkString(u"s.prc");
    table.AddEntry(ownEntry, new RkDeserializationContext());
    table.AddEntry(partEntry, nullptr);
    RkString name;
    // The owner has an entry with a name, but it is the table's own file and so is not reported as
    // a sub-file.
    EXPECT_FALSE(table.GetSubFileName(owner, &name));
    EXPECT_TRUE(table.GetSubFileName(part, &name));
    EXPECT_TRUE(name == RkString(u"s.prc"));
    EXPECT_FALSE(table.GetSubFileName(other, nullptr));
    EXPECT_EQ(table.IndexOfName(u"s.prc"), 1);
    // 0 means success and is not an index: the changed entry is at 1. The repeat gives -1 because
    // part is no longer in the table.
    EXPECT_EQ(table.SetEntryObject(part, other), 0);
    EXPECT_EQ(table.IndexOfObject(other), 1);
    EXPECT_EQ(table.SetEntryObject(part, other), -1);

    SubFileTable source;
    source.AddEntry(ownEntry, nullptr);
    source.AddEntry(partEntry, nullptr);
    Search search("", "", {d});
    std::FILE* handle = source.Entries.data[1].Record.Open(search.stream);
    ASSERT_NE(handle, nullptr);
    SubFileTable smaller;
    // An empty table cannot take files from one with two entries. The call reports failure and the
    // source keeps its handle.
    EXPECT_EQ(smaller.TakeOpenFiles(source), 0xFFFFFFFFu);
    EXPECT_EQ(source.Entries.data[1].Record.GetFile(), handle);
    // The handle moves at index 1, although that entry now holds other in table and part in
    // source. The source's slot becomes null, so only one record is left to close the file.
    EXPECT_EQ(table.TakeOpenFiles(source), 0u);
    EXPECT_EQ(table.Entries.data[1].Record.GetFile(), handle);
    EXPECT_EQ(source.Entries.data[1].Record.GetFile(), nullptr);
}

}  // namespace
