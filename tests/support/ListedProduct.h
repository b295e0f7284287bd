#pragma once
// A model file listing a main product definition and, after it, a son the
// main one relates to; the file lets its definitions go at the end.

#include "model/RkModelFile.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductRelationship.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace palvex::test {

struct ListedProduct {
    ListedProduct() {
        file->AddProductDefinition(main.GetPointer());
        file->AddProductDefinition(son.GetPointer());
        main->AddSon(RkgCountedPtr<RkProductRelationship>(
            new RkProductRelationship(RkgCountedPtr<RkStep>(son.GetPointer()), nullptr, nullptr)));
    }
    ~ListedProduct() { file->ReleaseProductDefinitions(); }
    ListedProduct(const ListedProduct&) = delete;
    ListedProduct& operator=(const ListedProduct&) = delete;

    RkgCountedPtr<RkModelFile> file{new RkModelFile()};
    RkgCountedPtr<RkProductDefinition> main{new RkProductDefinition()};
    RkgCountedPtr<RkProductDefinition> son{new RkProductDefinition()};
};

}  // namespace palvex::test
