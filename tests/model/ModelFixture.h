#pragma once
// Builds model files the way the readers leave them: roots over parts, file
// structures, items, markups and views, for the model-file helper tests.
//
// A son holds a counted link to its father, so a tree no model file holds
// keeps itself alive: such tests end with BreakLinks on what they built. A
// model file breaks the father links below its roots when it goes.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "geometry/RkTransformation3d.h"
#include "markup/RkMarkup.h"
#include "model/RkAnnotationEntity.h"
#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "model/structure/RkModelFileHelper.h"
#include "model/RkPartDefinition.h"
#include "model/structure/RkPartDefinitionRecord.h"
#include "model/options/RkProductInformationGeneric.h"
#include "model/RkProductOccurence.h"
#include "model/RkView.h"
#include "model/structure/RkVisitMarks.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgPoint.h"

namespace palvex::test {

using OccurrencePtr = RkgCountedPtr<RkProductOccurence>;
using PartPtr = RkgCountedPtr<RkPartDefinition>;
using ItemPtr = RkgCountedPtr<RkRepresentationItem>;
using ViewPtr = RkgCountedPtr<RkView>;

// A part holding these items, in order.
inline PartPtr Part(std::initializer_list<ItemPtr> items = {}) {
    PartPtr part(new RkPartDefinition);
    for (const ItemPtr& item : items) {
        part->AddRepresentationItem(item, false);
    }
    return part;
}

// A location taking the axes to this origin, x and y along these directions.
inline RkCartesianTransformation3d* Placement(const Point3& origin, const Point3& x = Point3(1, 0, 0),
                                              const Point3& y = Point3(0, 1, 0)) {
    RkgAxis2Placement placement;
    placement.Initialize(origin, x, y, 0);
    return new RkCartesianTransformation3d(placement, false, 1.0);
}

inline RkCartesianTransformation3d* Translation(double x, double y, double z) { return Placement(Point3(x, y, z)); }

// The occurrence owns the location and the filter.
inline OccurrencePtr Occurrence(const PartPtr& part = PartPtr(), RkTransformation3d* location = nullptr,
                                RkFilter* filter = nullptr) {
    return OccurrencePtr(new RkProductOccurence(nullptr, part, location, filter));
}

// An occurrence as this reader type left it, with its load status and flags.
inline OccurrencePtr ReaderOccurrence(std::uint32_t reader, std::int32_t status, std::uint32_t flags = 0) {
    auto* information = new RkProductInformationGeneric;
    information->SetModellerType(reader);
    OccurrencePtr occurrence(new RkProductOccurence(information, nullptr, nullptr, nullptr));
    occurrence->Status().status = status;
    occurrence->Status().flags = flags;
    return occurrence;
}

// Answers the son, now linked to its father.
inline OccurrencePtr AddSon(const OccurrencePtr& father, const OccurrencePtr& son) {
    father->AddProductOccurence(son);
    return son;
}

// A new son over this part.
inline OccurrencePtr Son(const OccurrencePtr& father, const PartPtr& part = PartPtr()) {
    return AddSon(father, Occurrence(part));
}

// Each is a son of the other: a damaged tree.
inline void SonCycle(const OccurrencePtr& first, const OccurrencePtr& second) {
    AddSon(first, second);
    AddSon(second, first);
}

// Cuts every link these occurrences hold to each other: sons, father and
// prototype, so that cycles and father links let them go.
inline void BreakLinks(std::initializer_list<OccurrencePtr> occurrences) {
    for (const OccurrencePtr& occurrence : occurrences) {
        occurrence->ClearProductOccurences();
        occurrence->ClearFather();
        occurrence->SetPrototype(OccurrencePtr());
    }
}

// An annotation item of the part showing this markup.
inline RkgCountedPtr<RkAnnotationItem> Annotate(RkPartDefinition& part, const RkgCountedPtr<RkMarkup>& markup) {
    RkgCountedPtr<RkAnnotationItem> item(new RkAnnotationItem);
    item->GetMarkup() = markup;
    part.AddAnnotationEntity(RkgCountedPtr<RkAnnotationEntity>(item.GetPointer()));
    return item;
}

// A view with a copy of these scene parameters; the second flag marks the
// views that recentring moves.
inline ViewPtr ViewWith(const RkSceneDisplayParameters& parameters, bool secondFlag) {
    ViewPtr view(new RkView);
    auto* copy = new RkSceneDisplayParameters(parameters);
    copy->secondFlag = secondFlag ? 1 : 0;
    view->SetSceneDisplayParameters(copy);
    return view;
}

inline ViewPtr ViewWithParameters(bool secondFlag) { return ViewWith(RkSceneDisplayParameters(), secondFlag); }

// A record of this part as the helper makes it, with these uses.
inline RkPartDefinitionRecord Record(RkModelFileHelper& owner, const PartPtr& part = Part(),
                                     std::initializer_list<OccurrencePtr> uses = {}) {
    RkPartDefinitionRecord record(part, &owner);
    for (const OccurrencePtr& use : uses) {
        record.occurrences.Append(use);
    }
    return record;
}

inline void ExpectNoVisitMarks(std::initializer_list<const RkgObjectWithAdditionalData*> objects) {
    std::size_t index = 0;
    for (const RkgObjectWithAdditionalData* object : objects) {
        EXPECT_FALSE(GetVisitMark(object, nullptr)) << "object " << index;
        ++index;
    }
}

// A model file and its roots.
struct ModelFixture {
    RkgCountedPtr<RkModelFile> file{new RkModelFile};

    OccurrencePtr AddRoot(const OccurrencePtr& root) {
        file->AddProductOccurence(root.GetPointer(), false);
        return root;
    }
    OccurrencePtr Root(const PartPtr& part = PartPtr(), RkTransformation3d* location = nullptr) {
        return AddRoot(Occurrence(part, location));
    }
    // The root also gets a file structure of its own.
    OccurrencePtr AddRootWithStructure(const OccurrencePtr& root) {
        AddRoot(root);
        RkgCountedPtr<RkFileStructure> structure(new RkFileStructure);
        structure->ProductOccurences().Append(root);
        file->FileStructures().Append(structure);
        return root;
    }
    std::vector<RkProductOccurence*> Roots() {
        std::vector<RkProductOccurence*> roots;
        for (std::uint32_t index = 0; index < file->ProductOccurences().size; ++index) {
            roots.push_back(file->ProductOccurences()[static_cast<std::int32_t>(index)].GetPointer());
        }
        return roots;
    }
    std::uint32_t Apply(std::uint32_t options) {
        return RkModelFileHelper(file.GetPointer(), options).ApplyOptions();
    }
    void PruneConfigurations() { RkModelFileHelper(file.GetPointer(), 0).PruneConfigurations(); }
};

}  // namespace palvex::test
