#pragma once
// The one reading of a face record's triangulated layout: which kinds follow
// in which order, how many size words and index entries each entity takes.
// Every decoder of face records (counts, locating, remapping, validation,
// conversions) walks faces through here.

#include <cstdint>

#include "tessellation/prc/RkFaceTessData.h"

namespace palvex::detail {

// The entity kinds in layout order; the polyface bits are not among them.
inline constexpr std::uint16_t kFaceTessKindOrder[12] = {0x0002, 0x0004, 0x0008, 0x0020, 0x0040, 0x0080,
                                                         0x0200, 0x0400, 0x0800, 0x2000, 0x4000, 0x8000};

constexpr bool IsFaceTessTriangleKind(std::uint16_t kind) noexcept { return (kind & 0x2222) != 0; }
constexpr bool IsFaceTessFanKind(std::uint16_t kind) noexcept { return (kind & 0x4444) != 0; }
constexpr bool IsFaceTessStripKind(std::uint16_t kind) noexcept { return (kind & 0x8888) != 0; }
constexpr bool IsFaceTessOneNormalKind(std::uint16_t kind) noexcept { return (kind & 0xE0E0) != 0; }
constexpr bool IsFaceTessTexturedKind(std::uint16_t kind) noexcept { return (kind & 0xEE00) != 0; }

// Index entries of one entity of `kind` with T texture indices per textured
// vertex: a triangle of a triangle kind (v ignored), else a fan or strip of
// v vertices. The single-normal flag counts only for the one-normal fans and
// strips; elsewhere it means nothing.
constexpr std::uint64_t FaceTessEntityEntries(std::uint16_t kind, bool singleNormal, std::uint32_t textures,
                                              std::uint32_t vertices) noexcept {
    const std::uint64_t t = textures;
    const std::uint64_t v = vertices;
    switch (kind) {
        case 0x0002: return 6;
        case 0x0020: return 4;
        case 0x0200: return 3 * (t + 2);
        case 0x2000: return 3 * t + 4;
        default: break;
    }
    const bool single = singleNormal && IsFaceTessOneNormalKind(kind);
    if (!IsFaceTessTexturedKind(kind)) {
        return single ? v + 1 : 2 * v;
    }
    return single ? v * (t + 1) + 1 : v * (t + 2);
}

// A run of entities of one kind that share one layout: all triangles of a
// triangle kind, or one fan or strip. Past the last size word the remaining
// fans or strips of a group (all of 0 vertices) come as one run, so a damaged
// count never makes the walk long.
struct FaceTessRun {
    std::uint16_t kind = 0;
    // Position of the kind's count word, and of this entity's size word (the
    // count word itself for triangles).
    std::uint32_t countWord = 0;
    std::uint32_t sizeWord = 0;
    // Entities in the run (triangles: the count; a fan or strip: 1, or the
    // remainder past the words), and each one's vertices (3 for triangles).
    std::uint32_t entities = 0;
    std::uint32_t vertices = 0;
    bool singleNormal = false;
    // Number of the run's first entity across the face.
    std::uint64_t firstEntity = 0;
    // Offset of the run's first entry from the face's startTriangulated.
    std::uint64_t firstEntry = 0;
    std::uint64_t entriesPerEntity = 0;

    std::uint64_t Entries() const noexcept { return entriesPerEntity * entities; }
    // Triangles of the run: n for triangles, v - 2 per fan or strip.
    std::uint64_t Triangles() const noexcept {
        if (IsFaceTessTriangleKind(kind)) {
            return entities;
        }
        return vertices > 2 ? static_cast<std::uint64_t>(vertices - 2) * entities : 0;
    }
};

// The runs of a face one at a time, in layout order (a PRC face record or a
// stored one: both carry the same fields); the walks that hand out one element
// per call (the stored-face iterators) pull runs from here, the callback walk
// below is the same cursor in a loop. The face's size words must outlive it.
// A triangle kind whose bit is set gives its run even with a count of 0; a
// fan or strip group of count 0 gives none.
class FaceTessLayoutCursor {
public:
    FaceTessLayoutCursor() noexcept = default;
    template <class Face>
    explicit FaceTessLayoutCursor(const Face& face) noexcept {
        Reset(face);
    }

    template <class Face>
    void Reset(const Face& face) noexcept {
        *this = FaceTessLayoutCursor();
        words = face.triangulatedSizes.data;
        wordCount = face.triangulatedSizes.size;
        kinds = face.usedEntities;
        textures = face.textureIndexCount;
    }

    // The next run into `run`; false (run untouched) after the last.
    bool Next(FaceTessRun& run) noexcept {
        for (;;) {
            if (inGroup) {
                if (NextOfGroup(run)) {
                    return true;
                }
                inGroup = false;
            }
            if (kindIndex >= 12) {
                return false;
            }
            const std::uint16_t kind = kFaceTessKindOrder[kindIndex++];
            if ((kinds & kind) == 0) {
                continue;
            }
            const std::uint64_t countWord = cursor;
            const std::uint32_t count = Word(cursor) & FaceTessSizeMask;
            ++cursor;
            run = FaceTessRun();
            run.kind = kind;
            run.countWord = Position(countWord);
            if (IsFaceTessTriangleKind(kind)) {
                run.sizeWord = run.countWord;
                run.entities = count;
                run.vertices = 3;
                run.firstEntity = entity;
                run.firstEntry = entry;
                run.entriesPerEntity = FaceTessEntityEntries(kind, false, textures, 3);
                entity += count;
                entry += run.Entries();
                return true;
            }
            group = run;
            groupCount = count;
            groupDone = 0;
            inGroup = true;
        }
    }

private:
    std::uint32_t Word(std::uint64_t at) const noexcept { return at < wordCount ? words[at] : 0u; }
    static std::uint32_t Position(std::uint64_t at) noexcept {
        return at > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(at);
    }

    // One fan or strip of the open group, or the remainder past the words.
    bool NextOfGroup(FaceTessRun& run) noexcept {
        if (groupDone >= groupCount) {
            return false;
        }
        run = group;
        if (cursor < wordCount) {
            const std::uint32_t raw = Word(cursor);
            run.sizeWord = Position(cursor);
            run.entities = 1;
            run.vertices = raw & FaceTessSizeMask;
            run.singleNormal = (raw & FaceTessSingleNormal) != 0 && IsFaceTessOneNormalKind(run.kind);
            run.firstEntity = entity;
            run.firstEntry = entry;
            run.entriesPerEntity = FaceTessEntityEntries(run.kind, run.singleNormal, textures, run.vertices);
            ++groupDone;
            ++cursor;
            ++entity;
            entry += run.entriesPerEntity;
            return true;
        }
        run.sizeWord = Position(cursor);
        run.entities = groupCount - groupDone;
        run.vertices = 0;
        run.singleNormal = false;
        run.firstEntity = entity;
        run.firstEntry = entry;
        run.entriesPerEntity = 0;
        entity += run.entities;
        cursor += run.entities;
        groupDone = groupCount;
        return true;
    }

    const std::uint32_t* words = nullptr;
    std::uint32_t wordCount = 0;
    std::uint16_t kinds = 0;
    std::uint32_t textures = 0;
    std::uint32_t kindIndex = 0;
    std::uint64_t cursor = 0;
    std::uint64_t entity = 0;
    std::uint64_t entry = 0;
    bool inGroup = false;
    FaceTessRun group;
    std::uint32_t groupCount = 0;
    std::uint32_t groupDone = 0;
};

// Calls visit(const FaceTessRun&) for every run of the face in layout order;
// a visit answering false stops the walk, and the walk then answers false.
template <class Face, class Visit>
bool WalkFaceTessLayout(const Face& face, Visit&& visit) {
    FaceTessLayoutCursor cursor(face);
    FaceTessRun run;
    while (cursor.Next(run)) {
        if (!visit(static_cast<const FaceTessRun&>(run))) {
            return false;
        }
    }
    return true;
}

// What an index entry of a face holds.
enum class FaceTessEntry : std::uint8_t { Normal, Texture, Point };

// Calls visit(const FaceTessRun& run, std::uint32_t entity, std::uint32_t
// vertex, FaceTessEntry what, std::uint64_t entry) for every index entry of
// one run in layout order: entity within the run, vertex within the entity
// (0 for the single normal of a one-normal entity), and the entry's offset
// from startTriangulated. A visit answering false stops the walk, which then
// answers false.
template <class Visit>
bool WalkFaceTessRunEntries(const FaceTessRun& run, std::uint32_t textures, Visit&& visit) {
    if (run.vertices == 0) {
        return true;
    }
    const bool oneNormal = run.kind == 0x0020 || run.kind == 0x2000 || run.singleNormal;
    const bool textured = IsFaceTessTexturedKind(run.kind);
    std::uint64_t entry = run.firstEntry;
    for (std::uint32_t e = 0; e < run.entities; ++e) {
        if (oneNormal && !visit(run, e, 0u, FaceTessEntry::Normal, entry++)) {
            return false;
        }
        for (std::uint32_t v = 0; v < run.vertices; ++v) {
            if (!oneNormal && !visit(run, e, v, FaceTessEntry::Normal, entry++)) {
                return false;
            }
            if (textured) {
                for (std::uint32_t t = 0; t < textures; ++t) {
                    if (!visit(run, e, v, FaceTessEntry::Texture, entry++)) {
                        return false;
                    }
                }
            }
            if (!visit(run, e, v, FaceTessEntry::Point, entry++)) {
                return false;
            }
        }
    }
    return true;
}

// The same over every run of the face.
template <class Face, class Visit>
bool WalkFaceTessEntries(const Face& face, Visit&& visit) {
    const std::uint32_t textures = face.textureIndexCount;
    return WalkFaceTessLayout(face, [&](const FaceTessRun& run) { return WalkFaceTessRunEntries(run, textures, visit); });
}

// True for the run a fan or strip group's count gives past the last size
// word: entities the face promises but has no words for.
inline bool IsFaceTessRunPastTheWords(const RkFaceTessData& face, const FaceTessRun& run) noexcept {
    return !IsFaceTessTriangleKind(run.kind) && run.sizeWord >= face.triangulatedSizes.size;
}

// Totals of one walk, in 64 bits so that damaged counts cannot wrap.
struct FaceTessTotals {
    std::uint64_t entities = 0;
    std::uint64_t triangles = 0;
    std::uint64_t entries = 0;
    std::uint64_t vertexOccurrences = 0;
};

template <class Face>
FaceTessTotals CountFaceTessLayout(const Face& face) {
    FaceTessTotals totals;
    WalkFaceTessLayout(face, [&](const FaceTessRun& run) {
        totals.entities += run.entities;
        totals.triangles += run.Triangles();
        totals.entries += run.Entries();
        totals.vertexOccurrences += static_cast<std::uint64_t>(run.vertices) * run.entities;
        return true;
    });
    return totals;
}

}  // namespace palvex::detail
