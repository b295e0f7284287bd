#pragma once
// A decoder of the PRC 3D tessellation (172) and its face records (174),
// the 3D wire tessellation (175) and the markup tessellation (176),
// written from the published entity tables alone: it shares no code with
// the library's tessellation readers, only the bit-level value decoders,
// which the golden streams check on their own. Tests parse what the library
// writes with it, field by field, to the end of each entity.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rkgeom/stream/RkgDeserialization.h"

namespace palvex::test {

struct DecodedTessFace {
    std::vector<std::uint32_t> lineAttributes;  // as stored: biased
    std::uint32_t startWire = 0;
    std::vector<std::uint32_t> wireSizes;
    std::uint32_t usedEntities = 0;
    std::uint32_t startTriangulated = 0;
    std::vector<std::uint32_t> sizes;
    std::uint32_t textureIndexCount = 0;
    bool hasColours = false;
    bool rgba = false;
    // One entry per vertex occurrence, 3 or 4 bytes each, flattened.
    std::vector<std::uint8_t> colours;
    std::optional<std::uint32_t> behaviour;
};

struct DecodedTess3D {
    bool calculated = false;
    std::vector<double> coordinates;
    bool hasFaces = false;
    std::optional<bool> hasLoops;
    std::optional<bool> mustRecalculate;
    std::uint8_t recalculationFlags = 0;
    // The crease angle, inside the must-recalculate block or at the end.
    std::optional<double> creaseInBlock;
    std::optional<double> creaseAtEnd;
    std::vector<double> normals;
    std::vector<std::uint32_t> wireIndices;
    std::vector<std::uint32_t> triangulated;
    std::vector<DecodedTessFace> faces;
    std::vector<double> textureCoordinates;
};

// One record of a wire index list: its count word's flags, then its points.
struct DecodedWireRun {
    bool closing = false;
    bool continuous = false;
    std::vector<std::uint32_t> indices;
};

struct DecodedWireTess {
    bool calculated = false;
    std::vector<double> coordinates;
    std::vector<std::uint32_t> wireIndices;  // the words as they came
    std::vector<DecodedWireRun> runs;
    bool hasColours = false;
    bool rgba = false;
    bool perSegment = false;
    // One colour per point or per segment, 3 or 4 bytes each, flattened.
    std::vector<std::uint8_t> colours;
};

struct DecodedMarkupTess {
    bool calculated = false;
    std::vector<double> coordinates;
    std::vector<std::uint32_t> codes;
    std::vector<std::string> texts;  // the bytes of each string
    std::string label;  // empty when null
    std::uint8_t behaviour = 0;
};

// How the 175 wire indices are decoded: the schema's Integer, or the
// UnsignedInteger some writers use.
enum class WireIndexCoding { Integer, UnsignedInteger };

namespace tessdecoder {

inline bool U(RkgDeserialization& in, std::uint32_t& v) { return in.ReadUnsignedInteger(v) == 1; }
inline bool B(RkgDeserialization& in, bool& v) {
    std::uint8_t bit = 0;
    if (in.ReadBool(bit) != 1) {
        return false;
    }
    v = bit != 0;
    return true;
}
inline bool D(RkgDeserialization& in, double& v) { return in.ReadDouble(v) == 1; }

// A count, then that many values; counts above a sane test bound fail.
template <class T, class Read>
bool List(RkgDeserialization& in, std::vector<T>& out, Read read) {
    std::uint32_t n = 0;
    if (!U(in, n) || n > (1u << 24)) {
        return false;
    }
    out.resize(n);
    for (auto& v : out) {
        if (!read(in, v)) {
            return false;
        }
    }
    return true;
}

// Vertex occurrences of a face: per kind bit in ascending order (the four
// polyface bits carry nothing), a triangle kind has one size word, its
// triangle count (3 vertices each); a fan or strip kind one word with the
// number of entities, then one word per entity with its vertex count.
inline bool VertexOccurrences(const DecodedTessFace& face, std::uint64_t& vertices) {
    vertices = 0;
    std::size_t at = 0;
    for (std::uint32_t bit = 0; bit < 16; ++bit) {
        const std::uint32_t kind = 1u << bit;
        if ((face.usedEntities & kind) == 0 || bit % 4 == 0) {
            continue;
        }
        if (at >= face.sizes.size()) {
            return false;
        }
        const std::uint32_t word = face.sizes[at++] & 0x3FFFFFFFu;
        if (bit % 4 == 1) {
            vertices += 3ull * word;
            continue;
        }
        for (std::uint32_t e = 0; e < word; ++e) {
            if (at >= face.sizes.size()) {
                return false;
            }
            vertices += face.sizes[at++] & 0x3FFFFFFFu;
        }
    }
    return true;
}

inline bool Face(RkgDeserialization& in, DecodedTessFace& face) {
    if (!List(in, face.lineAttributes, U) || !U(in, face.startWire) || !List(in, face.wireSizes, U) ||
        !U(in, face.usedEntities) || !U(in, face.startTriangulated) || !List(in, face.sizes, U) ||
        !U(in, face.textureIndexCount) || !B(in, face.hasColours)) {
        return false;
    }
    if (face.hasColours) {
        bool optimised = false;
        std::uint64_t n = 0;
        if (!B(in, face.rgba) || !B(in, optimised) || optimised || !VertexOccurrences(face, n) || n == 0) {
            return false;
        }
        const std::uint32_t c = face.rgba ? 4 : 3;
        face.colours.resize(n * c);
        for (std::uint64_t k = 0; k < n; ++k) {
            bool same = false;
            if (k != 0 && !B(in, same)) {
                return false;
            }
            for (std::uint32_t j = 0; j < c; ++j) {
                if (same) {
                    face.colours[k * c + j] = face.colours[(k - 1) * c + j];
                } else if (in.ReadCharacter(face.colours[k * c + j]) != 1) {
                    return false;
                }
            }
        }
    }
    if (!face.lineAttributes.empty()) {
        std::uint32_t behaviour = 0;
        if (!U(in, behaviour)) {
            return false;
        }
        face.behaviour = behaviour;
    }
    return true;
}

// A String: a "not null" bit, then a byte length and that many bytes.
inline bool S(RkgDeserialization& in, std::string& v) {
    bool notNull = false;
    v.clear();
    if (!B(in, notNull)) {
        return false;
    }
    if (!notNull) {
        return true;
    }
    std::uint32_t n = 0;
    if (!U(in, n) || n > (1u << 20)) {
        return false;
    }
    v.resize(n);
    for (char& c : v) {
        std::uint8_t byte = 0;
        if (in.ReadCharacter(byte) != 1) {
            return false;
        }
        c = static_cast<char>(byte);
    }
    return true;
}

// The same-as-previous colour block: the first colour in full, then per
// colour a "same" bit and, when clear, the colour's bytes.
inline bool ColourBlock(RkgDeserialization& in, std::uint64_t n, bool rgba, std::vector<std::uint8_t>& colours) {
    const std::uint32_t c = rgba ? 4 : 3;
    colours.assign(n * c, 0);
    for (std::uint64_t k = 0; k < n; ++k) {
        bool same = false;
        if (k != 0 && !B(in, same)) {
            return false;
        }
        for (std::uint32_t j = 0; j < c; ++j) {
            if (same) {
                colours[k * c + j] = colours[(k - 1) * c + j];
            } else if (in.ReadCharacter(colours[k * c + j]) != 1) {
                return false;
            }
        }
    }
    return true;
}

inline bool TessBase(RkgDeserialization& in, bool& calculated, std::vector<double>& coordinates) {
    return B(in, calculated) && List(in, coordinates, D);
}

}  // namespace tessdecoder

// Decodes one 172 from its type code on, at the authoring version the
// stream was written for. False at the first field that does not decode.
inline bool DecodeTess3D(RkgDeserialization& in, std::uint32_t version, DecodedTess3D& out) {
    using namespace tessdecoder;
    std::uint32_t code = 0;
    if (!U(in, code) || code != 172 || !B(in, out.calculated) || !List(in, out.coordinates, D) ||
        !B(in, out.hasFaces)) {
        return false;
    }
    bool flag = false;
    if (version >= 7039) {
        if (!B(in, flag)) {
            return false;
        }
        out.hasLoops = flag;
    }
    if (version >= 7047) {
        if (!B(in, flag)) {
            return false;
        }
        out.mustRecalculate = flag;
        if (flag) {
            double crease = 0;
            if (in.ReadCharacter(out.recalculationFlags) != 1 || !D(in, crease)) {
                return false;
            }
            out.creaseInBlock = crease;
        }
    }
    if (!List(in, out.normals, D) || !List(in, out.wireIndices, U) || !List(in, out.triangulated, U)) {
        return false;
    }
    std::uint32_t faces = 0;
    if (!U(in, faces) || faces > (1u << 20)) {
        return false;
    }
    out.faces.resize(faces);
    for (DecodedTessFace& face : out.faces) {
        if (!U(in, code) || code != 174 || !Face(in, face)) {
            return false;
        }
    }
    if (!List(in, out.textureCoordinates, D)) {
        return false;
    }
    if (version < 7047) {
        double crease = 0;
        if (!D(in, crease)) {
            return false;
        }
        out.creaseAtEnd = crease;
    }
    return true;
}

// Decodes one 175 from its type code on. The index words are taken as
// records: a count whose top bits carry the closing (0x10000000) and
// continuous (0x20000000) flags, then that many point indices, each a
// multiple of 3 inside the coordinates. Colours count one per point of a
// wire, or one fewer for segment colours; the layout leaves that count open
// for flagged wires, so colours with a flagged wire do not decode.
inline bool DecodeWireTess(RkgDeserialization& in, WireIndexCoding coding, DecodedWireTess& out) {
    using namespace tessdecoder;
    std::uint32_t code = 0;
    if (!U(in, code) || code != 175 || !TessBase(in, out.calculated, out.coordinates)) {
        return false;
    }
    const auto index = [coding](RkgDeserialization& s, std::uint32_t& v) {
        if (coding == WireIndexCoding::UnsignedInteger) {
            return U(s, v);
        }
        std::int32_t signedValue = 0;
        if (s.ReadInteger(signedValue) != 1 || signedValue < 0) {
            return false;
        }
        v = static_cast<std::uint32_t>(signedValue);
        return true;
    };
    if (!List(in, out.wireIndices, index)) {
        return false;
    }
    constexpr std::uint32_t kClosing = 0x10000000u;
    constexpr std::uint32_t kContinuous = 0x20000000u;
    bool flagged = false;
    std::uint64_t perPoint = 0;
    std::uint64_t perSegment = 0;
    for (std::size_t at = 0; at < out.wireIndices.size();) {
        const std::uint32_t word = out.wireIndices[at++];
        if ((word & ~(kClosing | kContinuous)) > 0x0FFFFFFFu) {
            return false;
        }
        DecodedWireRun run;
        run.closing = (word & kClosing) != 0;
        run.continuous = (word & kContinuous) != 0;
        const std::uint32_t n = word & 0x0FFFFFFFu;
        if (n > out.wireIndices.size() - at) {
            return false;
        }
        for (std::uint32_t k = 0; k < n; ++k) {
            const std::uint32_t i = out.wireIndices[at++];
            if (i % 3 != 0 || std::uint64_t{i} + 3 > out.coordinates.size()) {
                return false;
            }
            run.indices.push_back(i);
        }
        flagged = flagged || run.closing || run.continuous;
        perPoint += n;
        perSegment += n == 0 ? 0 : n - 1;
        out.runs.push_back(std::move(run));
    }
    if (!B(in, out.hasColours)) {
        return false;
    }
    if (!out.hasColours) {
        return true;
    }
    bool optimised = false;
    if (!B(in, out.rgba) || !B(in, out.perSegment) || !B(in, optimised) || optimised || flagged) {
        return false;
    }
    const std::uint64_t n = out.perSegment ? perSegment : perPoint;
    return n != 0 && ColourBlock(in, n, out.rgba, out.colours);
}

// Decodes one 176 from its type code on: points, code words, texts, label
// and behaviour character.
inline bool DecodeMarkupTess(RkgDeserialization& in, DecodedMarkupTess& out) {
    using namespace tessdecoder;
    std::uint32_t code = 0;
    return U(in, code) && code == 176 && TessBase(in, out.calculated, out.coordinates) &&
           List(in, out.codes, U) && List(in, out.texts, S) && S(in, out.label) &&
           in.ReadCharacter(out.behaviour) == 1;
}

}  // namespace palvex::test
