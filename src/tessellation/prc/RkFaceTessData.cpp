#include "tessellation/prc/RkFaceTessData.h"

#include <string>

#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/prc/FaceTessQueries.h"
#include "tessellation/prc/Rk3DTessData.h"

RkFaceTessData& RkFaceTessData::operator=(const RkFaceTessData& other) {
    if (this == &other) {
        return *this;
    }
    lineAttributes = other.lineAttributes;
    vertexColors = other.vertexColors;
    startWire = other.startWire;
    wireSizes = other.wireSizes;
    usedEntities = other.usedEntities;
    startTriangulated = other.startTriangulated;
    triangulatedSizes = other.triangulatedSizes;
    for (int i = 0; i < 3; ++i) {
        carriedWords[i] = other.carriedWords[i];
    }
    behaviour = other.behaviour;
    textureIndexCount = other.textureIndexCount;
    return *this;
}

RkFaceTessData::~RkFaceTessData() = default;

std::uint32_t RkFaceTessData::SizeTriangulated(std::int32_t i) const noexcept {
    return RawSizeTriangulated(i) & FaceTessSizeMask;
}

std::uint32_t RkFaceTessData::RawSizeTriangulated(std::int32_t i) const noexcept {
    return palvex::detail::FaceRawSizeTriangulated(*this, i);
}

bool RkFaceTessData::IsSingleNormal(std::int32_t i) const {
    return (triangulatedSizes[i] & FaceTessSingleNormal) != 0;
}

bool RkFaceTessData::IsWireClosing(std::int32_t i) const { return (wireSizes[i] & FaceTessWireClosing) != 0; }

bool RkFaceTessData::IsWireNotDrawn(std::int32_t i) const { return (wireSizes[i] & FaceTessWireNotDrawn) != 0; }

void RkFaceTessData::SetWireClosing(std::int32_t i, bool closing) {
    std::uint16_t& word = wireSizes[i];
    word = static_cast<std::uint16_t>(closing ? (word | FaceTessWireClosing) : (word & ~FaceTessWireClosing));
}

std::uint32_t RkFaceTessData::GetNumberOfTriangulatedVertices() const noexcept {
    const std::uint64_t v = palvex::detail::CountFaceTessLayout(*this).vertexOccurrences;
    return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
}

std::uint32_t RkFaceTessData::GetPRCType() const { return 174; }

std::uint32_t RkFaceTessData::Dump(std::FILE* /*file*/) const { return 0xFFFFFFFF; }

std::uint32_t RkFaceTessData::ReadFromTextFile(std::FILE* /*file*/) { return 0xFFFFFFFF; }

std::uint32_t RkFaceTessData::Compare(const RkFaceTessData& /*other*/, double /*tolerance*/,
                                      std::uint32_t /*flags*/) const {
    return 0;
}

// ---------------------------------------------------------------------------
// Queries

std::int32_t LocateFaceTessEntity(const RkFaceTessData& face, std::uint32_t* indexBase, std::int32_t n,
                                  std::uint32_t*& start, std::uint32_t& vertexCount, std::uint8_t& singleNormal,
                                  std::uint16_t& kind) {
    palvex::detail::LocateFaceTessEntityOf(face, indexBase, n, start, vertexCount, singleNormal, kind);
    return 0;
}

std::uint32_t RkFaceTessData::GetEntityTriangleCount(std::uint32_t n) const {
    return palvex::detail::FaceEntityTriangleCount(*this, n);
}

std::uint32_t RkFaceTessData::GetNumberOfTriangles() const { return palvex::detail::CountFaceTriangles(*this); }

std::uint32_t RkFaceTessData::GetNumberOfTriangulatedEntities() const {
    return palvex::detail::CountFaceEntitiesOfKinds(*this, 0xFFFF);
}

std::uint32_t RkFaceTessData::GetNumberOfClosingWires() const { return palvex::detail::CountFaceClosingWires(*this); }

void RkFaceTessData::RemapIndices(const RkgArray<std::uint32_t>& pointMap, const RkgArray<std::uint32_t>& normalMap,
                                  RkgArray<std::uint32_t>& indices) {
    palvex::detail::RemapFaceTessIndices(*this, pointMap, normalMap, indices);
}

// ---------------------------------------------------------------------------
// Validation

namespace {

// Colours are 1 + V x c bytes or none: any other size would make the colour
// walk read past them or leave colours without vertices.
void DropColoursOfTheWrongSize(RkFaceTessData& face, std::string* problem) {
    const RkgArray<std::uint8_t>& colours = face.vertexColors;
    if (colours.size < 2) {
        return;
    }
    const std::uint64_t perVertex = (colours.data[0] & 1u) != 0 ? 4 : 3;
    const std::uint64_t vertices = palvex::detail::CountFaceTessLayout(face).vertexOccurrences;
    if (std::uint64_t{colours.size} != 1 + vertices * perVertex) {
        if (problem != nullptr && problem->empty()) {
            *problem = std::to_string((colours.size - 1) / perVertex) + " vertex colours for " +
                       std::to_string(vertices) + " vertices";
        }
        face.vertexColors.Clear();
    }
}

void NoteProblem(std::string* problem, const std::string& text) {
    if (problem != nullptr && problem->empty()) {
        *problem = text;
    }
}

const char* EntryName(palvex::detail::FaceTessEntry what) {
    switch (what) {
        case palvex::detail::FaceTessEntry::Normal: return "normal";
        case palvex::detail::FaceTessEntry::Texture: return "texture";
        case palvex::detail::FaceTessEntry::Point: break;
    }
    return "point";
}

}  // namespace

bool ValidateFaceTriangulation(RkFaceTessData& face, const Rk3DTessData& tessellation,
                               RkgArray<std::uint32_t>& indices, bool normalsOmitted, std::uint32_t& missing,
                               std::string* problem, std::uint32_t textureDimension, bool repair) {
    using palvex::detail::FaceTessEntry;
    using palvex::detail::FaceTessRun;
    // An entry names a whole point or normal (three floats) or a whole
    // texture index (as many floats as the texture's dimension); for counts
    // that are whole multiples this is "below the count" and "no normals" is
    // "no floats".
    const std::uint64_t dimension = textureDimension != 0 ? textureDimension : 2;
    bool textureCountSeen = false;
    const std::uint64_t pointFloats = tessellation.Coordinates().size;
    const std::uint64_t normalFloats = tessellation.GetNormalsSize();
    const std::uint64_t textureFloats = tessellation.GetTextureCoordinatesSize();
    const std::uint64_t size = indices.size;
    const std::uint64_t first = face.startTriangulated;
    std::uint64_t m = missing;
    if (first > size + m) {
        // A face without entries loses nothing but its start: no fault.
        if (palvex::detail::CountFaceTessLayout(face).entries == 0) {
            return false;
        }
        NoteProblem(problem, "its start " + std::to_string(first) + " is past the " + std::to_string(size + m) +
                                 " triangulated indices");
        return false;
    }
    const auto fullCheck = [&](FaceTessEntry what, std::uint64_t entry) {
        if (what == FaceTessEntry::Normal && normalsOmitted) {
            ++m;
            return true;
        }
        const std::uint64_t p = first + entry;
        if (p >= size + m || p < m) {
            NoteProblem(problem, std::string("its ") + EntryName(what) + " entry " + std::to_string(entry) +
                                     " is past the " + std::to_string(size + m) + " triangulated indices");
            return false;
        }
        std::uint32_t& value = indices.data[p - m];
        const std::uint64_t v = value;
        const auto namesNone = [&](std::uint64_t floats) {
            NoteProblem(problem, std::string("triangulated index ") + std::to_string(p - m) + " (" + EntryName(what) +
                                     ") is " + std::to_string(v) + ", which names no whole " + EntryName(what) +
                                     " of the " + std::to_string(floats) + " coordinates");
        };
        switch (what) {
            case FaceTessEntry::Normal:
                if (v % 3 != 0 || v + 2 >= normalFloats) {
                    namesNone(normalFloats);
                    // The repair names the first normal: without one whole
                    // normal there is nothing to repair to.
                    if (normalFloats < 3) {
                        return false;
                    }
                    if (repair) {
                        value = 0;
                    }
                }
                return true;
            case FaceTessEntry::Texture:
                if (!textureCountSeen && textureFloats % dimension != 0) {
                    // The indices below are checked against whole indices
                    // only: the face stays walkable, the count is a fault.
                    NoteProblem(problem, std::to_string(textureFloats) + " texture coordinates, not a multiple of " +
                                             "its texture's dimension " + std::to_string(dimension));
                }
                textureCountSeen = true;
                if (v % dimension != 0 || v + dimension > textureFloats) {
                    namesNone(textureFloats);
                    if (textureFloats < dimension) {
                        return false;
                    }
                    if (repair) {
                        value = 0;
                    }
                }
                return true;
            case FaceTessEntry::Point:
                break;
        }
        if (v % 3 == 0 && v + 2 < pointFloats) {
            return true;
        }
        namesNone(pointFloats);
        return false;
    };
    // A point or normal entry that names a whole value passes at once; any
    // other entry (texture entries, omitted normals, faults) takes the full
    // check, which notes and repairs.
    const auto check = [&](const FaceTessRun&, std::uint32_t, std::uint32_t, FaceTessEntry what,
                           std::uint64_t entry) {
        const std::uint64_t p = first + entry;
        if (what != FaceTessEntry::Texture && !(what == FaceTessEntry::Normal && normalsOmitted) && p < size + m &&
            p >= m) {
            const std::uint64_t v = indices.data[p - m];
            const std::uint64_t floats = what == FaceTessEntry::Point ? pointFloats : normalFloats;
            if (v % 3 == 0 && v + 2 < floats) {
                return true;
            }
        }
        return fullCheck(what, entry);
    };
    // A run of a normal then a point per vertex whose entries all lie in the
    // indices and all name whole values passes every check above at once:
    // one sweep over its entries says so, and only a run that fails it is
    // walked entry by entry (which notes and repairs as before).
    const auto runPasses = [&](const FaceTessRun& run) {
        const bool oneNormal = run.kind == 0x0020 || run.kind == 0x2000 || run.singleNormal;
        if (normalsOmitted || oneNormal || palvex::detail::IsFaceTessTexturedKind(run.kind)) {
            return false;
        }
        const std::uint64_t count = 2 * std::uint64_t{run.vertices} * run.entities;
        const std::uint64_t begin = first + run.firstEntry;
        if (count == 0 || begin < m || begin + count > size + m) {
            return false;
        }
        const std::uint32_t* entries = indices.data + (begin - m);
        // In 32 bits, as the entries are: v % 3 == 0 is v times the inverse
        // of 3 at most a third of the range, and v + 2 < floats is v below
        // floats - 2 (no float count reaches 2^32). The sweep ors the
        // failures without a branch or a division, every entry alike.
        constexpr std::uint32_t kInverseOfThree = 0xAAAAAAABu;
        constexpr std::uint32_t kThirdOfRange = 0x55555555u;
        const auto below = [](std::uint64_t floats) {
            return static_cast<std::uint32_t>(floats >= 2 ? floats - 2 : 0);
        };
        const std::uint32_t normalLimit = below(normalFloats);
        const std::uint32_t pointLimit = below(pointFloats);
        std::uint32_t failed = 0;
        for (std::uint64_t k = 0; k < count; k += 2) {
            const std::uint32_t normal = entries[k];
            const std::uint32_t point = entries[k + 1];
            failed |= static_cast<std::uint32_t>(normal * kInverseOfThree > kThirdOfRange) |
                      static_cast<std::uint32_t>(normal >= normalLimit) |
                      static_cast<std::uint32_t>(point * kInverseOfThree > kThirdOfRange) |
                      static_cast<std::uint32_t>(point >= pointLimit);
        }
        return failed == 0;
    };
    const bool usable = palvex::detail::WalkFaceTessLayout(face, [&](const FaceTessRun& run) {
        // Fans or strips a count promises beyond the last size word: the
        // face is damaged, and is rejected where the walk meets them.
        if (palvex::detail::IsFaceTessRunPastTheWords(face, run)) {
            NoteProblem(problem, "its fan or strip counts promise more size words than the face's " +
                                     std::to_string(face.triangulatedSizes.size));
            return false;
        }
        return runPasses(run) || palvex::detail::WalkFaceTessRunEntries(run, face.textureIndexCount, check);
    });
    missing = m > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(m);
    if (!usable) {
        return false;
    }
    // A writer writes colours only in whole blocks, so only a read mends them.
    if (repair) {
        DropColoursOfTheWrongSize(face, problem);
    }
    return true;
}
