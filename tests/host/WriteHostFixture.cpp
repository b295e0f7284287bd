// Writes the PRC files the host's tests need but that are too large, or of
// too many kinds, to commit, through the host's own write:
//   mesh COLUMNS ROWS OUT.prc  one part holding a flat grid mesh of
//                              COLUMNS x ROWS square cells, two triangles each
//   mixed OUT.prc              no B-rep model: one part of two meshes and a
//                              poly wire, named by two occurrences, so that
//                              a count over the tree sees the part once
//   chain DEPTH OUT.prc        DEPTH occurrences each the son of the one
//                              before, the last holding a part of one mesh
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "HostRead.h"
#include "geometry/RkPolyBrepModel.h"
#include "geometry/RkPolyWire.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "session/RkStepSession.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/Rk3DWireTessData.h"

namespace {

// A grid of columns x rows unit cells in z = 0, one face record, entries of a
// normal (the one +z) and a point each.
RkgCountedPtr<RkRepresentationItem> GridMesh(std::uint32_t columns, std::uint32_t rows) {
    RkgCountedPtr<Rk3DTessData> mesh(new Rk3DTessData());
    mesh->SetFlags(RkBaseTessData::kHasFaces);
    for (std::uint32_t y = 0; y <= rows; ++y) {
        for (std::uint32_t x = 0; x <= columns; ++x) {
            mesh->Coordinates().Append(static_cast<float>(x));
            mesh->Coordinates().Append(static_cast<float>(y));
            mesh->Coordinates().Append(0.0f);
        }
    }
    for (const float n : {0.f, 0.f, 1.f}) {
        mesh->normals.Append(n);
    }
    const auto point = [columns](std::uint32_t x, std::uint32_t y) { return 3 * (y * (columns + 1) + x); };
    for (std::uint32_t y = 0; y < rows; ++y) {
        for (std::uint32_t x = 0; x < columns; ++x) {
            for (const std::uint32_t p : {point(x, y), point(x + 1, y), point(x + 1, y + 1), point(x, y),
                                          point(x + 1, y + 1), point(x, y + 1)}) {
                mesh->triangulatedIndices.Append(0);
                mesh->triangulatedIndices.Append(p);
            }
        }
    }
    RkFaceTessData face;
    face.usedEntities = 0x0002;
    face.triangulatedSizes.Append(2 * columns * rows);
    mesh->faceRecords.Append(face);
    RkgCountedPtr<RkPolyBrepModel> model(new RkPolyBrepModel());
    if (model->SetBaseTessData(mesh.GetPointer()) != 0) {
        return {};
    }
    return RkgCountedPtr<RkRepresentationItem>(model.GetPointer());
}

// One polyline through three points.
RkgCountedPtr<RkRepresentationItem> Polyline() {
    RkgCountedPtr<Rk3DWireTessData> wire(new Rk3DWireTessData());
    for (const float c : {0.f, 0.f, 0.f, 1.f, 1.f, 0.f, 2.f, 0.f, 0.f}) {
        wire->Coordinates().Append(c);
    }
    RkgCountedPtr<RkPolyWire> item(new RkPolyWire());
    if (item->SetBaseTessData(wire.GetPointer()) != 0) {
        return {};
    }
    return RkgCountedPtr<RkRepresentationItem>(item.GetPointer());
}

RkgCountedPtr<RkProductOccurence> Occurrence(const char16_t* name, RkPartDefinition* part) {
    RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
    occurrence->SetName(RkString(name));
    if (part != nullptr) {
        occurrence->SetPartDefinition(part);
    }
    return occurrence;
}

bool AddItem(RkPartDefinition& part, const RkgCountedPtr<RkRepresentationItem>& item) {
    if (item.IsNull()) {
        return false;
    }
    part.AddRepresentationItem(item, false);
    return true;
}

// The model, or null when an item could not be made.
RkgCountedPtr<RkModelFile> Build(int argc, char** argv, const char*& out) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    if (argc == 5 && std::strcmp(argv[1], "mesh") == 0) {
        const long columns = std::strtol(argv[2], nullptr, 10), rows = std::strtol(argv[3], nullptr, 10);
        if (columns < 1 || rows < 1 || columns > 1000000 / rows) {
            return {};
        }
        if (!AddItem(*part, GridMesh(static_cast<std::uint32_t>(columns), static_cast<std::uint32_t>(rows)))) {
            return {};
        }
        model->SetNameOrDefault(RkString(u"Grid mesh"));
        model->AddProductOccurence(Occurrence(u"grid", part.GetPointer()).GetPointer(), true);
        out = argv[4];
        return model;
    }
    if (argc == 3 && std::strcmp(argv[1], "mixed") == 0) {
        if (!AddItem(*part, GridMesh(1, 1)) || !AddItem(*part, GridMesh(2, 1)) || !AddItem(*part, Polyline())) {
            return {};
        }
        model->SetNameOrDefault(RkString(u"Meshes and a wire"));
        RkgCountedPtr<RkProductOccurence> root = Occurrence(u"root", nullptr);
        for (const char16_t* name : {u"first", u"second"}) {
            RkgCountedPtr<RkProductOccurence> son = Occurrence(name, part.GetPointer());
            root->AddProductOccurence(son);
            son->SetFather(RkgCountedPtr<RkStep>(root.GetPointer()));
        }
        model->AddProductOccurence(root.GetPointer(), true);
        out = argv[2];
        return model;
    }
    if (argc == 4 && std::strcmp(argv[1], "chain") == 0) {
        const long depth = std::strtol(argv[2], nullptr, 10);
        if (depth < 1 || depth > 1000000 || !AddItem(*part, GridMesh(1, 1))) {
            return {};
        }
        model->SetNameOrDefault(RkString(u"Chain"));
        RkgCountedPtr<RkProductOccurence> top = Occurrence(u"level", nullptr);
        RkgCountedPtr<RkProductOccurence> father = top;
        for (long level = 1; level < depth; ++level) {
            RkgCountedPtr<RkProductOccurence> son = Occurrence(u"level", nullptr);
            father->AddProductOccurence(son);
            son->SetFather(RkgCountedPtr<RkStep>(father.GetPointer()));
            father = son;
        }
        father->SetPartDefinition(part.GetPointer());
        model->AddProductOccurence(top.GetPointer(), true);
        out = argv[3];
        return model;
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    StartSession(0, nullptr);
    int code = 0;
    {
        const char* out = nullptr;
        RkgCountedPtr<RkModelFile> model = Build(argc, argv, out);
        if (model.IsNull()) {
            std::fputs("usage: write_host_fixture mesh COLUMNS ROWS OUT.prc | mixed OUT.prc | chain DEPTH OUT.prc\n",
                       stderr);
            code = 2;
        } else {
            int systemError = 0;
            if (palvex::host::WriteModel(*model, out, nullptr, systemError) != 0) {
                std::fprintf(stderr, "write_host_fixture: %s: cannot write\n", out);
                code = 1;
            }
        }
    }
    EndSession();
    return code;
}
