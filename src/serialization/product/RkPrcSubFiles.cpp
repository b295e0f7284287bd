// The identity and written hooks, the dependency table that goes with them,
// and the write of one file structure into a PRC file of its own: the file
// structures it needs in reference form, itself in full, then a model-file
// entity with one root.

#include "serialization/product/RkPrcSubFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <memory>
#include <vector>

#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "streaming/RkWriterData.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/ExclusiveSiblingFile.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/graphics/RkPictureStreaming.h"
#include "serialization/product/RkFileStructureSections.h"
#include "serialization/product/RkPrcModelFile.h"

namespace {

// Prepares the split of a save into several PRC files and writes the sub-files. The identity hook
// first settles each child's UUID, path and write kind; child indices then drive the dependency
// table, the closure and the sub-file write. A sub-file is built in a temporary context that lists
// the closure's contexts, and goes to a temporary file renamed into place at the end. The child's
// write kind carries the outcome back: reference form once the rename succeeded, in full
// otherwise. The hook pointers are state shared by the whole process.
constexpr std::uint32_t kHookLostFileStructure = 200;
constexpr std::uint32_t kSubFileCapacity = 1000000;
// Serves two ends: the table entry for a reference that has no place yet, and the answer of Seek
// that means failure.
constexpr std::uint32_t kNoPosition = 0xFFFFFFFF;
constexpr std::uint32_t kSchemaVersion = 7094;
constexpr std::uint32_t kFromEnd = 1;
constexpr std::uint32_t kFromStart = 2;

RkFileStructureIdentityHook identityHook = nullptr;
RkFileStructureWrittenHook writtenHook = nullptr;

std::uint32_t Trace(std::uint32_t line) { return TraceReadError(1, __FILE__, line); }

// The place in this array is the index that GetReferencedSubFiles entries, the dependency table
// and WritePrcSubFile's `index` all use, so the order of the child contexts must be kept. The
// pointers still belong to the context.
RkgArray<RkSerializationWriteContext*> ChildrenOf(const RkSerializationWriteContext& context) {
    RkgArray<RkSerializationWriteContext*> children;
    for (std::uint32_t i = 0; i < context.GetChildCount(); ++i) {
        children.Append(GetChildContext(context, i));
    }
    return children;
}

// The effective product information of the first root occurrence of the
// child's file structure; null when any of them is missing.
const RkProductInformation* FirstRootInformation(const RkSerializationWriteContext& child) {
    const RkFileStructure* structure = child.FileStructureRecord().FileStructure();
    if (structure == nullptr || structure->ProductOccurences().size == 0) {
        return nullptr;
    }
    const RkProductOccurence* root = structure->ProductOccurences().data[0].GetPointer();
    return root != nullptr ? root->GetEffectiveProductInformation().Get() : nullptr;
}

// A conversion that yields null becomes an empty string, which callers treat as having no name.
std::string Utf8(const RkString& text) {
    const std::unique_ptr<char[]> narrow(text.ToNewUtf8());
    return narrow ? std::string(narrow.get()) : std::string();
}

// Two spellings of one existing file, or one spelling.
bool SamePlainFile(const std::string& path, const std::string& other) {
    if (path == other) {
        return true;
    }
    // stat follows symbolic links, so a link and its target compare equal by device and inode.
    // Both paths must exist; differently spelled paths where one is absent count as different
    // files.
    struct stat first {};
    struct stat second {};
    return ::stat(path.c_str(), &first) == 0 && ::stat(other.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool SameFile(const RkString& path, const RkString& other) {
    // An empty `other` means there is no file to protect, which is how OpenSubFile's default
    // argument turns the check off.
    if (other.IsEmpty()) {
        return false;
    }
    if (path == other) {
        return true;
    }
    // Two spellings of one file: the output being written already exists.
    const std::string a = Utf8(path);
    const std::string b = Utf8(other);
    return !a.empty() && !b.empty() && SamePlainFile(a, b);
}

// The six offsets of the records written in reference form into a sub-file,
// put back when it is done: the main header is written from the same records.
class SavedOffsets {
public:
    // Has to come before the record is written, since the copy taken here is what the destructor
    // puts back.
    void Save(RkFileStructureContext& record) {
        records.push_back(&record);
        saved.push_back(record.GetSectionOffsets());
    }
    // Runs on every way out of the scope. The records are held by address, so they must outlive
    // this object.
    ~SavedOffsets() {
        for (std::size_t i = 0; i < records.size(); ++i) {
            records[i]->GetSectionOffsets() = saved[i];
        }
    }

private:
    std::vector<RkFileStructureContext*> records;
    std::vector<RkgArray<std::uint32_t>> saved;
};

}  // namespace

RkFileStructureIdentityHook SetFileStructureIdentityHook(RkFileStructureIdentityHook hook) {
    identityHook = hook;
    return hook;
}

RkFileStructureWrittenHook SetFileStructureWrittenHook(RkFileStructureWrittenHook hook) {
    writtenHook = hook;
    return hook;
}

// Rows vary in length and follow each other without a separator, so a reader steps by the count.
// With child 0 referring to 1 and 2, child 1 to none and child 2 to 1, the table is 0 2 1 2, 1 0,
// 2 1 1.
std::uint32_t BuildFileStructureDependencyTable(const RkgArray<RkSerializationWriteContext*>& children,
                                                RkgArray<std::uint32_t>& out) {
    out.Clear();
    for (std::uint32_t i = 0; i < children.size; ++i) {
        const RkgArray<std::uint32_t>& references = children.data[i]->GetReferencedSubFiles();
        out.Append(i);
        out.Append(references.size);
        for (std::uint32_t k = 0; k < references.size; ++k) {
            out.Append(references.data[k]);
        }
    }
    return 1;
}

std::uint32_t ApplyFileStructureIdentityHook(RkSerializationWriteContext& context) {
    if (identityHook == nullptr) {
        return 1;
    }
    const RkgArray<RkSerializationWriteContext*> children = ChildrenOf(context);
    // The library sizes the entries: the hook edits them, it cannot add any.
    std::unique_ptr<RkFileStructureIdentity[]> entries(new RkFileStructureIdentity[children.size + 1]);
    // Every entry is filled before the hook is called, so a child without product information
    // stops the split with no identity changed.
    for (std::uint32_t i = 0; i < children.size; ++i) {
        const RkProductInformation* information = FirstRootInformation(*children.data[i]);
        if (information == nullptr) {
            return 0;
        }
        entries[i].Path = *information->GetFileName();
        entries[i].Uuid = *children.data[i]->FileStructureRecord().GetFileStructureUuid();
    }
    RkgArray<std::uint32_t> table;
    BuildFileStructureDependencyTable(children, table);
    identityHook(entries.get(), children.size, table);
    for (std::uint32_t i = 0; i < children.size; ++i) {
        RkFileStructureContext& record = children.data[i]->FileStructureRecord();
        RkFileStructure* structure = record.FileStructure();
        if (structure == nullptr) {
            return kHookLostFileStructure;
        }
        // The UUID goes to the file structure as well as to the identity, so that both agree on
        // what the hook chose.
        record.Identity() = entries[i];
        structure->SetFileStructureUuid(entries[i].Uuid);
    }
    // A file structure holding a root of the model is always written in full.
    RkgArray<RkProductOccurenceRecord>& roots = context.RootRecords();
    for (std::uint32_t i = 0; i < roots.size; ++i) {
        if (RkSerializationWriteContext* holder = roots.data[i].ExternalDataReference.WriteContext) {
            holder->FileStructureRecord().Identity().WriteKind = RkFileStructureIdentity::kInFull;
        }
    }
    return 1;
}

std::uint32_t RegisterDependencyTable(RkSerializationWriteContext& context, const RkgArray<std::uint32_t>& table,
                                      RkgArray<std::uint8_t>& bytes) {
    bytes.Clear();
    for (std::uint32_t i = 0; i < table.size; ++i) {
        for (std::uint32_t b = 0; b < 4; ++b) {
            // The shift fixes the byte order whatever the machine: 258 becomes 2, 1, 0, 0.
            bytes.Append(static_cast<std::uint8_t>(table.data[i] >> (8 * b)));
        }
    }
    // A negative answer means no stored file has these bytes, so registering an equal table twice
    // keeps one copy.
    if (FindUncompressedFile(context, bytes, false) < 0) {
        RkUncompressedFile file;
        file.Bytes = bytes;
        context.UncompressedFiles().Append(file);
    }
    return 1;
}

std::uint32_t RegisterFileStructureDependencies(RkSerializationWriteContext& context, RkgArray<std::uint8_t>& bytes) {
    if (identityHook == nullptr) {
        return 1;
    }
    RkgArray<std::uint32_t> table;
    if (BuildFileStructureDependencyTable(ChildrenOf(context), table) == 0) {
        return Trace(__LINE__);
    }
    return RegisterDependencyTable(context, table, bytes) != 0 ? 1 : Trace(__LINE__);
}

std::uint32_t NotifyFileStructureWritten(RkSerializationWriteContext& child) {
    if (writtenHook == nullptr) {
        return 1;
    }
    const RkProductInformation* information = FirstRootInformation(child);
    if (information == nullptr) {
        return 0;
    }
    writtenHook(*information->GetFileName(), child.FileStructureRecord().Identity());
    return 1;
}

// A file structure enters `order` only once its references are done, so `index` comes last. If 0
// refers to 1 and 2, and 1 refers to 2, `order` is 2, 1, 0 and the table is 0 0, 1 1 0, 2 2 1 0.
std::uint32_t ComputeSubFileClosure(const RkgArray<RkSerializationWriteContext*>& children, std::uint32_t index,
                                    RkgArray<std::uint32_t>& order, RkgArray<std::uint32_t>& table) {
    order.Clear();
    table.Clear();
    if (index >= children.size) {
        return Trace(__LINE__);
    }
    std::vector<std::uint8_t> visited(children.size, 0);
    std::vector<std::uint32_t> position(children.size, kNoPosition);
    // Depth first without recursion: each entry is a child and how many of
    // its references were visited.
    struct Step {
        std::uint32_t child;
        std::uint32_t next;
    };
    std::vector<Step> pending{{index, 0}};
    // Marked when pushed, not when finished, so that a cycle or a second reference to the same
    // child never pushes it again and the loop ends.
    visited[index] = 1;
    while (!pending.empty()) {
        Step& step = pending.back();
        const RkgArray<std::uint32_t>& references = children.data[step.child]->GetReferencedSubFiles();
        if (step.next < references.size) {
            // The counter advances before the push below, which may move the vector's storage and
            // leave `step` dangling; `step` is not used again in this pass.
            const std::uint32_t reference = references.data[step.next++];
            if (reference >= children.size) {
                return Trace(__LINE__);
            }
            if (visited[reference] == 0) {
                visited[reference] = 1;
                pending.push_back({reference, 0});
            }
            continue;
        }
        // The answer of Append is taken as the child's place in `order`. The references were
        // range-checked one by one on the way here, so the lookups below stay inside `position`.
        position[step.child] = order.Append(step.child);
        table.Append(position[step.child]);
        table.Append(references.size);
        for (std::uint32_t k = 0; k < references.size; ++k) {
            // A reference still on the path (a cycle) has no place yet.
            table.Append(position[references.data[k]]);
        }
        pending.pop_back();
    }
    return 1;
}

std::FILE* OpenSubFile(std::FILE*& handle, const RkString& path, const char* mode, const RkString& writtenFile) {
    // The old handle is closed even when the new path is then refused, so the caller ends up with
    // null or the newly opened file, never the earlier one.
    if (handle != nullptr) {
        std::fclose(handle);
        handle = nullptr;
    }
    if (path.IsEmpty()) {
        return nullptr;
    }
    // Checked before fopen, because a writing mode such as "wb" would truncate the file on
    // opening.
    if (SameFile(path, writtenFile)) {
        Trace(__LINE__);
        return nullptr;
    }
    const std::unique_ptr<char[]> narrow(path.ToNewUtf8());
    if (narrow) {
        handle = std::fopen(narrow.get(), mode);
    }
    return handle;
}

void WritePrcSubFileEntity(RkSerialization& stream, RkSerializationWriteContext& subFile,
                           RkSerializationWriteContext& child) {
    RkModelFile model;
    RkgArray<std::uint32_t> indices;
    // Counts from the size down to 1 and subtracts inside, since an unsigned index cannot pass
    // below 0. Three children give 2, 1, 0; no children give an empty list.
    for (std::uint32_t i = subFile.GetChildCount(); i > 0; --i) {
        indices.Append(i - 1);
    }
    palvex::detail::WriteModelFileEntityFields(stream, model, [&child](RkSerialization& out) {
        out.WriteUnsignedInteger(1);
        child.FileStructureRecord().GetFileStructureUuid()->Write(out);
        out.WriteUnsignedInteger(child.OccurrenceRecords().size, "External Data position");
        out.WriteBool(1);
    }, indices);
}

void WritePrcSubFile(RkSerializationWriteContext& child, RkSerialization& outer, std::uint32_t index) {
    RkFileStructureIdentity& identity = child.FileStructureRecord().Identity();
    // Set first so that each early return below leaves the file structure to be written in full by
    // the main file. Only the last line changes it.
    identity.WriteKind = RkFileStructureIdentity::kInFull;
    const RkModelFileWriterDataPrc* data = outer.GetWriterData();
    RkSerializationWriteContext* root = child.GetRootContext();
    if (root == nullptr) {
        return;
    }
    palvex::detail::SubFileOutput target(data != nullptr ? Utf8(data->FileName) : std::string(),
                                         Utf8(identity.Path));
    if (target.File() == nullptr) {
        Trace(__LINE__);
        return;
    }
    const RkgArray<RkSerializationWriteContext*> children = ChildrenOf(*root);
    RkgArray<std::uint32_t> order;
    RkgArray<std::uint32_t> table;
    if (ComputeSubFileClosure(children, index, order, table) == 0) {
        return;
    }

    // A context of its own keeps the sub-file's dependency table and header offsets apart from the
    // model's root context. It takes the child's version and file info, and an empty file
    // structure under the child's UUID.
    RkSerializationWriteContext fresh(child.GetVersion());
    fresh.FileInfo() = child.FileInfo();
    RkgCountedPtr<RkFileStructure> empty(new RkFileStructure());
    fresh.FileStructureRecord().SetFileStructure(empty.GetPointer());
    fresh.FileStructureRecord().SetFileStructureUuid(*child.FileStructureRecord().GetFileStructureUuid());
    RkgArray<RkSerializationWriteContext*> listed;
    for (std::uint32_t i = 0; i < order.size; ++i) {
        listed.Append(children.data[order.data[i]]);
    }
    // The listed contexts are the model's own, not copies, so what is written through them changes
    // records the main file uses later.
    fresh.BorrowChildren(listed);

    // The sink and the buffer work on the target's file, so they end with the inner scope before
    // Commit closes it. Only this flag is carried out.
    bool written = false;
    {
        // Declared before the stream and the buffer, so it is destroyed after them and the offsets
        // return once the sub-file's writing is over.
        SavedOffsets saved;
        RkgFileOutputSink sink(target.File());
        RkgOutputBuffer output(&sink, kSubFileCapacity, 1);
        RkSerialization stream;
        stream.SetOutput(&output);
        stream.InitFromParent(outer, &fresh);
        AssignFileStructureUuid(fresh, index + 1);
        RkgArray<std::uint8_t> bytes;
        RegisterDependencyTable(fresh, table, bytes);
        // Holds the place at the start of the file; the end position is not known yet, so the
        // header is written again over this one at the end.
        stream.WritePrcHeader(0);
        // Stops before the last entry, which is the child itself and is written in full below.
        // Writing i + 1 on the left avoids wrapping when the list is empty.
        for (std::uint32_t i = 0; i + 1 < listed.size; ++i) {
            saved.Save(listed.data[i]->FileStructureRecord());
            WritePrcFileStructure(*listed.data[i], stream, 0, i);
        }
        WriteFullPrcFileStructure(child, stream, 0, index);
        stream.EndSection();
        // Notes where the schema and the model-file entity begin. It must be taken before either
        // is written, and before the second header.
        fresh.FileStructureRecord().GetSectionOffsets().data[0] = output.Tell();
        if (stream.GetVersion() >= kSchemaVersion) {
            child.SchemaRegistry().Save(stream);
        }
        WritePrcSubFileEntity(stream, fresh, child);
        stream.EndSection();
        const std::uint32_t end = output.Tell();
        if (output.Seek(0, kFromStart) != kNoPosition) {
            stream.WritePrcHeader(end);
            output.Seek(0, kFromEnd);
        }
        stream.SetOutput(nullptr);
        // Flush comes first, because bytes still in the buffer can fail when written out and the
        // status is only final afterwards.
        written = output.Flush() && output.GetStatus() == 0;
    }
    // A sub-file not put in place whole leaves the file structure to the
    // main file, in full.
    if (!written || !target.Commit()) {
        Trace(__LINE__);
        return;
    }
    // Reached only after Commit succeeded, so the main file refers to a sub-file that is in place.
    identity.WriteKind = RkFileStructureIdentity::kReferenceOnly;
}

// A path ending in a separator, such as "out/sub/", gives an empty leaf. A name with an embedded
// NUL is dropped because system calls would stop at it and use a shorter name than the one
// checked.
std::string palvex::detail::SubFileLeaf(const std::string& stored) {
    const std::size_t cut = stored.find_last_of("/\\");
    std::string leaf = cut == std::string::npos ? stored : stored.substr(cut + 1);
    if (leaf == "." || leaf == ".." || leaf.find('\0') != std::string::npos) {
        leaf.clear();
    }
    return leaf;
}

namespace {

// True when `path` names something that is not a plain file (a symbolic
// link, a folder, a device); false when it is a plain file or absent.
bool NamesOtherThanPlainFile(const std::string& path) {
    // lstat looks at the link itself where stat would report its target. A failure other than
    // absence, such as a denied folder, counts as not plain, so the name is refused.
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return errno != ENOENT;
    }
    return !S_ISREG(status.st_mode);
}

}  // namespace

palvex::detail::SubFileOutput::SubFileOutput(const std::string& mainFile, const std::string& stored) {
    const std::string leaf = SubFileLeaf(stored);
    if (mainFile.empty() || leaf.empty()) {
        return;
    }
    // The folder keeps its slash: "/out/main.prc" with leaf "a.prc" gives "/out/a.prc". Without a
    // slash the folder is empty and the name is relative to the working directory.
    const std::size_t cut = mainFile.find_last_of('/');
    const std::string folder = cut == std::string::npos ? std::string() : mainFile.substr(0, cut + 1);
    const std::string final = folder + leaf;
    // The main file is written elsewhere first: replacing it would lose it.
    if (SamePlainFile(final, mainFile) || NamesOtherThanPlainFile(final)) {
        return;
    }
    // The temporary file stands in the same folder because rename cannot move a file between file
    // systems. `path` is set only when the open succeeds.
    file = palvex::detail::OpenExclusiveSibling(final, 0666, temporary);
    if (file != nullptr) {
        path = final;
    }
}

palvex::detail::SubFileOutput::~SubFileOutput() {
    if (file != nullptr) {
        std::fclose(file);
    }
    // Still set when Commit was not called or failed, so the partial file is removed. After a
    // successful Commit it is empty and the destructor does nothing.
    if (!temporary.empty()) {
        ::unlink(temporary.c_str());
    }
}

bool palvex::detail::SubFileOutput::Commit() {
    if (file == nullptr) {
        return false;
    }
    // On the disk before the rename, so that a crash leaves the old file or
    // the whole new one.
    const bool closed = palvex::detail::FlushSyncClose(file) == 0;
    // Cleared whether or not the close succeeded, so the destructor does not close the file a
    // second time. A further Commit then answers false.
    file = nullptr;
    // rename replaces a link rather than following it; one that appeared
    // since the open is still refused, so a link put there stays.
    if (!closed || NamesOtherThanPlainFile(path) || ::rename(temporary.c_str(), path.c_str()) != 0) {
        return false;
    }
    // The temporary name no longer belongs to this object after the rename; keeping it would make
    // the destructor unlink whatever has taken that name since.
    temporary.clear();
    return true;
}
