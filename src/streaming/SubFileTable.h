#pragma once
// The external PRC files a file structure refers to: per file the object
// that refers to it, the name it is stored under, where it was found, its
// version and its open handle.
//
// A stored name reaches the file system only as a relative path below the
// folder of the file that names it or below a search folder the caller set:
// backslashes become '/', and a name that is absolute, carries a drive
// letter, climbs with ".." or holds a NUL is refused. The folder a header
// stores is the writer's folder on another machine: it is kept as data and
// never searched. Candidates that are links, or that are no regular files,
// are not taken, so a name cannot lead out of the folders searched.

#include <cstdint>
#include <cstdio>

#include "base/RkPRCAllBase.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkDeserializationContext;
class RkSerializationWriteContext;

class PALVEX_API SubFileRecord {
public:
    // Copies share the texts and the open handle, which closes with the last
    // record holding it (lists of records copy their elements as they grow).
    SubFileRecord() = default;
    SubFileRecord(const SubFileRecord& other) = default;
    SubFileRecord& operator=(const SubFileRecord& other) = default;
    ~SubFileRecord();

    // The open handle: the file found, fast-checked through the same handle
    // and kept open; null when it is found nowhere or is no PRC file.
    std::FILE* Open(RkDeserialization& stream);
    std::FILE* OpenReferencedFile(RkDeserialization& stream) { return Open(stream); }
    // This record's handle released; version 0.
    void Close();
    void CloseReferencedFile() { Close(); }
    std::FILE* GetFile() const noexcept;
    // The resolved path kept from an earlier call, else the first folder
    // holding the file: the load request's file's own folder, then the read
    // parameters' search directories. Empty for a refused name.
    void ResolvePath(RkString& out, RkDeserialization& stream);
    void ResolveReferencedFilePath(RkString& out, RkDeserialization& stream) { ResolvePath(out, stream); }
    // The candidate in `folder` when a regular file is there, else empty; an
    // empty folder is no folder (never the working folder).
    static void TryFolder(RkString& out, const RkString& folder, const SubFileRecord& record);

    RkString Name;
    RkString Path;
    // Set at read when the stored name held a NUL, which the text drops.
    bool NameHeldNul = false;
    std::uint32_t Version = 0;

private:
    friend class SubFileTable;
    // An open file shared by the copies of a record, closed with the last.
    class Handle : public RkgCountedObject {
    public:
        explicit Handle(std::FILE* opened) noexcept : file(opened) {}
        ~Handle() override;
        std::FILE* Get() const noexcept { return file; }

    private:
        std::FILE* file;
    };
    RkgCountedPtr<Handle> file;
    // The searched folder Path was found in; empty when Path was given.
    RkString foundIn;
};

struct PALVEX_API SubFileEntry {
    RkgCountedPtr<RkPRCAllBase> Object;
    RkgCountedPtr<RkPRCAllBase> Carried;
    SubFileRecord Record;
};
using RkReferencedFileEntry = SubFileEntry;

PALVEX_API bool SameCountedObject(const RkgCountedPtr<RkPRCAllBase>& a, RkgCountedPtr<RkPRCAllBase> b);

class PALVEX_API SubFileTable {
public:
    SubFileTable() = default;
    SubFileTable(const RkgCountedPtr<RkPRCAllBase>& owner, const RkString& folder, const RkgArray<SubFileEntry>& entries,
                 const RkgArray<RkDeserializationContext*>& childReadContexts);
    SubFileTable(const SubFileTable&) = delete;
    SubFileTable& operator=(const SubFileTable&) = delete;
    // Deletes every child read context.
    ~SubFileTable();

    std::int32_t IndexOfObject(RkgCountedPtr<RkPRCAllBase> object) const;
    std::int32_t IndexOfName(const RkWChar* name) const;
    void GetEntryObject(const SubFileEntry& entry, RkgCountedPtr<RkPRCAllBase>& out) const { out = entry.Object; }
    void GetObjectByName(RkgCountedPtr<RkPRCAllBase>& out, const RkWChar* name) const;
    // False for the owner or an object without entry.
    bool GetSubFileName(RkgCountedPtr<RkPRCAllBase> object, RkString* out) const;
    std::int32_t SetEntryObject(RkgCountedPtr<RkPRCAllBase> object, RkgCountedPtr<RkPRCAllBase> replacement);
    // Handles of the other's entries (same count) go to entries without one;
    // 0xFFFFFFFF when the counts differ.
    std::uint32_t TakeOpenFiles(SubFileTable& other);

    // The write context of the sub-file whose entry holds the entity, null
    // when none does or the context list lacks it.
    RkSerializationWriteContext* FindSubFileContext(RkgCountedPtr<RkPRCAllBase> entity) const;

    // Appends an entry with its owned child context (may be null).
    void AddEntry(const SubFileEntry& entry, RkDeserializationContext* childContext);

    RkgCountedPtr<RkPRCAllBase> Owner;
    RkgArray<SubFileEntry> Entries;
    // The writer's folder as the header stores it: data, never a path.
    RkString Folder;
    RkgArray<RkDeserializationContext*> ChildReadContexts;
    SubFileRecord OwnFile;
    // Write side: the write contexts of the sub-files and the one being
    // written. Not owned.
    RkgArray<RkSerializationWriteContext*> WriteContexts;
    RkSerializationWriteContext* CurrentWriteContext = nullptr;
};

namespace palvex::detail {
// Whether the stored name must not reach the file system: absolute (a root,
// a drive letter), a ".." component, or a NUL held.
PALVEX_API bool IsRefusedSubFileName(const SubFileRecord& record);
// The stored name as a relative path below a search folder ('/'-separated,
// no "..", no root, no drive); empty when nothing usable is left.
PALVEX_API RkString SafeSubFileName(const RkString& stored);
}  // namespace palvex::detail
