#include "ModelTreePrinter.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/RkBrepModel.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/RkTransformation3d.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "tessellation/prc/RkBaseTessData.h"
#include "topology/RkBrepData.h"

namespace palvex::host {

std::string Utf8(const RkString& text) {
    const std::unique_ptr<char[]> bytes(text.ToNewUtf8());
    return bytes ? std::string(bytes.get()) : std::string();
}

namespace {

void AppendHex(std::string& out, const char* prefix, unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += prefix;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += kDigits[(value >> shift) & 0xF];
    }
}

// The length of the well-formed UTF-8 sequence at `at` (no overlong form, no
// surrogate, nothing above U+10FFFF), its code point in `code`; 0 when the
// bytes there are none.
std::size_t SequenceAt(const std::string& text, std::size_t at, unsigned& code) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    std::size_t length = 0;
    unsigned least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - at < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

const char* KindName(std::uint32_t prcType) {
    switch (prcType) {
        case 232: return "brep model";
        case 233: return "curve";
        case 234: return "direction";
        case 235: return "plane";
        case 236: return "point set";
        case 237: return "poly brep model";
        case 238: return "poly wire";
        case 239: return "set";
        case 240: return "coordinate system";
        default: return "item";
    }
}

// Indentation stops growing at this many levels, so that a deep tree's
// output grows with its entries, not with the square of its depth; a deeper
// line names its level.
constexpr std::size_t kIndentLevels = 64;

void Indent(std::FILE* out, std::size_t depth) {
    for (std::size_t i = 0; i < depth && i < kIndentLevels; ++i) {
        std::fputs("  ", out);
    }
    if (depth > kIndentLevels) {
        std::fprintf(out, "[level %zu] ", depth);
    }
}

// A B-rep's counts; its vertices and edges are those of its topological
// context, which a data read without one does not have.
void PrintBrepCounts(const RkBrepModel& model, std::FILE* out) {
    RkBrepData* data = model.GetBrepData();
    if (data == nullptr) {
        std::fputs(": no data", out);
        return;
    }
    std::fprintf(out, ": %u faces", data->FaceCount());
    RkgArray<RkgCountedPtr<RkEdge>> edges;
    RkgArray<RkgCountedPtr<RkVertex>> vertices;
    try {
        data->GetEdges(edges);
        data->GetVertices(vertices);
    } catch (const RkStrongAssertFailed&) {
        return;
    }
    std::fprintf(out, ", %u edges, %u vertices", edges.size, vertices.size);
}

// An item's triangles: its PRC form's when it keeps one, else its stored
// form's; nothing without either.
void PrintTriangleCount(const RkRepresentationItem& item, std::FILE* out, const char* separator = ":") {
    if (const RkBaseTessData* mesh = item.BaseTessData(); mesh != nullptr) {
        std::fprintf(out, "%s %u triangles", separator, mesh->GetNumberOfTriangles());
    } else if (const RkAnyTessData* stored = item.GetStoredTessellation().GetPointer(); stored != nullptr) {
        std::fprintf(out, "%s %u triangles", separator, stored->GetNumberOfTriangles());
    }
}

// Counts the lines it prints so that an occurrence met again can name the
// line of its first print: each father-to-son link prints one line, and an
// occurrence's own subtree prints once, so a tree whose sons are shared or
// listed twice (or that loops) prints in time linear in its links.
class TreePrinter {
public:
    explicit TreePrinter(std::FILE* out) : out_(out) {}

    void Line(const char* text) {
        std::fputs(text, out_);
        std::fputc('\n', out_);
        ++lines_;
    }

    void Item(const RkRepresentationItem& item, std::size_t depth) {
        Indent(out_, depth);
        const std::uint32_t kind = item.GetPRCType();
        std::fputs(KindName(kind), out_);
        const std::string name = Utf8(item.GetNameCopy());
        if (!name.empty()) {
            std::fprintf(out_, " \"%s\"", Printable(name).c_str());
        }
        if (kind == 232) {
            PrintBrepCounts(static_cast<const RkBrepModel&>(item), out_);
            // The tessellation kept beside the exact B-rep, when there is one.
            PrintTriangleCount(item, out_, ",");
        } else if (kind == 237) {
            PrintTriangleCount(item, out_);
        }
        Line("");
    }

    // The occurrence and everything under it, in the order a walk down
    // through each son in turn meets them, from a work list: any depth
    // prints without a call frame per level.
    void Tree(RkProductOccurence& root, std::size_t depth) {
        struct Entry {
            RkProductOccurence* occurrence;
            std::size_t depth;
        };
        std::vector<Entry> work{{&root, depth}};
        while (!work.empty()) {
            const Entry at = work.back();
            work.pop_back();
            if (!Occurrence(*at.occurrence, at.depth)) {
                continue;
            }
            // Pushed last to first, so that the first son is printed next.
            const RkProductOccurenceList& sons = at.occurrence->Sons();
            for (std::uint32_t i = sons.size; i > 0; --i) {
                if (RkProductOccurence* son = sons.data[i - 1].GetPointer()) {
                    work.push_back({son, at.depth + 1});
                }
            }
        }
    }

private:
    // The occurrence's line and its part's items; false when it was printed
    // before, so that its sons are not printed again.
    bool Occurrence(RkProductOccurence& occurrence, std::size_t depth) {
        Indent(out_, depth);
        std::fprintf(out_, "\"%s\"", Printable(Utf8(occurrence.GetNameCopy())).c_str());
        const auto [first, isNew] = printedAt_.try_emplace(&occurrence, lines_ + 1);
        if (!isNew) {
            std::fprintf(out_, " (again, see line %zu)", first->second);
            Line("");
            return false;
        }
        if (const RkTransformation3d* location = occurrence.Location().Get(); location != nullptr) {
            double origin[3] = {0.0, 0.0, 0.0};
            if (location->TransformPoint(origin, true) != 0xFFFFFFFFu) {
                std::fprintf(out_, " at (%g, %g, %g)", origin[0], origin[1], origin[2]);
            }
        }
        Line("");
        if (const RkPartDefinition* part = occurrence.GetPartDefinition(); part != nullptr) {
            const RkPartDefinition::ItemList& items = part->RepresentationItems();
            for (std::uint32_t i = 0; i < items.size; ++i) {
                if (const RkRepresentationItem* item = items.data[i].GetPointer()) {
                    Item(*item, depth + 1);
                }
            }
        }
        return true;
    }

    std::FILE* out_;
    std::size_t lines_ = 0;
    // The line (from 1) on which each occurrence was printed first.
    std::unordered_map<const RkProductOccurence*, std::size_t> printedAt_;
};

}  // namespace

std::string Printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        unsigned code = 0;
        const std::size_t length = SequenceAt(text, at, code);
        if (length == 0) {
            AppendHex(out, "\\x", static_cast<unsigned char>(text[at]), 2);
            ++at;
            continue;
        }
        if (code == '\\') {
            out += "\\\\";
        } else if (code == '\n') {
            out += "\\n";
        } else if (code == '\t') {
            out += "\\t";
        } else if (code == '\r') {
            out += "\\r";
        } else if (code < 0x20 || code == 0x7F) {
            AppendHex(out, "\\x", code, 2);
        } else if (code >= 0x80 && code <= 0x9F) {
            AppendHex(out, "\\u", code, 4);
        } else {
            out.append(text, at, length);
        }
        at += length;
    }
    return out;
}

void PrintModelTree(RkModelFile& model, std::FILE* out) {
    TreePrinter printer(out);
    std::fprintf(out, "model \"%s\"", Printable(Utf8(RkString(model.ModelName()))).c_str());
    printer.Line("");
    const RkProductOccurenceList& roots = model.ProductOccurences();
    for (std::uint32_t i = 0; i < roots.size; ++i) {
        if (RkProductOccurence* root = roots.data[i].GetPointer()) {
            printer.Tree(*root, 1);
        }
    }
}

}  // namespace palvex::host
