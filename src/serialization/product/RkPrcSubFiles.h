#pragma once
// Splitting a saved model into several PRC files: the identity hook decides,
// before anything is written, which file structures go to files of their own
// (and under which UUID and path); the written hook hears of each file
// structure written to a sub-file and of the last one written in full.

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "streaming/RkFileStructureIdentity.h"

class RkSerialization;
class RkSerializationWriteContext;

// The hook edits the `count` entries, one per file structure in the order of
// the model's child contexts; `dependencies` holds one row per file
// structure: its index, the number n of file structures it refers to, then
// those n indices.
using RkFileStructureIdentityHook = void (*)(RkFileStructureIdentity* entries, std::uint32_t count,
                                             const RkgArray<std::uint32_t>& dependencies);
// The file name of the file structure's first root occurrence, and its identity.
using RkFileStructureWrittenHook = void (*)(const RkString& fileName, const RkFileStructureIdentity& identity);

// Both hooks are process-wide and stay until replaced; null switches one off.
// Each answers the hook it was given.
PALVEX_API RkFileStructureIdentityHook SetFileStructureIdentityHook(RkFileStructureIdentityHook hook);
PALVEX_API RkFileStructureWrittenHook SetFileStructureWrittenHook(RkFileStructureWrittenHook hook);

// Without identity hook 1 and nothing changes. Else the hook receives every
// child's UUID and the file name of its first root occurrence, and the
// children take the identities it leaves; the file structures that hold a
// root of the model are then written in full whatever it asked. 0 when a
// child lacks a file structure, a first root occurrence or its product
// information (the hook is not called); 200 when a file structure went
// missing after the call.
PALVEX_API std::uint32_t ApplyFileStructureIdentityHook(RkSerializationWriteContext& context);
// The rows of the children's references, as the identity hook receives them.
// Answers 1.
PALVEX_API std::uint32_t BuildFileStructureDependencyTable(const RkgArray<RkSerializationWriteContext*>& children,
                                                           RkgArray<std::uint32_t>& out);
// With the identity hook, the dependency table of the context's children
// becomes one of its uncompressed files. 1, or 0 after a trace.
PALVEX_API std::uint32_t RegisterFileStructureDependencies(RkSerializationWriteContext& context,
                                                           RkgArray<std::uint8_t>& bytes);
// The table as bytes (four per value, low byte first), added once to the
// context's uncompressed files, uncompressed. Answers 1.
PALVEX_API std::uint32_t RegisterDependencyTable(RkSerializationWriteContext& context,
                                                 const RkgArray<std::uint32_t>& table, RkgArray<std::uint8_t>& bytes);
// Tells the written hook about the child's file structure. 1 (also without
// hook), or 0 when it has no first root occurrence with product information.
PALVEX_API std::uint32_t NotifyFileStructureWritten(RkSerializationWriteContext& child);

// Writes the child's file structure, at position `index` among the model's,
// with every file structure it needs before it in reference form, into the
// folder of the file being written (the writer data's file name) under the
// last component of the path its identity names: that path may come from a
// file read earlier, so it never leads out of the output folder. Its write
// kind is 5 afterwards; it stays 1 (the main file holds it in full) when there
// is no output file, no usable name, the name is the output file itself or a
// symbolic link, or the sub-file cannot be written whole.
PALVEX_API void WritePrcSubFile(RkSerializationWriteContext& child, RkSerialization& outer, std::uint32_t index);
// The file structure at `index` after every one it refers to, each once, in
// `order` (positions in `children`); `table` gets the row of each: its
// position in `order`, its number of references, their positions in `order`.
// 1, or 0 after a trace for a position outside `children`.
PALVEX_API std::uint32_t ComputeSubFileClosure(const RkgArray<RkSerializationWriteContext*>& children,
                                               std::uint32_t index, RkgArray<std::uint32_t>& order,
                                               RkgArray<std::uint32_t>& table);
// Closes `handle` when open, then opens `path` (UTF-8 at the system) in
// `mode`. Null for an empty path, a path that cannot be opened, and a path
// naming `writtenFile` (the file being written, which it would destroy).
PALVEX_API std::FILE* OpenSubFile(std::FILE*& handle, const RkString& path, const char* mode,
                                  const RkString& writtenFile = RkString());
// The model-file entity of a sub-file: one root, the child's occurrence
// records count as its position, the indices of `subFile`'s children from
// the last down to 0.
PALVEX_API void WritePrcSubFileEntity(RkSerialization& stream, RkSerializationWriteContext& subFile,
                                      RkSerializationWriteContext& child);

namespace palvex::detail {

// The name a sub-file takes in the output folder: the last component of
// `stored`, either separator counting (writers on Windows store
// "C:\\parts\\a.prc"). Empty when nothing usable is left: an empty last
// component, "." or "..".
PALVEX_API std::string SubFileLeaf(const std::string& stored);

// A sub-file being written: a fresh temporary file beside the final name,
// created with O_CREAT|O_EXCL|O_NOFOLLOW, renamed over the final name by
// Commit. Whatever was not committed is removed. An existing regular file of
// the final name is replaced, as a save replaces what it is asked to produce;
// a symbolic link there is refused and left alone, and so is its target.
class PALVEX_API SubFileOutput {
public:
    // `mainFile` is the file being written (UTF-8); the sub-file goes beside
    // it under SubFileLeaf(`stored`). File() is null when it is refused.
    SubFileOutput(const std::string& mainFile, const std::string& stored);
    SubFileOutput(const SubFileOutput&) = delete;
    SubFileOutput& operator=(const SubFileOutput&) = delete;
    ~SubFileOutput();

    std::FILE* File() const { return file; }
    // The final path, empty when refused before a name was found.
    const std::string& Path() const { return path; }
    // Closes the file and puts it in place. False, and nothing in place,
    // when a write or the close failed or the name became a symbolic link or
    // a folder.
    bool Commit();

private:
    std::FILE* file = nullptr;
    std::string path;
    std::string temporary;
};

}  // namespace palvex::detail
