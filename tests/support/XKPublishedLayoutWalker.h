/*
 * Reads a bit stream strictly forwards through one cursor, entering at WalkBody and descending
 * from header to shells, faces, loops, curves and points, then to the base data that follows the
 * last shell. Each reader answers a bool, so a chain of && stops at the first field that fails,
 * and Fail keeps the message of that first failure. The reference width and the tolerance come
 * from the header and must be read before the first shell, since index widths and point steps
 * depend on them. Face chooses the range that later vertices and curves are filed under, and the
 * counts of those ranges are also the bounds against which indices are checked.
 */
#pragma once
// A walk of a compressed B-rep body (PRC 156) by the published layout of
// the format alone: its own bit cursor, its own Double decoder over the
// published code table (fixtures/prc/prc-double-table.tsv) and the field
// tables of the compressed building blocks, never the library's readers.
// It walks the header, the shells and connexes, every face kind, the trim
// loops of analytic faces (curve references, new curves, loop codes), the
// iso face fields and iso-NURBS trims, the compressed curves, the vertex
// records in their two ranges, the compressed NURBS surface and the base
// data, and counts the bits and items it consumes.
//
// Curve indices are checked the way the vertex indices are published: an
// index below the stream's edge-reference count addresses the curves of
// the iso faces, a larger one the other faces' curves at index minus that
// count. The new curves of a range are the edges its faces define: the
// curves of the trim loops, the iso faces' new sides; members of a
// composite are no edges. A composite's members are stand-alone curve
// records, as in a single-wire body: their start and end are points, not
// vertices.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace xkwalk {

// The published Double code table, read once.
class DoubleTable {
public:
    // A row of either sort: with `value` set, `pattern` holds the bits of a whole double without
    // its sign; otherwise `exponent` holds the biased exponent and the mantissa follows in the
    // stream.
    struct Row {
        bool value = false;
        std::uint64_t pattern = 0;
        std::uint32_t exponent = 0;
    };

    // The table is built on the first call and shared by all walkers afterwards. It is not
    // modified once built, so the row pointers that Find hands out stay valid.
    static const DoubleTable& Get() {
        static const DoubleTable table(std::string(PALVEX_TEST_FIXTURES) + "/prc/prc-double-table.tsv");
        return table;
    }
    // The exact row count is the only check on the file. A missing file leaves the map empty, and
    // two rows with the same code collapse into one, so both cases answer false here.
    bool Loaded() const { return rows.size() == 2077; }
    // The row of a code of that length, or null.
    const Row* Find(std::uint32_t length, std::uint32_t code) const {
        // The length belongs to the key because leading zeros count: the codes 01 and 001 are both
        // the number 1, and only their lengths tell them apart.
        const auto it = rows.find(std::make_pair(length, code));
        return it == rows.end() ? nullptr : &it->second;
    }

private:
    explicit DoubleTable(const std::string& path) {
        std::ifstream in(path);
        std::string line;
        // The first line is read and dropped, so the file must start with a heading line; without
        // one, its first row would be lost and Loaded would answer false.
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::vector<std::string> cells;
            std::stringstream fields(line);
            std::string cell;
            while (std::getline(fields, cell, '\t')) {
                cells.push_back(cell);
            }
            // A line with fewer than three cells, such as an empty one, is no row and is passed
            // over.
            if (cells.size() < 3) {
                continue;
            }
            std::uint32_t code = 0;
            // The code is spelled in the file as binary digits and becomes a number, most
            // significant digit first: "101" gives 1, then 2, then 5. Dbl builds its code in the
            // same way, so the two can be compared.
            for (const char c : cells[0]) {
                code = (code << 1) | (c == '1' ? 1u : 0u);
            }
            Row row;
            row.value = cells[2] == "value";
            // The two sorts of row use different columns: a value row takes its pattern as
            // hexadecimal from the fourth cell, the others take the exponent as decimal from the
            // fifth. Text that is no number makes stoull or stoul throw.
            if (row.value && cells.size() > 3) {
                row.pattern = std::stoull(cells[3], nullptr, 16);
            } else if (cells.size() > 4) {
                row.exponent = static_cast<std::uint32_t>(std::stoul(cells[4]));
            }
            rows[std::make_pair(static_cast<std::uint32_t>(cells[0].size()), code)] = row;
        }
    }
    std::map<std::pair<std::uint32_t, std::uint32_t>, Row> rows;
};

struct WalkPoint {
    double x = 0, y = 0, z = 0;
};

// What a walk met.
struct WalkCounts {
    std::uint64_t bits = 0;
    double tolerance = 0;
    // Width in bits of a vertex or curve index, and of the two reference counts in the header. It
    // holds for the whole body.
    std::uint32_t referenceWidth = 0;
    std::uint32_t vertexReferences = 0;
    std::uint32_t edgeReferences = 0;
    std::uint32_t connexes = 0;
    std::uint32_t shells = 0;
    std::uint32_t faces = 0;
    // Indexed by the face kind itself. Face admits kinds 2 to 14 before it counts, so the other
    // entries stay 0.
    std::uint32_t facesOfKind[16] = {};
    std::uint32_t isoFlagsSet = 0;
    std::uint32_t loops = 0;
    // By range: 0 iso faces, 1 the others.
    std::uint32_t newVertices[2] = {};
    // More than a statistic: CurveIndex takes these as the number of curves that may be named so
    // far, so a new edge that goes uncounted would make later valid indices fail.
    std::uint32_t newCurves[2] = {};
    std::uint32_t vertexIndices = 0;
    std::uint32_t curveIndices = 0;
    // Curve records by kind: line, circle, Hermite, composite, and the
    // members of composites among them.
    std::uint32_t lines = 0;
    std::uint32_t circles = 0;
    std::uint32_t hermites = 0;
    std::uint32_t composites = 0;
    std::uint32_t compositeMembers = 0;
    std::uint32_t nurbsSurfaces = 0;
    std::uint32_t torusPoints = 0;
    std::uint32_t baseData = 0;
};

// A walker is meant for one walk. Neither the cursor, the counts nor the vertex tables are reset
// by WalkBody, so a second body needs a new walker, whose start can be the Position of the last
// one.
class PublishedLayoutWalker {
public:
    // The bytes, from bit `start` on, up to bit `limit` (all of them by
    // default).
    explicit PublishedLayoutWalker(const std::vector<std::uint8_t>& bytes, std::uint64_t start = 0,
                                   std::uint64_t limit = ~std::uint64_t{0})
        : data(bytes), position(start), first(start), end(limit < bytes.size() * 8 ? limit : bytes.size() * 8) {}

    // The body from its tolerance (or, with `contentBody`, from the body's
    // base information and bounding-box byte) to the last base data. True
    // when every field walked and the iso counts written equal the iso
    // vertices and curves met; else the error says where.
    bool WalkBody(bool contentBody = false) {
        // Without the table no Double can be read, so a missing fixture is reported as such here
        // and not as a bad code somewhere in the stream.
        if (!DoubleTable::Get().Loaded()) {
            return Fail("no Double table");
        }
        if (contentBody) {
            if (!BaseTopo("body") || !Skip(8, "bounding-box behaviour")) {
                return false;
            }
        }
        if (!Dbl(counts.tolerance, "tolerance")) {
            return false;
        }
        // Written as a negated comparison so that a NaN tolerance is refused along with zero and
        // negative ones.
        if (!(counts.tolerance > 0.0)) {
            return Fail("tolerance not positive");
        }
        // Points are stored as whole multiples of a hundredth of the tolerance: a tolerance of
        // 0.001 gives a step of 0.00001. This must be set before the first CPt, or the scaled
        // points would all be 0.
        pointStep = counts.tolerance / 100;
        // The order matters: the width read first is the width of the two counts after it. They
        // announce how many iso vertices and iso curves the body defines, and they split the index
        // space before any face has been met.
        if (!NBU(counts.referenceWidth, "bits per reference") ||
            !UIntN(counts.referenceWidth, counts.vertexReferences, "vertex references") ||
            !UIntN(counts.referenceWidth, counts.edgeReferences, "edge references")) {
            return false;
        }
        std::uint32_t single = 0;
        if (!UIntN(1, single, "single connex")) {
            return false;
        }
        // A set bit stands for one connex with one shell, and neither number is then written.
        // Otherwise the connexes are counted once and the shells are counted anew in each connex.
        if (single != 0) {
            counts.connexes = 1;
            if (!Shell()) {
                return false;
            }
        } else {
            if (!NBU(counts.connexes, "connexes")) {
                return false;
            }
            for (std::uint32_t c = 0; c < counts.connexes; ++c) {
                std::uint32_t shells = 0;
                if (!NBU(shells, "shells")) {
                    return false;
                }
                for (std::uint32_t s = 0; s < shells; ++s) {
                    if (!Shell()) {
                        return false;
                    }
                }
            }
        }
        // Base data comes after all the shells of all connexes, one record for each face met, so
        // the loop runs to the total that Face has added up.
        for (std::uint32_t f = 0; f < counts.faces; ++f) {
            if (!BaseTopo("face")) {
                return false;
            }
            ++counts.baseData;
        }
        // Taken before the two checks below, so that a walk that consumed the whole body but fails
        // on the iso counts still shows how many bits it used.
        counts.bits = position - first;
        if (counts.newVertices[0] != counts.vertexReferences) {
            return Fail("iso vertices met " + std::to_string(counts.newVertices[0]) + ", written " +
                        std::to_string(counts.vertexReferences));
        }
        if (counts.newCurves[0] != counts.edgeReferences) {
            return Fail("iso curves met " + std::to_string(counts.newCurves[0]) + ", written " +
                        std::to_string(counts.edgeReferences));
        }
        return true;
    }

    const WalkCounts& Counts() const { return counts; }
    // The records met, one line each with its first bit (for failure
    // messages).
    const std::string& Trace() const { return trace; }
    const std::string& Error() const { return error; }
    // An absolute bit position in the data, whereas Counts().bits, the trace and the error
    // messages count from the start bit: a walk of 500 bits started at bit 100 ends with Position
    // 600 and bits 500.
    std::uint64_t Position() const { return position; }
    // The vertex table of a range (0 iso, 1 other), in stream order.
    const std::vector<WalkPoint>& Vertices(std::uint32_t range) const { return vertices[range]; }

private:
    // Bits and primitives.
    bool Fail(const std::string& what) {
        // The first message is kept, because it names the place where the walk went wrong; a later
        // one would only describe a consequence. The answer is false in either case, so callers
        // can return the call itself.
        if (error.empty()) {
            error = what + " at bit " + std::to_string(position - first);
        }
        return false;
    }
    bool Bit(std::uint32_t& out, const char* what) {
        if (position >= end) {
            return Fail(std::string("end of data in ") + what);
        }
        // Bits run from the most significant end of each byte: position 10 lies in byte 1 and is
        // shifted down by 7 - 2 = 5.
        out = (data[position / 8] >> (7 - position % 8)) & 1u;
        ++position;
        return true;
    }
    bool Bool(bool& out, const char* what) {
        std::uint32_t b = 0;
        if (!Bit(b, what)) {
            return false;
        }
        out = b != 0;
        return true;
    }
    // Most significant bit first, for up to 64 bits. A width of 0 reads nothing and gives 0, which
    // the readers built on this one rely on for fields whose written width is 0.
    bool Wide(std::uint32_t n, std::uint64_t& out, const char* what) {
        out = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint32_t b = 0;
            if (!Bit(b, what)) {
                return false;
            }
            out = (out << 1) | b;
        }
        return true;
    }
    bool UIntN(std::uint32_t n, std::uint32_t& out, const char* what) {
        if (n > 32) {
            return Fail(std::string("width above 32 in ") + what);
        }
        std::uint64_t v = 0;
        if (!Wide(n, v, what)) {
            return false;
        }
        out = static_cast<std::uint32_t>(v);
        return true;
    }
    bool Skip(std::uint32_t n, const char* what) {
        std::uint64_t v = 0;
        return Wide(n, v, what);
    }
    // Sign bit, magnitude in n − 1 bits.
    bool IntN(std::uint32_t n, std::int64_t& out, const char* what) {
        // A signed field needs at least its sign bit, and 64 bits leave a magnitude of 63, which
        // still fits the signed result.
        if (n == 0 || n > 64) {
            return Fail(std::string("bad signed width in ") + what);
        }
        std::uint32_t sign = 0;
        std::uint64_t magnitude = 0;
        if (!Bit(sign, what) || !Wide(n - 1, magnitude, what)) {
            return false;
        }
        // This is sign and magnitude, not two's complement: the four bits 1011 give sign 1 and
        // magnitude 3, so -3. A set sign with magnitude 0 is plain 0.
        out = sign != 0 ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
        return true;
    }
    // A quantised value: a whole number of steps. The four bits 1011 with a step of 0.01 give
    // -0.03.
    bool DblN(std::uint32_t n, double step, double& out, const char* what) {
        std::int64_t k = 0;
        if (!IntN(n, k, what)) {
            return false;
        }
        out = static_cast<double>(k) * step;
        return true;
    }
    // A number that carries its own width: five bits of width, then the value. 00011 followed by
    // 101 is 5, and a width of 0 means the value 0 with no further bits. Five bits hold at most
    // 31, so the width limit in UIntN cannot be hit here.
    bool NBU(std::uint32_t& out, const char* what) {
        std::uint32_t w = 0;
        return UIntN(5, w, what) && UIntN(w, out, what);
    }
    // UnsignedInteger: 1 + 8-bit groups, at most four.
    bool UInt(std::uint32_t& out, const char* what) {
        // The low group comes first, each behind a 1 bit, and a 0 bit ends the number. 300 is
        // 0x12C, so it is written 1, 0x2C, 1, 0x01, 0. Zero is the single bit 0.
        std::uint64_t value = 0;
        for (std::uint32_t g = 0;; ++g) {
            std::uint32_t more = 0;
            if (!Bit(more, what)) {
                return false;
            }
            if (more == 0) {
                break;
            }
            // Four groups fill 32 bits, so a further one could not be kept in the result and is
            // refused rather than cut off.
            if (g == 4) {
                return Fail(std::string("fifth group in ") + what);
            }
            std::uint64_t byte = 0;
            if (!Wide(8, byte, what)) {
                return false;
            }
            value |= byte << (8 * g);
        }
        out = static_cast<std::uint32_t>(value);
        return true;
    }
    // The same groups as in UInt, but the top bit of the last group is the sign.
    bool Int(std::int32_t& out, const char* what) {
        std::uint64_t value = 0;
        std::uint32_t groups = 0;
        for (;; ++groups) {
            std::uint32_t more = 0;
            if (!Bit(more, what)) {
                return false;
            }
            if (more == 0) {
                break;
            }
            if (groups == 4) {
                return Fail(std::string("fifth group in ") + what);
            }
            std::uint64_t byte = 0;
            if (!Wide(8, byte, what)) {
                return false;
            }
            value |= byte << (8 * groups);
        }
        // Fills the bits above the last group when its top bit is set. One group 0xFF becomes -1,
        // and one group 0xC8 is -56, so 200 needs a second group of 0. With no groups at all the
        // value is 0 and has no sign to extend.
        if (groups > 0 && groups < 8 && ((value >> (8 * groups - 1)) & 1u) != 0) {
            value |= ~std::uint64_t{0} << (8 * groups);
        }
        out = static_cast<std::int32_t>(static_cast<std::int64_t>(value));
        return true;
    }
    bool Str(const char* what) {
        bool present = false;
        if (!Bool(present, what)) {
            return false;
        }
        if (!present) {
            return true;
        }
        std::uint32_t length = 0;
        if (!UInt(length, what)) {
            return false;
        }
        // Compares the announced length with the bits left before any are consumed, in 64 bits so
        // that the product cannot overflow. A false length is thus reported as such at once and
        // not after a long run of skipped bytes.
        if (static_cast<std::uint64_t>(length) * 8 > end - position) {
            return Fail(std::string("string beyond the data in ") + what);
        }
        return SkipBytes(length, what);
    }
    bool SkipBytes(std::uint32_t n, const char* what) {
        for (std::uint32_t i = 0; i < n; ++i) {
            if (!Skip(8, what)) {
                return false;
            }
        }
        return true;
    }
    // The published Double: a table code, then sign and mantissa bytes.
    bool Dbl(double& out, const char* what) {
        const DoubleTable& table = DoubleTable::Get();
        std::uint32_t code = 0;
        const DoubleTable::Row* row = nullptr;
        // The code grows by one bit at a time, and the first length at which the table knows it
        // ends the search. The table's keys carry the length, so a shorter code with the same
        // number is not mistaken for it.
        for (std::uint32_t length = 1; length <= 22 && row == nullptr; ++length) {
            std::uint32_t b = 0;
            if (!Bit(b, what)) {
                return false;
            }
            code = (code << 1) | b;
            row = table.Find(length, code);
        }
        if (row == nullptr) {
            return Fail(std::string("no Double code in ") + what);
        }
        std::uint32_t sign = 0;
        std::uint64_t pattern = 0;
        if (row->value) {
            // Zero is complete with its code. It has no sign bit, so reading one would shift every
            // field after it.
            if (row->pattern == 0) {
                out = 0.0;
                return true;
            }
            if (!Bit(sign, what)) {
                return false;
            }
            pattern = row->pattern | (sign != 0 ? std::uint64_t{1} << 63 : 0);
        } else {
            // For an exponent row the sign and a flag follow. With the flag clear there are no
            // mantissa bits and the double is a power of two.
            std::uint32_t flag = 0;
            if (!Bit(sign, what) || !Bit(flag, what)) {
                return false;
            }
            std::uint8_t b[8] = {};
            // The bytes are numbered as in a little-endian double, b[7] being the highest. The
            // eleven exponent bits are split seven and four: exponent 0x3FF gives b[7] = 0x3F and
            // b[6] = 0xF0, which with no mantissa is 1.0.
            b[7] = static_cast<std::uint8_t>((sign << 7) | (row->exponent >> 4));
            b[6] = static_cast<std::uint8_t>((row->exponent & 0xF) << 4);
            if (flag != 0) {
                std::uint64_t nibble = 0;
                if (!Wide(4, nibble, what)) {
                    return false;
                }
                // The top four mantissa bits share a byte with the low bits of the exponent, so
                // they are added to it. The other 48 bits follow as the bytes 5 down to 0.
                b[6] |= static_cast<std::uint8_t>(nibble);
                for (int i = 5; i >= 0; --i) {
                    std::uint32_t literal = 0;
                    if (!Bit(literal, what)) {
                        return false;
                    }
                    std::uint64_t v = 0;
                    if (literal != 0) {
                        if (!Wide(8, v, what)) {
                            return false;
                        }
                        b[i] = static_cast<std::uint8_t>(v);
                        continue;
                    }
                    if (!Wide(3, v, what)) {
                        return false;
                    }
                    // Both codes repeat the byte before this one through the rest of the mantissa
                    // and end it; 6 keeps the last byte out and reads it as a literal. At i = 5
                    // the byte repeated is b[6], with its exponent bits included.
                    if (v == 0 || v == 6) {
                        for (int k = i; k >= (v == 0 ? 0 : 1); --k) {
                            b[k] = b[i + 1];
                        }
                        if (v == 6) {
                            if (!Wide(8, v, what)) {
                                return false;
                            }
                            b[0] = static_cast<std::uint8_t>(v);
                        }
                        break;
                    }
                    // Distances 1 to 5 copy a byte already decoded, counted towards the high end.
                    // At i = 5 a distance of 2 reaches b[7], while 3 would leave the array, so it
                    // is refused.
                    if (v == 7 || i + static_cast<int>(v) > 7) {
                        return Fail(std::string("bad byte distance in ") + what);
                    }
                    b[i] = b[i + v];
                }
            }
            // The pattern is put together by shifts from the highest byte down, so the result does
            // not depend on the byte order of the machine.
            for (int i = 7; i >= 0; --i) {
                pattern = (pattern << 8) | b[i];
            }
        }
        std::memcpy(&out, &pattern, sizeof out);
        return true;
    }
    bool V3(WalkPoint& p, const char* what) { return Dbl(p.x, what) && Dbl(p.y, what) && Dbl(p.z, what); }
    // Three coordinates of one width, read only to move the cursor and to check their presence;
    // the values are dropped.
    bool Pt3N(std::uint32_t n, double step, const char* what) {
        double v = 0;
        return DblN(n, step, v, what) && DblN(n, step, v, what) && DblN(n, step, v, what);
    }

    // Base information of topology and geometry, attributes and names.
    bool AttributeTitle(const char* what) {
        // A title is either a number or a string, and the leading bit tells which.
        bool integer = false;
        std::uint32_t value = 0;
        if (!Bool(integer, what)) {
            return false;
        }
        return integer ? UInt(value, what) : Str(what);
    }
    bool AttributeData(const char* what) {
        std::uint32_t count = 0;
        if (!UInt(count, what)) {
            return false;
        }
        for (std::uint32_t a = 0; a < count; ++a) {
            std::uint32_t type = 0;
            std::uint32_t keys = 0;
            if (!UInt(type, what)) {
                return false;
            }
            // An unknown record type has unknown fields, so the walk cannot step over it and has
            // to stop.
            if (type != 201) {
                return Fail(std::string("attribute type ") + std::to_string(type) + " in " + what);
            }
            if (!AttributeTitle(what) || !UInt(keys, what)) {
                return false;
            }
            for (std::uint32_t k = 0; k < keys; ++k) {
                std::uint32_t kind = 0;
                std::int32_t i = 0;
                std::uint32_t u = 0;
                double d = 0;
                if (!AttributeTitle(what) || !UInt(kind, what)) {
                    return false;
                }
                // The kind decides which value follows: none for 0, one value for 1 to 4, and for
                // 5 a signed and an unsigned number in that order. Any other kind fails, since its
                // length would be unknown.
                const bool ok = kind == 0   ? true
                                : kind == 1 ? Int(i, what)
                                : kind == 2 ? Dbl(d, what)
                                : kind == 3 ? Int(i, what)
                                : kind == 4 ? Str(what)
                                : kind == 5 ? Int(i, what) && UInt(u, what)
                                            : Fail(std::string("attribute value kind in ") + what);
                if (!ok) {
                    return false;
                }
            }
        }
        return true;
    }
    bool BaseTopo(const char* what) {
        bool has = false;
        if (!Bool(has, what)) {
            return false;
        }
        // A clear bit is the whole record. Otherwise the attributes, a flag, possibly a name, and
        // an identifier follow.
        if (!has) {
            return true;
        }
        bool same = false;
        std::uint32_t identifier = 0;
        if (!AttributeData(what) || !Bool(same, what)) {
            return false;
        }
        // The name is in the stream only when the flag before it is clear; the identifier comes in
        // both cases.
        if (!same && !Str(what)) {
            return false;
        }
        return UInt(identifier, what);
    }

    // Compressed points and vertices.
    bool CPt(double step, WalkPoint& p, const char* what) {
        // The width of a point goes from 0 to 63 and has three meanings: 0 is the origin with no
        // further bits, 1 to 30 are three scaled coordinates of that width, and above 30 the point
        // is three full Doubles. With width 5 and step 0.00001, the bits 00111 give 0.00007.
        std::uint32_t w = 0;
        if (!UIntN(6, w, what)) {
            return false;
        }
        if (w == 0) {
            p = WalkPoint();
            return true;
        }
        if (w > 30) {
            return V3(p, what);
        }
        return DblN(w, step, p.x, what) && DblN(w, step, p.y, what) && DblN(w, step, p.z, what);
    }
    void Note(const std::string& what) { trace += std::to_string(position - first) + " " + what + "\n"; }
    bool CVertex(WalkPoint& p) {
        Note("vertex");
        bool fresh = false;
        if (!Bool(fresh, "vertex")) {
            return false;
        }
        if (fresh) {
            if (!CPt(pointStep, p, "vertex point")) {
                return false;
            }
            // The place in this table is the vertex's index within its range, so new vertices must
            // be added in stream order and each exactly once.
            vertices[range].push_back(p);
            ++counts.newVertices[range];
            return true;
        }
        std::uint32_t index = 0;
        if (!UIntN(counts.referenceWidth, index, "vertex index")) {
            return false;
        }
        ++counts.vertexIndices;
        // The split uses the count announced in the header, not the number met so far, because iso
        // faces may still follow. With 10 iso vertices announced, index 12 is entry 2 of the other
        // range.
        const std::uint32_t r = index < counts.vertexReferences ? 0 : 1;
        const std::uint32_t at = r == 0 ? index : index - counts.vertexReferences;
        // Only vertices already read can be named, so an index that points ahead in the stream
        // fails.
        if (at >= vertices[r].size()) {
            return Fail("vertex index " + std::to_string(index) + " names no vertex met");
        }
        p = vertices[r][at];
        return true;
    }
    // Vertices inside a body, points in a stand-alone record (a member).
    bool StartEnd(WalkPoint& start, WalkPoint& end, bool member) {
        // The two forms differ in bits: a member's point has no fresh flag and can be no index,
        // and it does not enter the vertex tables. Filing it there would shift all later vertex
        // indices.
        if (member) {
            return CPt(pointStep, start, "start point") && CPt(pointStep, end, "end point");
        }
        return CVertex(start) && CVertex(end);
    }
    bool CurveIndex() {
        std::uint32_t index = 0;
        if (!UIntN(counts.referenceWidth, index, "curve index")) {
            return false;
        }
        // The curves themselves are not kept, so an index is checked only against the number of
        // curves defined so far in its range. With 6 iso curves announced, index 8 needs at least
        // three curves in the other range.
        ++counts.curveIndices;
        const std::uint32_t r = index < counts.edgeReferences ? 0 : 1;
        const std::uint32_t at = r == 0 ? index : index - counts.edgeReferences;
        if (at >= counts.newCurves[r]) {
            return Fail("curve index " + std::to_string(index) + " names no curve met");
        }
        return true;
    }

    // Compressed curves, after the curve bit of their type.
    enum class CurveKind { Line, Circle, Hermite, Composite };
    bool CurveType(CurveKind& kind) {
        std::uint32_t code = 0;
        if (!UIntN(2, code, "curve type")) {
            return false;
        }
        // Two bits are enough for 00 line, 01 circle and 10 Hermite. The prefix 11 calls for two
        // more, of which only 01 is accepted, for the composite.
        if (code < 3) {
            kind = code == 0 ? CurveKind::Line : code == 1 ? CurveKind::Circle : CurveKind::Hermite;
            return true;
        }
        if (!UIntN(2, code, "curve type")) {
            return false;
        }
        if (code != 1) {
            return Fail("curve type 11" + std::to_string(code >> 1) + std::to_string(code & 1) + " has no layout");
        }
        kind = CurveKind::Composite;
        return true;
    }
    // inIsoNurbs: the circle without its type and without start and end.
    bool Circle(bool inIsoNurbs, bool member = false) {
        Note("circle");
        ++counts.circles;
        bool particular = false;
        WalkPoint a;
        WalkPoint b;
        if (!Bool(particular, "is_particular")) {
            return false;
        }
        // The special form covers a full circle, given by centre and normal, and an arc given by
        // its middle point beside its ends. The general form further down gives a centre and a
        // flag instead.
        if (particular) {
            bool full = false;
            if (!Bool(full, "full_circle")) {
                return false;
            }
            // The ends come between the flags and the remaining points. In an iso-NURBS trim they
            // are left out, because IsoNurbs reads the corner vertices after all four sides.
            if (!inIsoNurbs && !StartEnd(a, b, member)) {
                return false;
            }
            if (full) {
                return CPt(pointStep, a, "circle centre") && CPt(pointStep, b, "circle normal");
            }
            return CPt(pointStep, a, "arc middle");
        }
        bool above = false;
        if (!inIsoNurbs && !StartEnd(a, b, member)) {
            return false;
        }
        return CPt(pointStep, a, "circle centre") && Bool(above, "angle_above_pi");
    }
    bool Hermite(bool member) {
        Note("Hermite");
        ++counts.hermites;
        WalkPoint a;
        WalkPoint b;
        // The point count has its own width, read in four bits just before it, so at most 15 bits
        // hold the count.
        std::uint32_t widthOfCount = 0;
        std::uint32_t p = 0;
        std::uint32_t pw = 0;
        std::uint32_t tw = 0;
        if (!StartEnd(a, b, member) || !UIntN(4, widthOfCount, "Hermite count bits") ||
            !UIntN(widthOfCount, p, "Hermite points") || !UIntN(6, pw, "Hermite point width")) {
            return false;
        }
        if (p < 2) {
            return Fail("Hermite curve of fewer than 2 points");
        }
        const double t = counts.tolerance;
        // The first and last points are the start and end read above, so only those between are
        // stored: 5 points leave 3 to read. Tangents are stored for all 5. The sum on the left
        // avoids an unsigned p - 2. The step is the full tolerance here, not pointStep.
        for (std::uint32_t i = 0; i + 2 < p; ++i) {
            if (!(pw > 30 ? V3(a, "Hermite point") : Pt3N(pw, t, "Hermite point"))) {
                return false;
            }
        }
        if (!UIntN(6, tw, "Hermite tangent width")) {
            return false;
        }
        for (std::uint32_t i = 0; i < p; ++i) {
            if (!(tw > 30 ? V3(a, "Hermite tangent") : Pt3N(tw, t, "Hermite tangent"))) {
                return false;
            }
        }
        return true;
    }
    // A curve record after its leading 1; `line` gets the ends of a line.
    bool Curve(bool member, WalkPoint* lineStart = nullptr, WalkPoint* lineEnd = nullptr, bool* isLine = nullptr) {
        CurveKind kind = CurveKind::Line;
        if (!CurveType(kind)) {
            return false;
        }
        if (member) {
            ++counts.compositeMembers;
        }
        if (isLine != nullptr) {
            *isLine = kind == CurveKind::Line;
        }
        WalkPoint a;
        WalkPoint b;
        switch (kind) {
            case CurveKind::Line:
                Note("line");
                ++counts.lines;
                if (!StartEnd(a, b, member)) {
                    return false;
                }
                // The two end pointers go together: a caller that passes one must pass both. They
                // are filled for a line alone, so other kinds leave the caller's points as they
                // were.
                if (lineStart != nullptr) {
                    *lineStart = a;
                    *lineEnd = b;
                }
                return true;
            case CurveKind::Circle:
                return Circle(false, member);
            case CurveKind::Hermite:
                return Hermite(member);
            case CurveKind::Composite: {
                ++counts.composites;
                std::uint32_t dimension = 0;
                bool closed = false;
                std::uint32_t n = 0;
                if (!StartEnd(a, b, member) || !UInt(dimension, "composite dimension") || !Bool(closed, "is_closed") ||
                    !UInt(n, "number_of_curves")) {
                    return false;
                }
                // An empty composite is refused, and the upper bound of 65536 keeps a misread
                // count from starting a very long loop.
                if (n == 0 || n > 1u << 16) {
                    return Fail("composite of " + std::to_string(n) + " curves");
                }
                // Each member is a curve reference or a record of its own. Passing true selects
                // plain end points and keeps the member out of the edge count.
                for (std::uint32_t i = 0; i < n; ++i) {
                    if (!RefOrCurve(true)) {
                        return false;
                    }
                }
                return true;
            }
        }
        return false;
    }
    // A curve reference or a new curve (counted as an edge unless a member).
    bool RefOrCurve(bool member) {
        bool follows = false;
        if (!Bool(follows, "curve_follows")) {
            return false;
        }
        if (!follows) {
            return CurveIndex();
        }
        std::uint32_t isCurve = 0;
        if (!Bit(isCurve, "curve type bit")) {
            return false;
        }
        // The same bit introduces a face or loop code in AnaFace, where it ends a loop. Here a
        // curve is required, so a 0 means that the walk has lost its place or the stream is
        // malformed.
        if (isCurve == 0) {
            return Fail("a face code where a curve must follow");
        }
        if (!Curve(member)) {
            return false;
        }
        // Counted after the whole record has been read, so the members of a composite can refer to
        // earlier curves but not to the composite that holds them.
        if (!member) {
            ++counts.newCurves[range];
        }
        return true;
    }

    // Faces.
    bool Shell() {
        ++counts.shells;
        bool single = false;
        // One face is the default, kept when the single-face bit is set and no number is written.
        std::uint32_t n = 1;
        if (!Bool(single, "single_face")) {
            return false;
        }
        if (!single && !NBU(n, "number of faces")) {
            return false;
        }
        std::uint32_t iso = 0;
        for (std::uint32_t f = 0; f < n; ++f) {
            bool isoFace = false;
            if (!Face(isoFace)) {
                return false;
            }
            iso += isoFace ? 1 : 0;
        }
        // The flags form a second run of bits behind all the face records, one for each face of
        // the shell.
        std::uint32_t flags = 0;
        for (std::uint32_t f = 0; f < n; ++f) {
            bool flag = false;
            if (!Bool(flag, "is_an_iso_face")) {
                return false;
            }
            flags += flag ? 1 : 0;
        }
        // The flags follow the faces' shell order, which need not be the
        // records' order: only their number is fixed.
        if (flags != iso) {
            return Fail("iso flags " + std::to_string(flags) + " for " + std::to_string(iso) + " iso faces");
        }
        counts.isoFlagsSet += flags;
        return true;
    }
    // Two components and the sign of the third. The size of z is not stored.
    bool Normal() {
        double x = 0;
        double y = 0;
        bool positive = false;
        return Dbl(x, "normal x") && Dbl(y, "normal y") && Bool(positive, "positive_z");
    }
    bool Face(bool& iso) {
        std::uint32_t isCurve = 0;
        std::uint32_t kind = 0;
        if (!Bit(isCurve, "face type bit") || !UIntN(4, kind, "face kind")) {
            return false;
        }
        // A face record begins with a 0 bit and a four-bit kind. The kinds 0 and 1 are kept for
        // the codes that end a loop, so they are no faces.
        if (isCurve != 0 || kind < 2 || kind > 14) {
            return Fail("no face kind (" + std::to_string(isCurve) + ", " + std::to_string(kind) + ")");
        }
        Note("face kind " + std::to_string(kind));
        ++counts.faces;
        ++counts.facesOfKind[kind];
        // Kinds 2 to 7 are the iso faces. The range must be set before any field of the face is
        // read, because vertices and curves met inside are filed under it.
        iso = kind <= 7;
        range = iso ? 0 : 1;
        WalkPoint p;
        bool b = false;
        // The fields stand on different sides of the common content: the normal of kinds 2 and 8
        // and the flag of kind 4 come before it, the points and surfaces of kinds 9 to 14 after
        // it. Swapping them would misread the rest of the body.
        switch (kind) {
            case 2:
                return Normal() && FaceContent(kind);
            case 3:
            case 5:
            case 6:
                return FaceContent(kind);
            case 4:
                return Bool(b, "is_major_radius") && FaceContent(kind);
            case 7:
                return IsoNurbs();
            case 8:
                return Normal() && FaceContent(kind);
            case 9:
                return FaceContent(kind) && CPt(pointStep, p, "cylinder point") &&
                       CPt(pointStep, p, "cylinder direction");
            case 10:
                return FaceContent(kind) && CPt(pointStep, p, "torus centre") && CPt(pointStep, p, "torus x axis") &&
                       V3(p, "torus y axis");
            case 11:
                return FaceContent(kind) && CPt(pointStep, p, "sphere centre");
            case 12:
                return FaceContent(kind) && CPt(pointStep, p, "cone axis point") && CPt(pointStep, p, "cone apex");
            case 13:
                return FaceContent(kind) && CNurbs();
            default:
                return FaceContent(kind) && SurfaceEntity();
        }
    }
    bool FaceContent(std::uint32_t kind) {
        bool orientation = false;
        if (!Bool(orientation, "orientation with shell")) {
            return false;
        }
        return kind <= 7 ? IsoFace() : AnaFace(kind);
    }
    bool IsoFace() {
        ++counts.loops;
        bool orientation = false;
        if (!Bool(orientation, "loop orientation") || !RefOrCurve(false) || !RefOrCurve(false)) {
            return false;
        }
        // The other two sides have no curve record. A set bit says that the side is new, and
        // counting it keeps later indices in step; a clear bit is followed by the index of a side
        // already known.
        bool fresh[2] = {false, false};
        for (bool& f : fresh) {
            if (!Bool(f, "curve not yet saved")) {
                return false;
            }
            if (f) {
                ++counts.newCurves[range];
            } else if (!CurveIndex()) {
                return false;
            }
        }
        WalkPoint p;
        // The vertex that these two sides share is written only when both are new. If either is
        // known, nothing follows.
        return !(fresh[0] && fresh[1]) || CVertex(p);
    }
    bool AnaFace(std::uint32_t kind) {
        bool trimmed = false;
        if (!Bool(trimmed, "is_trimmed")) {
            return false;
        }
        // A face without trims ends here, so an untrimmed torus has no point after it either.
        if (!trimmed) {
            return true;
        }
        // Starts true and is lowered by the first loop that is not a single degenerate line. It
        // decides at the end whether a torus has one more field.
        bool everyLoopAVertexLoop = true;
        for (bool more = true; more;) {
            ++counts.loops;
            bool orientation = false;
            if (!Bool(orientation, "loop orientation")) {
                return false;
            }
            std::uint32_t members = 0;
            bool vertexLoop = false;
            // Within a loop an entry is a curve index, a new curve, or a code that ends the loop.
            // There is no count of members, so the code is the only way out apart from failure.
            for (bool inLoop = true; inLoop;) {
                bool follows = false;
                if (!Bool(follows, "curve_follows")) {
                    return false;
                }
                if (!follows) {
                    if (!CurveIndex()) {
                        return false;
                    }
                    ++members;
                    vertexLoop = false;
                    continue;
                }
                std::uint32_t isCurve = 0;
                if (!Bit(isCurve, "loop entry type bit")) {
                    return false;
                }
                if (isCurve != 0) {
                    WalkPoint a;
                    WalkPoint b;
                    bool line = false;
                    if (!Curve(false, &a, &b, &line)) {
                        return false;
                    }
                    ++counts.newCurves[range];
                    const double d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                                               (a.z - b.z) * (a.z - b.z));
                    // Holds only for a first member that is a line with its ends no more than one
                    // step apart. The line test is needed: for other curves a and b stay at the
                    // origin, so their distance is 0. A second member makes it false again.
                    vertexLoop = members == 0 && line && d <= pointStep;
                    ++members;
                    continue;
                }
                std::uint32_t code = 0;
                if (!UIntN(4, code, "loop code")) {
                    return false;
                }
                if (code > 1) {
                    return Fail("face kind " + std::to_string(code) + " inside a loop");
                }
                if (members == 0) {
                    return Fail("a loop without curves");
                }
                everyLoopAVertexLoop = everyLoopAVertexLoop && members == 1 && vertexLoop;
                inLoop = false;
                // Code 0 opens another loop and code 1 ends the trim.
                more = code == 0;
            }
        }
        // When each loop of a torus has shrunk to a vertex, one further point on the torus is in
        // the stream. Any real loop, even beside vertex loops, means that it is absent.
        if (kind == 10 && everyLoopAVertexLoop) {
            WalkPoint p;
            ++counts.torusPoints;
            return CPt(pointStep, p, "point on torus");
        }
        return true;
    }
    bool IsoNurbs() {
        ++counts.loops;
        bool b = false;
        if (!Bool(b, "orientation with shell") || !Bool(b, "loop orientation") || !Bool(b, "sense 1") ||
            !Bool(b, "sense 2") || !Bool(b, "sense 3") || !CNurbs()) {
            return false;
        }
        // One entry for each of the four sides, kept because the corner vertices after them depend
        // on which sides were references.
        bool referenced[4] = {};
        for (bool& r : referenced) {
            if (!Bool(r, "is_referenced")) {
                return false;
            }
            if (r) {
                if (!CurveIndex()) {
                    return false;
                }
                continue;
            }
            // A side that is not a reference is a new edge even when it has no fields beyond the
            // boundary bit, so it is counted before those are read.
            ++counts.newCurves[range];
            bool boundary = false;
            if (!Bool(boundary, "iso_boundary")) {
                return false;
            }
            if (boundary) {
                continue;
            }
            bool circle = false;
            if (!Bool(circle, "is_a_circle")) {
                return false;
            }
            if (circle && !Circle(true)) {
                return false;
            }
        }
        // Loop vertices 3, 0, 1, 2: each where both its curves are new.
        const int order[4][2] = {{3, 0}, {0, 1}, {1, 2}, {2, 3}};
        // A corner that touches a referenced side is not written. If sides 0 and 1 are new and
        // sides 2 and 3 are references, only the pair {0, 1} reads a vertex.
        for (const auto& pair : order) {
            WalkPoint p;
            if (!referenced[pair[0]] && !referenced[pair[1]] && !CVertex(p)) {
                return false;
            }
        }
        return true;
    }

    // The compressed NURBS surface.
    bool Multiplicities(std::uint32_t degree, std::uint32_t& stored, std::uint32_t& sum, const char* what) {
        // The width is the least that can hold degree + 1, the multiplicity of a clamped end:
        // degree 3 needs values up to 4, so 3 bits. Degree 0 would come out at 1 bit by this rule
        // but takes 2.
        std::uint32_t bits = 2;
        if (degree != 0) {
            bits = 0;
            while ((1u << bits) < degree + 2) {
                ++bits;
            }
        }
        if (!UIntN(16, stored, what)) {
            return false;
        }
        // A repeat bit stands for the multiplicity before it, so a repeat in first place means 1.
        std::uint32_t previous = 1;
        sum = 0;
        for (std::uint32_t i = 0; i < stored; ++i) {
            bool repeat = false;
            if (!Bool(repeat, what)) {
                return false;
            }
            if (!repeat && !UIntN(bits, previous, what)) {
                return false;
            }
            // The sum is the length of the full knot vector: multiplicities 4, 1 and 4 are 3
            // stored knots and 9 in all.
            sum += previous;
        }
        return true;
    }
    bool KnotVector(std::uint32_t stored, const char* what) {
        bool uniform = false;
        if (!Bool(uniform, what)) {
            return false;
        }
        // A uniform vector needs no values, so nothing more is stored.
        if (uniform) {
            return true;
        }
        bool unknown = false;
        bool pseudo = false;
        std::uint32_t pb = 0;
        // The second flag is in the stream only when the first is clear; the width comes in both
        // cases.
        if (!Bool(unknown, what) || (!unknown && !Bool(pseudo, what)) || !UIntN(6, pb, what)) {
            return false;
        }
        // Either two values or one for each distinct knot between the first and the last. The test
        // on `stored` keeps the unsigned difference from wrapping when there are fewer than two
        // knots.
        const std::uint32_t k = pseudo ? 2 : (stored >= 2 ? stored - 2 : 0);
        for (std::uint32_t i = 0; i < k; ++i) {
            double v = 0;
            // The written width leaves out the sign, hence pb + 1. The step is 2 to the power 1 -
            // pb: with pb = 4 the field has 5 bits and a step of 0.125. Widths above 30 mean full
            // Doubles.
            if (!(pb > 30 ? Dbl(v, what) : DblN(pb + 1, std::ldexp(1.0, -static_cast<int>(pb) + 1), v, what))) {
                return false;
            }
        }
        return true;
    }
    bool CNurbs() {
        ++counts.nurbsSurfaces;
        std::uint32_t du = 0;
        std::uint32_t dv = 0;
        std::uint32_t su = 0;
        std::uint32_t sv = 0;
        std::uint32_t mu = 0;
        std::uint32_t mv = 0;
        bool closed = false;
        std::uint32_t bi = 0;
        std::uint32_t br = 0;
        if (!UIntN(5, du, "degree u") || !UIntN(5, dv, "degree v") || !Multiplicities(du, su, mu, "u multiplicities") ||
            !Multiplicities(dv, sv, mv, "v multiplicities") || !Bool(closed, "closed u") || !Bool(closed, "closed v") ||
            !UIntN(20, bi, "first row bits") || !UIntN(20, br, "rest bits")) {
            return false;
        }
        // Ensures at least one control point in each direction; without it the unsigned
        // subtractions below could wrap to huge sizes.
        if (mu < du + 2 || mv < dv + 2) {
            return Fail("too few knots for the degree");
        }
        // Poles are knots less degree less 1: 9 knots of degree 3 give 5 poles.
        const std::uint32_t nu = mu - du - 1;
        const std::uint32_t nv = mv - dv - 1;
        // The product is formed in 64 bits, and the bound of 4194304 poles stops a misread size
        // before the long loops begin.
        if (static_cast<std::uint64_t>(nu) * nv > 1u << 22) {
            return Fail("control net too large");
        }
        const double tn = counts.tolerance / 5;
        WalkPoint p;
        if (!V3(p, "P(0,0)")) {
            return false;
        }
        // The net is written as its corner, the rest of the first row, the rest of the first
        // column, then the interior. A net of 4 by 5 is 1 + 4 + 3 + 12 = 20 poles.
        for (std::uint32_t j = 1; j < nv; ++j) {
            if (!Pt3N(bi + 1, tn, "first row")) {
                return false;
            }
        }
        for (std::uint32_t i = 1; i < nu; ++i) {
            if (!Pt3N(bi + 1, tn, "first column")) {
                return false;
            }
        }
        for (std::uint32_t i = 1; i < nu; ++i) {
            for (std::uint32_t j = 1; j < nv; ++j) {
                std::uint32_t kind = 0;
                double v = 0;
                if (!UIntN(2, kind, "interior kind")) {
                    return false;
                }
                // The kind is also the number of values: none for 0, one for 1, two for 2 and
                // three for 3.
                for (std::uint32_t c = 0; c < (kind == 0 ? 0u : kind == 1 ? 1u : kind); ++c) {
                    if (!DblN(br + 1, tn, v, "interior value")) {
                        return false;
                    }
                }
            }
        }
        bool rational = false;
        if (!KnotVector(su, "u knots") || !KnotVector(sv, "v knots") || !Bool(rational, "is_rational")) {
            return false;
        }
        if (!rational) {
            return true;
        }
        std::uint32_t wb = 0;
        if (!UIntN(6, wb, "weight bits")) {
            return false;
        }
        double tw = 0;
        // Weights of up to 30 bits are multiples of a tolerance that stands before them. Wider
        // ones are full Doubles, and the tolerance is then absent.
        if (wb <= 30 && !Dbl(tw, "weight tolerance")) {
            return false;
        }
        // One weight for each pole, the corner included, so here the loop runs over the full net.
        for (std::uint64_t i = 0; i < static_cast<std::uint64_t>(nu) * nv; ++i) {
            double w = 0;
            if (!(wb > 30 ? Dbl(w, "weight") : DblN(wb + 1, tw, w, "weight"))) {
                return false;
            }
        }
        return true;
    }

    // A full surface entity of a generic face: the NURBS and plane layouts.
    bool ContentSurface() {
        std::uint32_t extend = 0;
        return BaseTopo("surface") && UInt(extend, "extend type");
    }
    bool Transfo3D() {
        // Each bit of this byte announces a group of fields, and the tests below follow the order
        // of the groups in the stream, not the order of the bits. A byte of 0 is a transformation
        // with no fields.
        std::uint64_t behaviour = 0;
        if (!Wide(8, behaviour, "transformation behaviour")) {
            return false;
        }
        WalkPoint p;
        double d = 0;
        if ((behaviour & 0x01) != 0 && !V3(p, "translation")) {
            return false;
        }
        if ((behaviour & 0x20) != 0 && !(V3(p, "axis") && V3(p, "axis") && V3(p, "axis"))) {
            return false;
        }
        // The three axes read above take the place of these two, so a byte with both bits set must
        // not read them again.
        if ((behaviour & 0x02) != 0 && (behaviour & 0x20) == 0 && !(V3(p, "x axis") && V3(p, "y axis"))) {
            return false;
        }
        if ((behaviour & 0x10) != 0 && !V3(p, "scale")) {
            return false;
        }
        if ((behaviour & 0x08) != 0 && !Dbl(d, "uniform scale")) {
            return false;
        }
        if ((behaviour & 0x40) != 0) {
            for (int i = 0; i < 4; ++i) {
                if (!Dbl(d, "homogeneous term")) {
                    return false;
                }
            }
        }
        return true;
    }
    bool SurfaceEntity() {
        std::uint32_t type = 0;
        if (!UInt(type, "surface type")) {
            return false;
        }
        double d = 0;
        if (type == 80) {
            bool rational = false;
            std::uint32_t du = 0, dv = 0, nu = 0, nv = 0, ku = 0, kv = 0, u = 0;
            if (!ContentSurface() || !Bool(rational, "is_rational") || !UInt(du, "degree u") || !UInt(dv, "degree v") ||
                !UInt(nu, "nu") || !UInt(nv, "nv") || !UInt(ku, "ku") || !UInt(kv, "kv")) {
                return false;
            }
            // The four sizes are highest indices, so each counts one more: nu = nv = 3 and ku = kv
            // = 7 without weights are 16 * 3 + 8 + 8 = 64 Doubles. A rational pole has a fourth
            // value.
            const std::uint64_t values = static_cast<std::uint64_t>(nu + 1) * (nv + 1) * (rational ? 4 : 3) + ku + 1 + kv + 1;
            if (values > 1u << 22) {
                return Fail("NURBS surface too large");
            }
            for (std::uint64_t i = 0; i < values; ++i) {
                if (!Dbl(d, "NURBS value")) {
                    return false;
                }
            }
            return UInt(u, "knot type") && UInt(u, "surface form");
        }
        if (type == 86) {
            if (!ContentSurface() || !Transfo3D()) {
                return false;
            }
            // Four Doubles for the domain and four for the coefficients, as the message says, all
            // in one run.
            for (int i = 0; i < 8; ++i) {
                if (!Dbl(d, "plane domain and coefficients")) {
                    return false;
                }
            }
            return true;
        }
        // Other surface types would have to be walked field by field to find their end, so the
        // walk stops here instead of guessing a length.
        return Fail("surface type " + std::to_string(type) + " is not walked");
    }

    // A copy: a walker may outlive the bytes it was given.
    std::vector<std::uint8_t> data;
    // An absolute bit index into the data; subtracting `first` gives the offsets shown to callers.
    std::uint64_t position;
    std::uint64_t first;
    // One past the last readable bit. The constructor lowers it to the size of the data, so a
    // limit that is too large cannot lead Bit outside the vector.
    std::uint64_t end;
    std::string error;
    std::string trace;
    WalkCounts counts;
    // Stays 0 until WalkBody has read the tolerance.
    double pointStep = 0;
    // The range of the face being walked: 0 iso, 1 other.
    std::uint32_t range = 1;
    // The points of new vertices, by range, in the order in which vertex indices name them.
    std::vector<WalkPoint> vertices[2];
};

}  // namespace xkwalk
