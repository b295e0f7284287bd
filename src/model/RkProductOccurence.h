#pragma once
// A node of the product tree: a use of a part in an assembly, with its
// placement, source-file information, filters, scenes, entity references,
// markup tree and views, and its sons. Most content can come from the
// prototype it instantiates or the external data standing for another file;
// the effective accessors follow those links on demand.
// Members on other floors (see docs/layout.md): serialization/product.

#include <cstdint>

#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "base/RkStep.h"
#include "geometry/RkTransformation3d.h"
#include "model/RkAnnotationEntity.h"
#include "visual/RkFilter.h"
#include "model/standards/RkNorme.h"
#include "model/structure/RkOwnedCopies.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductInformation.h"
#include "model/structure/RkProductStatus.h"
#include "geometry/references/RkStepEntityReference.h"
#include "model/RkView.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgOwnedPtr.h"
#include "visual/animation/RkAnimationLibrary.h"
#include "visual/RkSceneDisplayParameters.h"

class RkReadParameters;
class RkProductOccurence;
using RkProductOccurenceList = RkgArray<RkgCountedPtr<RkProductOccurence>>;

// A son holds its father counted, so a tree keeps itself alive: the model
// file clears the fathers of every occurrence it reaches, and a tree built
// outside a model must do the same.
class RkDeserialization;

class PALVEX_API RkProductOccurence : public RkStep {
public:
    static constexpr std::uint32_t kBehaviourFlag = 0x40;
    static constexpr std::uint32_t kRemovedWithFatherFlag = 0x80;

    using ReferenceList = RkgArray<RkgCountedPtr<RkStepEntityReference>>;
    using FilterList = RkgArray<RkgCountedPtr<RkFilter>>;

    RkProductOccurence() noexcept = default;
    // Each given object is owned: a shared one is copied, an unshared one
    // adopted. Any may be null.
    RkProductOccurence(RkProductInformation* information, RkTransformation3d* location, RkFilter* filter);
    RkProductOccurence(RkProductInformation* information, const RkgCountedPtr<RkPartDefinition>& part,
                       RkTransformation3d* location, RkFilter* filter);
    RkProductOccurence(const RkProductOccurence&) = delete;
    RkProductOccurence& operator=(const RkProductOccurence&) = delete;
    // Detaches the links of its own markups and views first.
    ~RkProductOccurence() override;

    // 1000901, PRC 310.
    std::uint32_t GetType() const override;
    // The native record, written only for a stream bound to a model file:
    // base block, product information, item-block flag, location, entity
    // references, markups, views, standard and filters. The tree links
    // travel in the model file's occurrence records. The preparation is the
    // PRC one.
    void Serialize(RkSerialization& stream) override;
    // The record without its type id (nothing unbound).
    void SerializeContent(RkSerialization& stream);
    // The record after its type id; 1, or 0 with the input status set.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    RKG_KIND_TEST(RkStep);
    std::uint32_t GetPRCType() const override;
    // Slots 11 and 12: the own attributes, else the prototype's.
    RkArrayOfModellerAttributes* GetModellerAttributes() override;
    RkArrayOfModellerAttributes* GetModellerAttributes() const override;
    // Slot 17: the occurrence writer entry.
    std::uint32_t Write(void* argument) override;

    // PRC form 310, written inside the tree section of a model file or file
    // structure: without such a binding nothing is written and the output
    // fails. The structure positions come from the context's current tree
    // record, which the read fills back.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // The caller has read the type code. 1, or 0 with a status set.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // The PRC preparation.
    void PrepareSerialize(RkSerializationWriteContext& context) override;

    // Slot 22: a null son raises RkStrongAssertFailed. Answers the index.
    virtual std::uint32_t AddProductOccurence(const RkgCountedPtr<RkProductOccurence>& son);
    // The removed son keeps its father. The former index, or 0xFFFFFFFF.
    virtual std::uint32_t RemoveProductOccurence(const RkgCountedPtr<RkProductOccurence>& son);
    // Capacity kept; the sons' fathers untouched.
    virtual void ClearProductOccurences();
    // The distinct own parts of the stored subtree (prototypes and external
    // data included), first use first.
    virtual void CollectPartDefinitions(RkgArray<RkgCountedPtr<RkPartDefinition>>& parts);
    virtual void AddDisplayFilter(const RkgCountedPtr<RkFilter>& filter);
    virtual FilterList& DisplayFilters();
    virtual const FilterList& DisplayFilters() const;
    virtual ReferenceList& GetEffectiveEntityReferences();
    virtual const ReferenceList& GetEffectiveEntityReferences() const;
    virtual ReferenceList& EntityReferences();
    virtual const ReferenceList& EntityReferences() const;
    virtual void AddEntityReference(const RkgCountedPtr<RkStepEntityReference>& reference);
    virtual void RemoveEntityReference(const RkgCountedPtr<RkStepEntityReference>& reference);
    // Raises RkStrongAssertFailed without effective product information.
    virtual std::uint32_t ModellerType() const;
    // The final occurrence's flags; `isDefault` gets the default bit.
    virtual bool IsContainer(std::uint8_t* isDefault) const;
    virtual bool IsConfig(std::uint8_t* isDefault) const;
    virtual bool GetBehaviourFlag() const;
    // Shares the part, copies record, product information and load status,
    // and deep-copies the sons.
    virtual void Duplicate(const RkProductOccurence& source);

    // Occurrences and imported solids only; null clears.
    void SetFather(const RkgCountedPtr<RkStep>& father);
    void ClearFather() { father = nullptr; }
    RkStep* GetFather() const noexcept { return father.GetPointer(); }
    void SetPrototype(const RkgCountedPtr<RkProductOccurence>& newPrototype) { prototype = newPrototype; }
    RkProductOccurence* GetPrototype() const noexcept { return prototype.GetPointer(); }
    // Mirrors the prototype's external data, and with `instantiate` its
    // effective sons, by new occurrences instantiating them.
    void InstantiatePrototype(const RkgCountedPtr<RkProductOccurence>& newPrototype, bool instantiate);
    // The data's father becomes this occurrence; null raises after the
    // assignment.
    void SetExternalData(const RkgCountedPtr<RkProductOccurence>& data);
    RkProductOccurence* GetExternalData() const noexcept { return externalData.GetPointer(); }
    void SetBehaviourFlag(bool on) noexcept;
    // Bit 6 (64) of the product flags.
    void SetFlag64(bool on) noexcept { SetBehaviourFlag(on); }

    RkgCountedPtr<RkPartDefinition>& GetEffectivePartDefinition();
    RkgCountedPtr<RkProductOccurence>& GetEffectiveExternalData();
    // The occurrence reached by following the prototype, or without one the
    // external data, as far as they go; itself when it has neither. A chain
    // deeper than the walk bound raises RkStrongAssertFailed.
    RkProductOccurence* GetDefiningOccurrence();
    RkgOwnedPtr<RkProductInformation>& GetEffectiveProductInformation();
    const RkgOwnedPtr<RkProductInformation>& GetEffectiveProductInformation() const;
    RkgOwnedPtr<RkProductInformation>& GetProductInformationOfPrototypes();
    RkProductOccurence* GetFinalOccurrence();
    const RkProductOccurence* GetFinalOccurrence() const;
    // The address of the placement that applies; the pointer it holds may be
    // null.
    RkgOwnedPtr<RkTransformation3d>* GetEffectiveLocation();
    RkProductOccurenceList& GetEffectiveSons();
    // The effective sons, then the effective external data: itself when
    // there are sons, else its own collected sons.
    void CollectSons(RkProductOccurenceList& sonsOut);
    const RkWChar* GetEffectiveName() const;

    RkArrayOfModellerAttributes* GetOwnModellerAttributes();
    const RkArrayOfModellerAttributes* GetOwnModellerAttributes() const;
    // The part's attributes, then the prototype chain's, then the own; with
    // replace a later attribute overwrites one of the same title.
    void CollectModellerAttributes(RkArrayOfModellerAttributes& collector, bool replace);

    std::uint32_t AddAnnotationEntity(const RkgCountedPtr<RkAnnotationEntity>& entity);
    bool RemoveAnnotationEntity(const RkgCountedPtr<RkAnnotationEntity>& entity, bool removeEmptied);
    bool FindAnnotationEntityPath(const RkgCountedPtr<RkAnnotationEntity>& entity, RkgArray<std::uint32_t>& path) const;
    RkgCountedPtr<RkAnnotationEntity> GetAnnotationEntityByPath(const RkgArray<std::uint32_t>& path) const;
    bool GetAnnotationPath(const RkgCountedPtr<RkAnnotationEntity>& entity, RkgArray<std::uint32_t>& path) const {
        return FindAnnotationEntityPath(entity, path);
    }
    RkgCountedPtr<RkAnnotationEntity> GetAnnotationAtPath(const RkgArray<std::uint32_t>& path) const {
        return GetAnnotationEntityByPath(path);
    }
    // The own tree's markups then its held ones the tree does not name, or
    // the prototype's when the occurrence has neither.
    std::uint32_t CollectMarkups(RkMarkupList& markups, RkAnnotationEntityList* entities) const;
    // Markups the occurrence holds besides its annotation tree, as a part
    // definition does (a read keeps here those no entity names). Unique
    // append; null is ignored.
    void AddMarkup(const RkgCountedPtr<RkMarkup>& markup);
    bool RemoveMarkup(const RkgCountedPtr<RkMarkup>& markup);
    const RkMarkupList& Markups() const noexcept { return markups; }
    void ClearMarkups() noexcept { markups.Clear(); }
    void AddView(const RkgCountedPtr<RkView>& view) { views.Append(view); }

    double DoubleValue1() const;
    double DoubleValue2() const;
    double Unit() const;
    double DoubleValue8() const;
    double DoubleValue16() const;
    double DoubleValue32() const;
    std::uint16_t FlagValue() const;

    // Held under key 10302: an unshared library is adopted, a shared one
    // cloned; null removes the entry.
    void SetAnimationLibrary(RkAnimationLibrary* library);
    RkAnimationLibrary* GetAnimationLibrary() const;

    // Load state, content tests and matching (RkOccurrenceLoading.cpp). The
    // status read is the final occurrence's unless said otherwise.
    // The final status asks for a load, or some effective son's does.
    bool NeedsLoading(const RkReadParameters& parameters);
    // Lists the occurrence in `modified` (once) when its file changed, moves
    // its own and its prototypes' statuses on, and records the file's
    // present state.
    void UpdateAfterLoad(const RkReadParameters& parameters, RkProductOccurenceList* modified);
    void SetLoaded();
    // Unknown (-2) and error (5) unload; others do nothing. A root also
    // drops its views, annotations, filters and references.
    void SetLoadStatus(std::int32_t newStatus);
    bool HasNoEntities();
    bool HasNoDrawingContent();
    bool HasNoContent();
    bool IsNotInError();
    // Same file and compatible information, and the same status flags.
    bool IsSameProduct(const RkProductInformation& information, const RkProductStatus& otherStatus, bool effective,
                       std::uint8_t* modified);
    // options[0]: effective on this side, [1]: on the other's, [2]: the
    // specific base data identifiers must agree as well.
    bool IsSameOccurrence(RkProductOccurence& other, const std::uint8_t* options, std::uint8_t* modified);
    bool IsFromSameFile(const RkProductInformation& information, std::uint8_t* modified);
    // Depth first, this occurrence before its effective sons; `flags`, when
    // given, must equal the final status's flags.
    RkgCountedPtr<RkProductOccurence> FindByProductInformation(const RkProductInformation& information,
                                                               const std::uint32_t* flags, std::uint8_t* modified);
    RkgCountedPtr<RkProductOccurence> FindByFile(const RkString& path, std::uint8_t* modified);
    // For an occurrence with a father: every linked item of a markup or view
    // registered as its cyclic-reference father whose second target is this
    // occurrence and that has specific base data, with that father (once
    // per item). Answers 0.
    std::uint32_t CollectReferringLinkedItems(RkgArray<RkgCountedPtr<RkPRCAllBase>>& fathers,
                                              RkgArray<RkgCountedPtr<RkMarkupLinkedItem>>& items);

    const RkProductOccurenceList& Sons() const noexcept { return sons; }
    RkPartDefinition* GetPartDefinition() const noexcept { return partDefinition.GetPointer(); }
    void SetPartDefinition(RkPartDefinition* part) { partDefinition = part; }
    RkgOwnedPtr<RkTransformation3d>& Location() noexcept { return location; }
    RkProductInformation* GetProductInformation() const noexcept { return productInformation.Get(); }
    void SetProductInformation(RkProductInformation* information) { productInformation = information; }
    RkFilter* GetEntityFilter() const noexcept { return entityFilter.Get(); }
    // A shared filter is copied; null clears.
    void SetEntityFilter(RkFilter* filter) { entityFilter = filter; }
    RkgArray<RkSceneDisplayParameters>& SceneDisplayParameters() noexcept { return sceneDisplayParameters; }
    // A copy of the scene (its lights, camera and planes copied with it) goes
    // last in the occurrence's scenes; its position.
    std::uint32_t AddSceneDisplayParameters(const RkSceneDisplayParameters& parameters) {
        return sceneDisplayParameters.Append(parameters);
    }
    const RkAnnotationEntityList& AnnotationEntities() const noexcept { return annotationEntities; }
    // Appends without looking for it first, for a caller that knows the
    // entity is not held.
    void AppendAbsentAnnotationEntity(const RkgCountedPtr<RkAnnotationEntity>& entity) {
        annotationEntities.Append(entity);
    }
    const RkViewList& Views() const noexcept { return views; }
    RkProductStatus& Status() noexcept { return status; }
    const RkProductStatus& Status() const noexcept { return status; }
    RkNorme* GetStandard() const noexcept { return standard.GetPointer(); }
    void SetStandard(RkNorme* newStandard) { standard = newStandard; }

private:
    RkgCountedPtr<RkPartDefinition>& EffectivePartAt(std::uint32_t level);
    RkgCountedPtr<RkProductOccurence>& EffectiveExternalDataAt(std::uint32_t level);
    const RkgOwnedPtr<RkProductInformation>& EffectiveInformationAt(std::uint32_t level) const;
    RkgOwnedPtr<RkProductInformation>& InformationOfPrototypesAt(std::uint32_t level);
    const RkProductOccurence* FinalAt(std::uint32_t level) const;
    RkgOwnedPtr<RkTransformation3d>* EffectiveLocationAt(std::uint32_t level);
    RkProductOccurenceList& EffectiveSonsAt(std::uint32_t level);
    void CollectSonsAt(RkProductOccurenceList& sonsOut, std::uint32_t level);
    const ReferenceList& EffectiveReferencesAt(std::uint32_t level) const;
    RkArrayOfModellerAttributes* AttributesAt(std::uint32_t level) const;
    const RkWChar* EffectiveNameAt(std::uint32_t level) const;
    void CollectAttributesAt(RkArrayOfModellerAttributes& collector, bool replace, std::uint32_t level);
    std::uint32_t CollectMarkupsAt(RkMarkupList& markups, RkAnnotationEntityList* entities,
                                   std::uint32_t level) const;
    void InstantiateAt(const RkgCountedPtr<RkProductOccurence>& newPrototype, bool instantiate, std::uint32_t level);
    void DuplicateAt(const RkProductOccurence& source, std::uint32_t level);
    double InformationValue(double (RkProductInformation::*value)() const, double fallback) const;
    void SetLoadStatusAt(std::int32_t newStatus, std::uint32_t level);

    RkProductOccurenceList sons;
    RkgCountedPtr<RkStep> father;
    RkgCountedPtr<RkPartDefinition> partDefinition;
    RkgOwnedPtr<RkTransformation3d> location;
    RkgOwnedPtr<RkProductInformation> productInformation;
    RkgOwnedPtr<RkFilter> entityFilter;
    FilterList displayFilters;
    RkgArray<RkSceneDisplayParameters> sceneDisplayParameters;
    ReferenceList entityReferences;
    RkAnnotationEntityList annotationEntities;
    RkMarkupList markups;
    RkViewList views;
    RkgCountedPtr<RkProductOccurence> prototype;
    RkgCountedPtr<RkProductOccurence> externalData;
    RkProductStatus status;
    RkgCountedPtr<RkNorme> standard;
};

// The occurrence reached by following the prototype when there is one, else
// the external data, until neither is set; a chain as long as the walk bound
// raises RkStrongAssertFailed.
PALVEX_API RkProductOccurence* GetChainEndOccurrence(RkProductOccurence* occurrence);
