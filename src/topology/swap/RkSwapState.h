#pragma once
// The swap state that every topological context carries, the flag
// operations through which the topology accessors read and mark it, and the
// two moves of a context's content to and from its swap file.

#include <cstdint>
#include <vector>

#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgOwnedPtr.h"
#include "topology/swap/RkSchemaInMemory.h"
#include "topology/swap/RkGraphicsInMemory.h"

class RkBody;
class RkStepOnDisk;
class RkTopoContext;

// The file name is set by the first complete write and never changes; the
// file goes with the state. The guards that pin the context form a circular
// list (the last node is kept; its successor is the oldest guard), holding
// either in-memory guards or on-disk guards, never both.
class PALVEX_API RkSwapState {
public:
    static constexpr std::uint8_t kInMemory = 0x01;
    static constexpr std::uint8_t kModified = 0x02;

    RkSwapState() noexcept = default;
    // A fresh state; a source with a file gets its file copied under a new
    // name of this state, and only when that succeeds are the name, the flag
    // byte and a copy of the kept graphics taken. A copy never shares a file.
    RkSwapState(const RkSwapState& other);
    RkSwapState& operator=(const RkSwapState&) = delete;
    // Deletes the swap file; the guards themselves are not touched.
    ~RkSwapState();

    const RkString& FileName() const noexcept { return fileName; }
    void SetFileName(const RkString& name) noexcept { fileName = name; }
    std::uint8_t Flags() const noexcept { return flags; }
    void SetFlags(std::uint8_t value) noexcept { flags = value; }
    // The oldest guard; null while no guard pins the context.
    RkStepOnDisk* FirstGuard() const noexcept;
    // The last node of the guard list; null while no guard pins the context.
    const void* LastGuard() const noexcept { return lastGuard; }
    // The number of guards listed.
    std::uint32_t GuardCount() const noexcept;

    // An on-disk guard is listed unless an in-memory guard is there or it is
    // listed already; an in-memory guard, unless listed already, replaces
    // every on-disk guard and is appended.
    static void AddGuard(RkTopoContext& context, RkStepOnDisk* guard);
    // Removes the node holding the guard, when there is one.
    static void RemoveGuard(RkTopoContext& context, const RkStepOnDisk* guard);
    // The holders that the writer and reader of the swap file fill and use.
    static RkgOwnedPtr<RkGraphicsInMemory>* GraphicsInMemory(RkTopoContext& context);
    static RkSchemaInMemory* SchemasInMemory(RkTopoContext& context);

    // The counts of one body's content taken when it was released, so that
    // counting a swapped-out body reads no file: faces and connexes of B-rep
    // data, wire edges of a wire body.
    struct KeptCounts {
        const RkBody* body = nullptr;
        std::uint32_t index = 0;
        std::uint32_t items = 0;
        std::uint32_t connexes = 0;
    };
    void KeepCounts(const KeptCounts& counts) { keptCounts.push_back(counts); }
    void ClearKeptCounts() noexcept { keptCounts.clear(); }
    // The counts of the body while the context is out and its file holds the
    // content (not while an on-disk guard keeps it out: the content is then
    // absent for every accessor); null when not kept.
    static const KeptCounts* FindKeptCounts(const RkTopoContext& context, const RkBody* body) noexcept;

private:
    struct GuardNode {
        RkStepOnDisk* guard;
        GuardNode* next;
    };
    void ClearGuards() noexcept;

    RkString fileName;
    std::uint8_t flags = kInMemory;
    GuardNode* lastGuard = nullptr;
    RkgOwnedPtr<RkGraphicsInMemory> keptGraphics;
    RkSchemaInMemory keptSchemas;
    std::vector<KeptCounts> keptCounts;
};

// Bit 0 of the context's swap flags.
PALVEX_API bool IsEntityInMemory(const RkTopoContext& context) noexcept;
// Sets or clears bit 0; nothing else.
PALVEX_API void SetEntityInMemoryFlag(RkTopoContext& context, bool inMemory) noexcept;
// Bit 1: changed since last written.
PALVEX_API bool IsEntityModified(const RkTopoContext& context) noexcept;
PALVEX_API void SetEntityModified(RkTopoContext& context, bool modified) noexcept;
// The whole flag byte.
PALVEX_API std::uint8_t GetEntitySwapFlags(const RkTopoContext& context) noexcept;
// True with swapping off, else while the oldest guard is an in-memory guard.
PALVEX_API bool IsKeptInMemory(const RkTopoContext& context) noexcept;
// True while the oldest guard is an on-disk guard.
PALVEX_API bool IsKeptOnDisk(const RkTopoContext& context) noexcept;

// Copies the source file into a new target file in chunks: 0, or -1 for an
// empty or missing source, a target that cannot be made, or a short read or
// write (the target is then deleted).
PALVEX_API std::int32_t CopySwapFile(const RkWChar* source, const RkWChar* target);

// When memory is low and nothing pins the context, a context with B-rep data
// of more than the minimum face count writes its bodies' content to its swap
// file (unless the file holds it already) and drops it. 0 when nothing was
// to be done or the content went out; -1 when the file could not be made or
// written: the content, the flags and the file name then stay as they were.
PALVEX_API std::int32_t SwapOutEntity(RkTopoContext& context) noexcept;
// Reads a swapped-out context's content back into its bodies (the same body
// objects, new items below them). 0 when the content is present afterwards,
// or when an on-disk guard holds the context out; -1 when there is no file,
// the file does not read or its bodies do not match: the context then stays
// out.
PALVEX_API std::int32_t SwapInEntity(RkTopoContext& context) noexcept;
// Brings bit 0 to bit 0 of the wanted flags by swapping in or out; the result
// is dropped.
PALVEX_API void SetEntityInMemory(RkTopoContext& context, std::uint8_t wanted) noexcept;
