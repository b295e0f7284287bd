#pragma once
// A markup view: a named arrangement of annotation sets, with an optional
// plane, scene display parameters, display filters and links to model
// entities. It can lay all its markups out into one markup tessellation.
// Members on other floors (see docs/layout.md): serialization/views.

#include <cstdint>
#include <memory>

#include "base/RkStep.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/RkMarkupTessScope.h"
#include "model/RkAnnotationEntity.h"
#include "visual/RkFilter.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/core/RkgOwnedPtr.h"
#include "visual/RkSceneDisplayParameters.h"

// Owns its plane and scene display parameters; shares its linked items,
// tessellation, filters and annotation sets. Its sets point back to it by a
// plain pointer, which the view clears when it dies.
class PALVEX_API RkView : public RkStep {
public:
    // Annotation and default view flags 0; trailing values 0, 1, 0; no plane;
    // every list empty.
    RkView() noexcept = default;
    // Own copies of the scene parameters, plane, linked items (the copy
    // registered as their targets' father), tessellation and filters; no
    // annotation sets (RkViewCopies.cpp).
    RkView(const RkView& other);
    RkView& operator=(const RkView&) = delete;
    // The plane first; the view leaves the referencing fathers of its linked
    // items' targets; then the members in reverse order.
    ~RkView() override;

    // 1000079, PRC 501.
    RKG_KIND(RkStep);
    // Slot 3: below schema version 7095 the short description of 501 unless
    // one is registered; from it the long one, replacing only an overridable
    // one.
    void BuildSchema(RkgSchemaRegistry& registry) const override;
    std::uint32_t GetPRCType() const override;

    // 501: the references of the located annotation sets, the plane (a
    // default one when the view has none), scene parameters, flags, the
    // located linked items and the filters as the version has them.
    void WritePRC(RkSerialization& stream) override;
    // What follows the type code 501.
    void WriteContent(RkSerialization& stream);
    // Linked items or filters raise the schema version to 7095; the view is
    // registered and its links, scene parameters and filters prepared.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // A reference that names a view set ties the set to the view, one that
    // names a linked item adds a copy; others are dropped.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    using RkStep::Deserialize;
    using RkStep::Serialize;
    // Slots 22 and 23, the native form below 6300: the annotations named
    // inside the owner (markup positions below 4191, annotation paths from
    // it), the trailing values and the plane. From 6300 the write writes
    // nothing and succeeds, the read fails. 1, or 0 (a write may stop after
    // part of the record).
    virtual std::uint32_t Serialize(RkSerialization& stream, RkPRCAllBase* owner);
    virtual std::uint32_t Deserialize(RkDeserialization& stream, RkPRCAllBase* owner);

    // Slot 10: the linked items' storage and count.
    RkgCountedPtr<RkMarkupLinkedItem>* GetLinkedItems(std::uint32_t& count) override;
    // Null does nothing; an item already listed changes and registers
    // nothing; else it is appended and the view becomes a referencing father
    // of its targets.
    void AddLinkedItem(const RkgCountedPtr<RkMarkupLinkedItem>& item);

    std::uint8_t IsAnnotationView() const noexcept { return annotationView; }
    void SetAnnotationView(std::uint8_t value) noexcept { annotationView = value; }
    // The flag the native readers set on every view they make: the native
    // form has no annotation-view field, and every view it held was one.
    void SetFlag(std::uint8_t value) noexcept { SetAnnotationView(value); }
    std::uint8_t IsDefaultView() const noexcept { return defaultView; }
    void SetDefaultView(std::uint8_t value) noexcept { defaultView = value; }
    // Stored and serialized after the view's user data.
    std::uint32_t FirstTrailingValue() const noexcept { return firstTrailingValue; }
    std::uint8_t SecondTrailingValue() const noexcept { return secondTrailingValue; }
    std::uint8_t ThirdTrailingValue() const noexcept { return thirdTrailingValue; }

    // Replaces the plane by one made from the placement: 0; 200 when none is
    // made, 301 when making it throws. The view has no plane on failure.
    std::uint32_t SetPlaneFromPlacement(const RkgAxis2Placement& placement);
    // Replaces the plane by one made from the given plane's placement: 0;
    // 0xFFFFFFFF without a placement, 200 when none is made, 301 when making
    // it throws. The view has no plane on failure.
    std::uint32_t SetPlane(const RkgSurface& newPlane);
    const RkgSurface* GetPlane() const noexcept { return plane.get(); }

    // Takes the parameters (a shared object is copied).
    void SetSceneDisplayParameters(RkSceneDisplayParameters* parameters) { sceneDisplayParameters = parameters; }
    const RkSceneDisplayParameters* GetSceneDisplayParameters() const noexcept { return sceneDisplayParameters.Get(); }
    RkSceneDisplayParameters* GetSceneDisplayParameters() noexcept { return sceneDisplayParameters.Get(); }

    const RkgArray<RkgCountedPtr<RkAnnotationViewSet>>& AnnotationSets() const noexcept { return annotationSets; }
    // The annotation items a native stream below 4191 names by markup.
    const RkAnnotationEntityList& AnnotationItems() const noexcept { return annotationItems; }
    const RkgCountedPtr<RkMarkupTessData>& GetTessellation() const noexcept { return tessellation; }
    const RkgArray<RkgCountedPtr<RkFilter>>& Filters() const noexcept { return filters; }
    RkgArray<RkgCountedPtr<RkFilter>>& Filters() noexcept { return filters; }

    // The markups of every annotation set in order (no entity list); a null
    // set raises RkStrongAssertFailed. Answers 0.
    std::uint32_t CollectMarkups(RkMarkupList& markups);
    // Lays the view's markups out into the view's tessellation (made when
    // absent, else emptied and reused) through the representation engine, in
    // the view's plane when it has a placed one; answers the engine's status.
    // A markup without tessellation raises RkStrongAssertFailed
    // (RkViewTessellation.cpp).
    std::uint32_t Tessellate(RkMarkupTessParam& parameters);

private:
    // Joining and leaving go through RkAnnotationViewSet::SetView only.
    friend class RkAnnotationViewSet;
    void AddAnnotationSet(RkAnnotationViewSet* set);
    void RemoveAnnotationSet(RkAnnotationViewSet* set);
    void NoteReferringSet(RkAnnotationViewSet* set);
    void ForgetReferringSet(RkAnnotationViewSet* set) noexcept;
    // Fields 9 to 14 of the PRC form.
    std::uint32_t ReadLinksAndFilters(RkDeserialization& stream);

    std::uint8_t annotationView = 0;
    std::uint8_t defaultView = 0;
    std::uint32_t firstTrailingValue = 0;
    std::uint8_t secondTrailingValue = 1;
    std::uint8_t thirdTrailingValue = 0;
    std::unique_ptr<RkgSurface> plane;
    RkgArray<RkgCountedPtr<RkAnnotationViewSet>> annotationSets;
    RkAnnotationEntityList annotationItems;
    RkgArray<RkgCountedPtr<RkMarkupLinkedItem>> linkedItems;
    RkgCountedPtr<RkMarkupTessData> tessellation;
    RkgOwnedPtr<RkSceneDisplayParameters> sceneDisplayParameters;
    RkgArray<RkgCountedPtr<RkFilter>> filters;
    // Every set whose view pointer is this view, uncounted; never written.
    RkgArray<RkAnnotationViewSet*> referringSets;
};

namespace palvex::detail {

// Appends the tessellation of each markup in order, leaving out those kept
// out of views (flag bit 0). A null markup or a markup without tessellation
// raises RkStrongAssertFailed.
PALVEX_API void CollectViewTessellations(const RkMarkupList& markups, RkMarkupTessDataList& kept);

}  // namespace palvex::detail
