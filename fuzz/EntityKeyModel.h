/*
 * Builds a small graph of named and numbered entities for key searches to run against. The member
 * initialisers create the objects, the constructor body names, numbers and links them, and the
 * destructor takes links apart before the counted handles let go. One model holds two branches:
 * product definitions with their items and a relationship, and a root occurrence that leads to a
 * prototype.
 */
#pragma once
// The small model the entity_keys target compares keys against: a
// definition with two curves and a geometric set, a son definition placed by
// a relationship, and a root occurrence of the modeller-type-3 reader whose
// prototype holds a son, so that every comparer and the legacy name map have
// candidates.

#include <cstdint>

#include "geometry/RkCurve.h"
#include "model/RkGeometricSet.h"
#include "model/RkModelFile.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkProductRelationship.h"
#include "model/options/RkProductInformationCv5vek.h"
#include "model/options/RkProductInformationGeneric.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace palvex::fuzz {

// The stream versions whose key forms differ.
constexpr std::uint32_t kKeyVersions[] = {5000, 5122, 5123, 6000, 6003, 6008, 6009, 7000, 8227};

struct EntityKeyModel {
    EntityKeyModel() {
        first->SetName(u"first");
        // Identifier numbers are distinct across the model, and each entity numbered here fills
        // one of the two fields: 9, 4, 3, 5 and 7 go to CadIdentifier, 12, 21 and 31 to
        // CadPersistentIdentifier. Keep new numbers unique, or a match no longer points at one
        // entity.
        first->GetSpecificBaseData()->Identifiers().CadIdentifier = 9;
        second->SetName(u"second");
        second->GetSpecificBaseData()->Identifiers().CadPersistentIdentifier = 12;
        set->SetName(u"set");
        set->GetSpecificBaseData()->Identifiers().CadIdentifier = 4;
        set->AddCurve(RkgCountedPtr<RkRepresentationItem>(member.GetPointer()), false);
        definition->SetName(u"part");
        definition->GetSpecificBaseData()->Identifiers().CadPersistentIdentifier = 21;
        // The set goes between the curves, so counting from 0 the second curve is item 2 but only
        // curve 1 among the definition's direct items.
        definition->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(first.GetPointer()));
        definition->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(set.GetPointer()));
        definition->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(second.GetPointer()));
        definition->AddSon(relationship);
        relationship->SetName(u"placed");
        relationship->GetSpecificBaseData()->Identifiers().CadIdentifier = 3;
        son->SetName(u"son");
        son->GetSpecificBaseData()->Identifiers().CadIdentifier = 5;
        model->AddProductDefinition(definition.GetPointer());
        model->AddProductDefinition(son.GetPointer());

        prototype->SetName(u"prototype");
        prototype->GetSpecificBaseData()->Identifiers().CadIdentifier = 7;
        prototype->AddProductOccurence(RkgCountedPtr<RkProductOccurence>(new RkProductOccurence()));
        root->SetName(u"root");
        root->GetSpecificBaseData()->Identifiers().CadPersistentIdentifier = 31;
        root->SetPrototype(prototype);
        // Only the root is added to the model; the prototype is reached through it.
        model->AddProductOccurence(root.GetPointer(), false);
    }
    ~EntityKeyModel() {
        // Members are destroyed after this body, so the prototype is still alive here. Its son has
        // no handle in this struct and is reached through Sons().
        for (std::uint32_t i = 0; i < prototype->Sons().size; ++i) {
            prototype->Sons().data[i]->ClearFather();
        }
        model->ReleaseProductDefinitions();
    }
    // A copy would share the same counted objects, and both destructors would then take apart one
    // graph.
    EntityKeyModel(const EntityKeyModel&) = delete;
    EntityKeyModel& operator=(const EntityKeyModel&) = delete;

    // Time and size are fixed, so the information for part.x and son.x differs by file name alone.
    static RkProductInformation* Generic(const char16_t* file) {
        auto* information = new RkProductInformationGeneric();
        information->SetFileName(RkString(file));
        information->SetFileTime(100);
        information->SetFileSize(2000);
        return information;
    }
    static RkProductInformation* Versioned(const char16_t* file, std::int32_t major) {
        auto* information = new RkProductInformationCv5vek();
        information->SetFileName(RkString(file));
        information->VersionMajor = major;
        return information;
    }

    RkgCountedPtr<RkModelFile> model{new RkModelFile()};
    RkgCountedPtr<RkCurve> first{new RkCurve()};
    RkgCountedPtr<RkCurve> second{new RkCurve()};
    RkgCountedPtr<RkGeometricSet> set{new RkGeometricSet()};
    // The set's unnamed curve, which a key search reaches through the set.
    RkgCountedPtr<RkCurve> member{new RkCurve()};
    RkgCountedPtr<RkProductDefinition> definition{new RkProductDefinition(Generic(u"part.x"))};
    RkgCountedPtr<RkProductDefinition> son{new RkProductDefinition(Generic(u"son.x"))};
    // Must stay declared after son: members are initialised in declaration order, and this
    // initialiser reads son.
    RkgCountedPtr<RkProductRelationship> relationship{
        new RkProductRelationship(RkgCountedPtr<RkStep>(son.GetPointer()), nullptr, nullptr)};
    RkgCountedPtr<RkProductOccurence> prototype{
        new RkProductOccurence(Versioned(u"p.CATPart", 6), nullptr, nullptr)};
    RkgCountedPtr<RkProductOccurence> root{new RkProductOccurence(Versioned(u"r.CATProduct", 5), nullptr, nullptr)};
};

}  // namespace palvex::fuzz
