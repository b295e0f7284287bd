#include "ModelTreePrinter.h"

#include <memory>
#include <string>

#include "geometry/RkBrepModel.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/RkTransformation3d.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "topology/RkBrepData.h"

namespace palvex::host {

std::string Utf8(const RkString& text) {
    const std::unique_ptr<char[]> bytes(text.ToNewUtf8());
    return bytes ? std::string(bytes.get()) : std::string();
}

namespace {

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

void Indent(std::FILE* out, int depth) {
    for (int i = 0; i < depth; ++i) {
        std::fputs("  ", out);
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

void PrintItem(const RkRepresentationItem& item, std::FILE* out, int depth) {
    Indent(out, depth);
    const std::uint32_t kind = item.GetPRCType();
    std::fputs(KindName(kind), out);
    const std::string name = Utf8(item.GetNameCopy());
    if (!name.empty()) {
        std::fprintf(out, " \"%s\"", name.c_str());
    }
    if (kind == 232) {
        PrintBrepCounts(static_cast<const RkBrepModel&>(item), out);
    }
    std::fputc('\n', out);
}

// Deeper trees are cut: the printer recurses.
constexpr int kMaxDepth = 1000;

void PrintOccurrence(RkProductOccurence& occurrence, std::FILE* out, int depth) {
    Indent(out, depth);
    if (depth > kMaxDepth) {
        std::fputs("...\n", out);
        return;
    }
    std::fprintf(out, "\"%s\"", Utf8(occurrence.GetNameCopy()).c_str());
    if (const RkTransformation3d* location = occurrence.Location().Get(); location != nullptr) {
        double origin[3] = {0.0, 0.0, 0.0};
        if (location->TransformPoint(origin, true) != 0xFFFFFFFFu) {
            std::fprintf(out, " at (%g, %g, %g)", origin[0], origin[1], origin[2]);
        }
    }
    std::fputc('\n', out);
    if (const RkPartDefinition* part = occurrence.GetPartDefinition(); part != nullptr) {
        const RkPartDefinition::ItemList& items = part->RepresentationItems();
        for (std::uint32_t i = 0; i < items.size; ++i) {
            if (const RkRepresentationItem* item = items.data[i].GetPointer()) {
                PrintItem(*item, out, depth + 1);
            }
        }
    }
    const RkProductOccurenceList& sons = occurrence.Sons();
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        if (RkProductOccurence* son = sons.data[i].GetPointer()) {
            PrintOccurrence(*son, out, depth + 1);
        }
    }
}

}  // namespace

void PrintModelTree(RkModelFile& model, std::FILE* out) {
    std::fprintf(out, "model \"%s\"\n", Utf8(RkString(model.ModelName())).c_str());
    const RkProductOccurenceList& roots = model.ProductOccurences();
    for (std::uint32_t i = 0; i < roots.size; ++i) {
        if (RkProductOccurence* root = roots.data[i].GetPointer()) {
            PrintOccurrence(*root, out, 1);
        }
    }
}

}  // namespace palvex::host
