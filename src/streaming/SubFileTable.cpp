/*
 * Finds, opens and looks up the external PRC files that a file structure names. Opening goes from
 * Open through ResolvePath, which tries the load request's folder and then the search directories
 * by way of TryFolder. What that search leaves in Path and foundIn decides how Open reaches the
 * file, and the handle is kept only once the fast check passes. Copies of a record share the
 * handle by reference count. The table pairs its lists by position: entry i goes with child read
 * context i and write context i, so the order of entries matters.
 */
#include "streaming/SubFileTable.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "base/RkTypeIds.h"
#include "base/runtime/RkModule.h"
#include "model/RkProductDefinition.h"
#include "model/options/RkInfoFastCheck.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkReadParameters.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/PrcReadOpen.h"
#include "streaming/RkPrcFastCheck.h"
#include "model/options/RkSerializationFileInfo.h"

namespace {

// A string object may hold no text at all; it counts as empty here, because building a u16string
// from a null pointer is undefined.
std::u16string Text(const RkString& s) { return s.GetText() != nullptr ? std::u16string(s.GetText()) : u""; }

std::string Narrow(const std::u16string& s) {
    const RkString wrapped(s.c_str());
    const std::unique_ptr<char[]> utf8(wrapped.ToNewUtf8());
    return utf8 ? std::string(utf8.get()) : std::string();
}

// Only A to Z are folded, byte by byte: "Part.PRC" equals "part.prc", while UTF-8 bytes of
// accented letters must match exactly.
bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// A regular file that is no link.
bool IsPlainFile(const std::string& path) {
    struct stat info {};
    // lstat describes the link itself where stat would follow it, so a link to a regular file
    // fails the test.
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// No component below the folder may be a link.
bool NoLinkBelow(const std::string& folder, const std::string& relative) {
    // For folder "/a" and relative "b/c/x.prc" the loop tests "/a/b", then "/a/b/c", and returns
    // true at the leaf, which the caller tests itself. The folder as given is not tested.
    std::string at = folder;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = relative.find('/', start);
        if (slash == std::string::npos) {
            return true;
        }
        if (!at.empty()) {
            at += '/';
        }
        at.append(relative, start, slash - start);
        struct stat info {};
        if (lstat(at.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            return false;
        }
        start = slash + 1;
    }
}

// The exact name, else the first entry of its folder equal to it ignoring
// ASCII case (how Windows matches names); empty when neither is a plain file.
std::string FindInFolder(const std::string& folder, const std::string& relative) {
    const std::string joined = folder.empty() ? relative : folder + "/" + relative;
    if (!NoLinkBelow(folder, relative)) {
        return std::string();
    }
    if (IsPlainFile(joined)) {
        return joined;
    }
    const std::size_t slash = joined.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : joined.substr(0, slash);
    const std::string leaf = slash == std::string::npos ? joined : joined.substr(slash + 1);
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) {
        return std::string();
    }
    std::string found;
    // Only the leaf is matched without regard to case; the folders before it were taken as
    // spelled. A match that is no plain file does not end the search, and among several that fit,
    // the order of readdir decides.
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (EqualIgnoringAsciiCase(name, leaf)) {
            const std::string candidate = slash == std::string::npos ? name : directory + "/" + name;
            if (IsPlainFile(candidate)) {
                found = candidate;
                break;
            }
        }
    }
    closedir(dir);
    return found;
}

}  // namespace

// fclose also closes the descriptor that fdopen took over in Open, so nothing else may close it.
SubFileRecord::Handle::~Handle() { std::fclose(file); }

namespace palvex::detail {

namespace {

// The stored name with both separators as '/'.
std::u16string SlashedName(const RkString& stored) {
    std::u16string name = Text(stored);
    for (char16_t& c : name) {
        if (c == u'\\') {
            c = u'/';
        }
    }
    return name;
}

// Tested after the separators are turned, so a leading backslash counts as a root too.
bool IsAbsoluteName(const std::u16string& name) { return !name.empty() && name[0] == u'/'; }

// Any character before the colon counts, and no slash need follow: "C:x.prc" is caught as well as
// "C:/x.prc".
bool HasDriveName(const std::u16string& name) { return name.size() >= 2 && name[1] == u':'; }

// A ".." component anywhere in the name.
bool ClimbsOut(const std::u16string& name) {
    // Whole components are compared, so "a..b" passes and "a/.." does not: the second round starts
    // at 2, ends at 4 and finds "..". The last round leaves start at size + 1, which ends the
    // loop.
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find(u'/', start);
        if (end == std::u16string::npos) {
            end = name.size();
        }
        if (name.compare(start, end - start, u"..") == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

bool IsRefusedSubFileName(const SubFileRecord& record) {
    // The text no longer shows the dropped NUL, so the flag is the only sign that the stored name
    // was a different one.
    if (record.NameHeldNul) {
        return true;
    }
    const std::u16string name = SlashedName(record.Name);
    return IsAbsoluteName(name) || HasDriveName(name) || ClimbsOut(name);
}

RkString SafeSubFileName(const RkString& stored) {
    std::u16string name = SlashedName(stored);
    const bool absolute = IsAbsoluteName(name);
    const bool drive = HasDriveName(name);
    const bool climbs = ClimbsOut(name);
    if (absolute || drive || climbs) {
        const std::size_t slash = name.rfind(u'/');
        // A name that breaks a rule is cut to its last component: "../a/x.prc" becomes "x.prc",
        // and "C:x.prc", having no slash, loses its first two characters. Other names keep their
        // folders.
        name = slash == std::u16string::npos ? name.substr(drive ? 2 : 0) : name.substr(slash + 1);
        // The last component can itself be "..", as in "a/..", and would still climb; it becomes
        // empty.
        if (name == u"..") {
            name.clear();
        }
    }
    return RkString(name.c_str());
}

}  // namespace palvex::detail

SubFileRecord::~SubFileRecord() { Close(); }

std::FILE* SubFileRecord::GetFile() const noexcept { return file.GetPointer() != nullptr ? file.GetPointer()->Get() : nullptr; }

void SubFileRecord::Close() {
    // The version belongs to the open handle and goes with it. Without a handle it stays as it is.
    // Other copies of the record keep their own reference and version.
    if (file.GetPointer() != nullptr) {
        file.Release();
        Version = 0;
    }
}

void SubFileRecord::TryFolder(RkString& out, const RkString& folder, const SubFileRecord& record) {
    out = RkString(u"");
    if (folder.IsEmpty() || palvex::detail::IsRefusedSubFileName(record)) {
        return;
    }
    // Refused names have already returned, so this step only turns separators: "parts\a.prc" is
    // looked up as "parts/a.prc".
    const std::u16string name = Text(palvex::detail::SafeSubFileName(record.Name));
    if (name.empty()) {
        return;
    }
    const std::string found = FindInFolder(Narrow(Text(folder)), Narrow(name));
    if (!found.empty()) {
        Utf8ToRkString(found.c_str(), out);
    }
}

void SubFileRecord::ResolvePath(RkString& out, RkDeserialization& stream) {
    // A path already set ends the search at once and leaves foundIn alone, so Open still knows
    // whether the path came from a searched folder.
    if (!Path.IsEmpty()) {
        out = Path;
        return;
    }
    out = RkString(u"");
    if (palvex::detail::IsRefusedSubFileName(*this)) {
        return;
    }
    RkInfoLoadFile* request = stream.GetStatusRecord();
    if (request != nullptr && !request->FilePath.IsEmpty()) {
        auto folder = std::make_unique<RkWChar[]>(RkMaxPath);
        folder[0] = u'\0';
        if (SplitFilePath(request->FilePath.GetText(), folder.get(), nullptr, nullptr)) {
            // A file named without a folder lies in the working folder: there,
            // and only there, "." is the folder of the file that names it.
            const RkWChar* const own = folder[0] != u'\0'              ? folder.get()
                                       : request->FilePath.GetText()[0] == u'/' ? u"/"
                                                                                 : u".";
            TryFolder(out, RkString(own), *this);
            // foundIn has to follow each try, because Open uses it to open the file below that
            // same folder.
            foundIn = out.IsEmpty() ? RkString() : RkString(own);
        }
    }
    if (out.IsEmpty() && request != nullptr && request->ReadParameters != nullptr) {
        const RkgArray<RkAssemblySearchItem>& items = request->ReadParameters->AssemblyOptions.SearchOptions.SearchItems;
        // Directories are tried in list order and the first hit stops the loop, so earlier ones
        // take precedence.
        for (std::uint32_t i = 0; out.IsEmpty() && i < items.size; ++i) {
            TryFolder(out, items.data[i].Directory, *this);
            foundIn = out.IsEmpty() ? RkString() : items.data[i].Directory;
        }
    }
    // Only a hit is remembered; after a miss the next call searches again.
    if (!out.IsEmpty()) {
        Path = out;
    }
}

std::FILE* SubFileRecord::Open(RkDeserialization& stream) {
    // A second call returns the same FILE without rewinding it. The record owns it, so callers
    // must not close it.
    if (file.GetPointer() != nullptr) {
        return GetFile();
    }
    RkString path;
    ResolvePath(path, stream);
    if (path.IsEmpty()) {
        return nullptr;
    }
    // One handle for the check and the read: the file checked is the file read.
    // A path found below a searched folder is opened component by component
    // from that folder, so a link put in since the search is refused; a path
    // given as it is opens as it is.
    const std::unique_ptr<char[]> utf8(path.ToNewUtf8());
    const std::string full = utf8 ? std::string(utf8.get()) : std::string();
    const std::string below = foundIn.IsEmpty() ? std::string() : Narrow(Text(foundIn));
    int fd = -1;
    // With below "/a" and full "/a/b/x.prc", the character at index 2 is '/', and "b/x.prc" is
    // opened below "/a". The separator test keeps "/ab/x.prc" from passing as a path below "/a".
    if (!below.empty() && full.size() > below.size() + 1 && full.compare(0, below.size(), below) == 0 &&
        full[below.size()] == '/') {
        fd = palvex::detail::OpenPrcFileBelow(below.c_str(), full.c_str() + below.size() + 1);
    } else if (utf8) {
        fd = palvex::detail::OpenPrcFileDescriptor(utf8.get(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    // The type is read from the descriptor, not the path, so it describes the file actually
    // opened. A directory can be opened for reading too and is turned away here.
    std::FILE* opened = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? fdopen(fd, "rb") : nullptr;
    if (opened == nullptr) {
        // Without a FILE nothing owns the descriptor yet, so it is closed by hand.
        close(fd);
        return nullptr;
    }
    // The handle takes ownership before the check, so the early return below closes the file.
    // Version and file are set only after success.
    RkgCountedPtr<Handle> held(new Handle(opened));
    RkInfoFastCheck check(path);
    RkSerializationFileInfo fileInfo;
    if (palvex::detail::PrcFastCheckFile(opened, check, fileInfo) != 0) {
        return nullptr;
    }
    Version = fileInfo.Version;
    file = held;
    return GetFile();
}

// Identity, not equal content, is compared; two null pointers count as the same object.
bool SameCountedObject(const RkgCountedPtr<RkPRCAllBase>& a, RkgCountedPtr<RkPRCAllBase> b) {
    return a.GetPointer() == b.GetPointer();
}

// The table takes ownership of the child read contexts given here; the caller must not delete
// them.
SubFileTable::SubFileTable(const RkgCountedPtr<RkPRCAllBase>& owner, const RkString& folder,
                           const RkgArray<SubFileEntry>& entries,
                           const RkgArray<RkDeserializationContext*>& childReadContexts)
    : Owner(owner), Entries(entries), Folder(folder), ChildReadContexts(childReadContexts) {}

SubFileTable::~SubFileTable() {
    // A null context is harmless to delete, but one listed twice would be deleted twice. The write
    // contexts are not touched.
    for (std::uint32_t i = 0; i < ChildReadContexts.size; ++i) {
        delete ChildReadContexts.data[i];
    }
}

// Both lists grow together, so a null context is appended as well to keep the positions aligned.
void SubFileTable::AddEntry(const SubFileEntry& entry, RkDeserializationContext* childContext) {
    Entries.Append(entry);
    ChildReadContexts.Append(childContext);
}

// The first match wins. A null object matches an entry whose Object is null.
std::int32_t SubFileTable::IndexOfObject(RkgCountedPtr<RkPRCAllBase> object) const {
    for (std::uint32_t i = 0; i < Entries.size; ++i) {
        if (SameCountedObject(Entries.data[i].Object, object)) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

RkSerializationWriteContext* SubFileTable::FindSubFileContext(RkgCountedPtr<RkPRCAllBase> entity) const {
    // The main object is written in the file itself, in no sub-file.
    if (!entity || SameCountedObject(Owner, entity)) {
        return nullptr;
    }
    // A definition whose content lives in its sons is written where its
    // first unsplit definition is.
    if (entity->IsOfType(kRkProductDefinitionType)) {
        auto* definition = static_cast<RkProductDefinition*>(entity.GetPointer());
        if ((definition->Status().flags & RkProductStatus::kInternalFlag) != 0) {
            entity = RkgCountedPtr<RkPRCAllBase>(definition->FirstUnsplitDefinition());
            if (!entity) {
                return nullptr;
            }
        }
    }
    // Entry i is written in the i-th sub-file context.
    const std::int32_t at = IndexOfObject(entity);
    // The context list can be shorter than the entries: an entity at index 2 with two contexts
    // gives null. The sign is tested first because -1 would turn into a huge unsigned index.
    return at >= 0 && static_cast<std::uint32_t>(at) < WriteContexts.size ? WriteContexts.data[at] : nullptr;
}

std::int32_t SubFileTable::IndexOfName(const RkWChar* name) const {
    for (std::uint32_t i = 0; i < Entries.size; ++i) {
        if (Entries.data[i].Record.Name.Compare(name) == 0) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// A miss sets `out` to null, so no earlier object is left in it.
void SubFileTable::GetObjectByName(RkgCountedPtr<RkPRCAllBase>& out, const RkWChar* name) const {
    const std::int32_t at = IndexOfName(name);
    out = at >= 0 ? Entries.data[at].Object : RkgCountedPtr<RkPRCAllBase>();
}

// `out` may be null when only the answer is wanted, and it is left unchanged when the result is
// false.
bool SubFileTable::GetSubFileName(RkgCountedPtr<RkPRCAllBase> object, RkString* out) const {
    if (SameCountedObject(Owner, object)) {
        return false;
    }
    const std::int32_t at = IndexOfObject(object);
    if (at < 0) {
        return false;
    }
    if (out != nullptr) {
        *out = Entries.data[at].Record.Name;
    }
    return true;
}

std::int32_t SubFileTable::SetEntryObject(RkgCountedPtr<RkPRCAllBase> object,
                                          RkgCountedPtr<RkPRCAllBase> replacement) {
    const std::int32_t at = IndexOfObject(object);
    if (at < 0) {
        return -1;
    }
    // Only the object changes; the record and the position stay, so the contexts still match. With
    // duplicates, just the first entry is changed.
    Entries.data[at].Object = replacement;
    return 0;
}

std::uint32_t SubFileTable::TakeOpenFiles(SubFileTable& other) {
    // Entries are paired by position alone, with no look at names or objects; when the counts
    // differ nothing is moved.
    if (Entries.size != other.Entries.size) {
        return 0xFFFFFFFF;
    }
    const auto take = [](SubFileRecord& into, SubFileRecord& from) {
        if (into.file.GetPointer() == nullptr) {
            // The reference is taken before the other side lets go, so the count never reaches
            // zero and the file stays open.
            into.file = from.file;
            into.Version = from.Version;
            from.file.Release();
        }
    };
    for (std::uint32_t i = 0; i < Entries.size; ++i) {
        take(Entries.data[i].Record, other.Entries.data[i].Record);
    }
    take(OwnFile, other.OwnFile);
    return 0;
}
