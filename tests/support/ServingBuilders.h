#pragma once
// Served models: one root occurrence over one part whose items are legacy
// B-rep solids (an RkOldManifoldSolidBrep over an RkOldBrep of a topology
// builder's B-rep data), the form a served model keeps its B-rep data in.

#include <cstdint>
#include <string>
#include <vector>

#include "base/RkGraphics.h"
#include "legacy/RkOldSolidModel.h"
#include "legacy/brep/RkOldPureBrep.h"
#include "model/RkModelFile.h"
#include "model/RkModellerInformation.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "support/TopologyBuilders.h"

namespace palvex::test {

// The legacy solid over the data.
inline RkgCountedPtr<RkOldManifoldSolidBrep> LegacySolid(const SolidFixture& solid) {
    RkgCountedPtr<RkOldManifoldSolidBrep> item(new RkOldManifoldSolidBrep());
    item->SetBrepItem(RkgCountedPtr<RkOldPureBrep>(new RkOldBrep(solid.data)));
    return item;
}

// The first face of each solid named "<solid>-0" with CAD identifier
// 100 + position and line style 7 + position; the other faces bare.
struct ServedSolids {
    explicit ServedSolids(std::vector<SolidFixture> made) : solids(std::move(made)) {
        part = new RkPartDefinition();
        for (std::uint32_t i = 0; i < solids.size(); ++i) {
            const std::u16string name = std::u16string(kNames[i % 3]) + u"-0";
            auto* record = new RkSpecificBaseData(100 + i, RkString(name.c_str()), RkGraphics::kNoIndex,
                                                  static_cast<std::uint16_t>(7 + i));
            record->Identifiers().CadPersistentIdentifier = 200 + i;
            solids[i].faces.front()->SetSpecificBaseData(record);
            items.push_back(LegacySolid(solids[i]));
            part->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(items.back().GetPointer()), false);
        }
        root = new RkProductOccurence(nullptr, part, nullptr, nullptr);
        root->SetName(u"served");
        model = new RkModelFile();
        model->AdoptModellerInformation(new RkModellerInformation(7, u"modeller"));
        model->SetNameOrDefault(RkString(u"served model"));
        model->AddProductOccurence(root.GetPointer(), true);
    }
    ServedSolids(const ServedSolids&) = delete;
    ServedSolids& operator=(const ServedSolids&) = delete;
    ~ServedSolids() {
        if (model) {
            model->ClearProductOccurences();
        }
    }

    static constexpr const char16_t* kNames[3] = {u"cube", u"cylinder", u"grid"};

    std::vector<SolidFixture> solids;
    std::vector<RkgCountedPtr<RkOldManifoldSolidBrep>> items;
    RkgCountedPtr<RkPartDefinition> part;
    RkgCountedPtr<RkProductOccurence> root;
    RkgCountedPtr<RkModelFile> model;
};

// Cube, cylinder and a 4 x 4 grid, in that order.
inline std::vector<SolidFixture> CubeCylinderGrid() {
    std::vector<SolidFixture> solids;
    solids.push_back(UnitCube(true));
    solids.push_back(ClosedCylinder());
    solids.push_back(SquareGrid(4));
    for (SolidFixture& solid : solids) {
        solid.data->BuildVertices();
    }
    return solids;
}

}  // namespace palvex::test
