#pragma once
// The root of a model: root occurrences, file structures, product
// definitions, filters, the modeller information, the model-wide product
// information (tolerances and unit) and the name. A live model file is
// listed in the session, which answers the current one's values to topology
// and tessellation.
// Members on other floors (see docs/layout.md): serialization/product.

#include <cstdint>

#include "base/RkPRCBase.h"
#include "base/RkString.h"
#include "model/RkFileStructure.h"
#include "visual/RkFilter.h"
#include "model/RkModellerInformation.h"
#include "model/RkProductDefinition.h"
#include "model/options/RkProductInformationGeneric.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgMemory.h"
#include "rkgeom/core/RkgOwnedPtr.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;
class RkInfoLoadFile;

// Destruction breaks every cycle the structure forms: definitions lose their
// fathers and sons, and every occurrence reached from the roots and the file
// structures loses its father and the links of its markups and views and of
// its part's, whatever those links name as context.
class PALVEX_API RkModelFile : public RkPRCBase {
public:
    using DefinitionList = RkgArray<RkgCountedPtr<RkProductDefinition>>;
    using FileStructureList = RkgArray<RkgCountedPtr<RkFileStructure>>;
    using FilterList = RkgArray<RkgCountedPtr<RkFilter>>;

    // Empty name and lists, an empty modeller information, the default
    // values; registered with the running session, if any.
    RkModelFile();
    // The information adopted (a shared one copied; null gives an empty one),
    // the name (empty when it holds no text), the six doubles and the flag.
    RkModelFile(RkModellerInformation* modellerInformation, const RkString& name, double value1, double value2,
                double unit, double value8, double value16, double value32, std::uint16_t flagValue);
    RkModelFile(const RkModelFile&) = delete;
    RkModelFile& operator=(const RkModelFile&) = delete;
    ~RkModelFile() override;

    // 1000047, PRC 301.
    RKG_KIND(RkPRCBase);
    std::uint32_t GetPRCType() const override;
    // Slots 13 to 15: the whole PRC file. The write goes through the
    // serialization's write context and its child contexts; the read answers
    // 1, or 0 with the input's status set.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // Slot 16: the native preparation below 6300 (definitions in their
    // write order, or the occurrence records of the product tree, then the
    // filters); from 6300 the PRC preparation of the file-structure records.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // Slot 17: the model-file writer entry.
    virtual std::uint32_t Write(void* argument);
    // Slot 18: the model in the native layout below 6300; from 6300 the PRC
    // file, unless the serializer delays B-rep data (the serving side's
    // stream stays native). Failures show in the output status.
    virtual void Serialize(RkSerialization& stream);

    // Slot 20.
    virtual void SetNameOrDefault(const RkString& name);
    // Slot 21.
    virtual const RkWChar* ModelName() const;
    // Slot 22. A null information leaves none and keeps the modeller type;
    // else the type becomes the information's first.
    virtual void SetModellerInformation(RkModellerInformation* modellerInformation, const RkString& name,
                                        double value1, double value2, double unit, double value8, double value16,
                                        double value32, std::uint16_t flagValue);
    // Slots 23 to 29: the product information's values, read directly.
    virtual double DoubleValue1() const;
    virtual double DoubleValue2() const;
    virtual double DoubleValue16() const;
    virtual double Unit() const;
    virtual double DoubleValue8() const;
    virtual double DoubleValue32() const;
    virtual std::uint16_t FlagValue() const;

    // Slot 35.
    virtual DefinitionList& ProductDefinitions();
    // Slot 36: once each, then (through this slot) the definitions its sons
    // use, so shared and cyclic structures end.
    virtual void AddProductDefinition(RkProductDefinition* definition);
    // Slot 37: the former position, or 0xFFFFFFFF.
    virtual std::uint32_t RemoveProductDefinition(const RkgCountedPtr<RkProductDefinition>& definition);
    // Slot 38.
    virtual std::uint32_t GetProductDefinitionIndex(const RkProductDefinition* definition) const;
    // Slot 48: strips the old markup-link records, breaks the definitions'
    // cycles and releases them all (capacity 0).
    virtual void ReleaseProductDefinitions();
    // Slot 53.
    virtual RkProductOccurenceList& ProductOccurences();
    // Slot 54: with the flag the new position is recorded.
    virtual void AddProductOccurence(RkProductOccurence* occurrence, bool flag);
    // Slot 55: the flagged positions follow the roots that move down.
    virtual void RemoveProductOccurence(const RkgCountedPtr<RkProductOccurence>& occurrence);
    // Slot 56: every occurrence reached from the roots once, at its first
    // visit; `indices` as the occurrence walk gives them. No mark stays.
    virtual void CollectProductOccurences(RkProductOccurenceList& list, RkgArray<std::uint32_t>* indices,
                                          bool effective);
    // Slot 58: storage and flagged positions kept.
    virtual void ClearProductOccurences();
    // Slot 62: an object already listed is not added again.
    virtual void AddFilter(RkgCountedPtr<RkFilter> filter);
    // Slot 63.
    virtual FilterList& Filters();

    // Walks, counts, boxes and searches (RkModelFileQueries.cpp). Result
    // lists are first cut to the number of candidates (the definitions, or
    // the roots); matches follow in list order and the size is answered.
    // Every part of the stored structure once, first use first. No mark stays.
    virtual void CollectPartDefinitions(RkgArray<RkgCountedPtr<RkPartDefinition>>& parts);
    // The roots without a father.
    virtual std::uint32_t GetRootProductOccurences(RkProductOccurenceList& list);
    // Roots: definitions without fathers; root products: roots that are
    // neither containers nor configurations; containers and configurations:
    // all definitions with the flag.
    virtual std::uint32_t NumberOfRootProductDefinitions();
    virtual std::uint32_t NumberOfRootProducts();
    virtual std::uint32_t NumberOfContainerProductDefinitions();
    virtual std::uint32_t NumberOfConfigProductDefinitions();
    virtual std::uint32_t GetRootProductDefinitions(DefinitionList& list);
    virtual std::uint32_t RootProducts(DefinitionList& list);
    virtual std::uint32_t ContainerProductDefinitions(DefinitionList& list);
    virtual std::uint32_t ConfigProductDefinitions(DefinitionList& list);
    // The definitions' counts plus those of the collected parts.
    virtual std::uint32_t EntityCount();
    // The definitions' counts only.
    virtual std::uint32_t TessellatedEntityCount();
    virtual bool HasNoEntities();
    virtual bool HasNoDrawingContent();
    virtual bool HasNoContent();
    // The largest extent of the computed box; DoubleValue32 when the boxes
    // or the computed box are invalid.
    virtual double ModelSize();
    // The union of the root definitions' boxes; empty when the boxes are
    // invalid or a root's box is.
    virtual Box3* ComputeBoundingBox(Box3* box);
    virtual void SetBoundingBoxes(bool flag);
    // False without definitions, or when one holding items has an invalid box.
    virtual bool IsBoundingBoxValid();
    virtual void ResetBoundingBoxes();
    // `modified`, when given, tells whether the found file's size or time
    // differ. A definition without information raises RkStrongAssertFailed.
    virtual RkgCountedPtr<RkProductDefinition> FindProductDefinition(const RkProductInformation* information,
                                                                     bool* modified);
    virtual RkgCountedPtr<RkProductDefinition> FindProductDefinitionByFileName(const RkString& fileName,
                                                                               bool* modified);
    // A root of the same file, else a match among its effective sons, else
    // its effective external data when that has the same file name.
    virtual RkgCountedPtr<RkProductOccurence> FindProductOccurence(const RkProductInformation* information,
                                                                   bool* modified);
    virtual RkgCountedPtr<RkProductOccurence> FindProductOccurenceByFileName(const RkString& fileName,
                                                                             bool* modified);
    // Slot 19: a PRC stream through ReadPRC, any other in the native layout.
    // 1, or 0 with the input status set; what was read stays.
    virtual std::uint32_t Deserialize(RkDeserialization& stream);

    // The product definitions that hold no representation item, in order,
    // into `out` (emptied first).
    void CollectProductDefinitionsWithoutItems(RkgArray<RkProductDefinition*>& out);

    // Breaks the definitions' cycles and releases them all.
    void ClearProductDefinitions();

    // Geometry maintenance (RkGeometryMaintenance.cpp). The function is called
    // with the context and the geometry owner of every item of every
    // definition, in order; a geometric set reports its curves, surfaces and
    // other items, not itself nor its points.
    using GeometryOwnerFunction = void (*)(void* context, RkgCountedObjectWithType* owner);
    void ForEachGeometryOwner(void* context, GeometryOwnerFunction function);
    // Gives every topological context its own surfaces and curves: the first
    // context that uses one keeps it, every other B-rep data gets a copy.
    void CloneSharedGeometry();
    // Replaces every set item of the parts by a geometric set. 0.
    std::uint32_t BuildGeometricSets();

    // Turns the product definitions into file structures, root occurrences
    // with prototypes and instances, and part definitions; every new file
    // structure's globals take the record's graphic parameters (the defaults
    // without read parameters). With `release` the definitions go afterwards.
    // Answers 0 (RkAssemblyTreeBuild.cpp). A definition cycle raises
    // RkStrongAssertFailed and leaves roots and file structures as they were.
    std::uint32_t BuildAssemblyTree(const RkInfoLoadFile& record, bool release);

    const RkgArray<std::uint32_t>& FlaggedRootPositions() const noexcept { return flaggedRoots; }
    FileStructureList& FileStructures() noexcept { return fileStructures; }
    RkFileStructure* GetPresetFileStructure() const noexcept { return presetFileStructure.GetPointer(); }
    void SetPresetFileStructure(RkFileStructure* fileStructure) { presetFileStructure = fileStructure; }
    RkModellerInformation* GetModellerInformation() const noexcept { return modellerInformation.Get(); }
    // The information adopted (a shared one copied); nothing else changes.
    void AdoptModellerInformation(RkModellerInformation* information) { modellerInformation = information; }
    // The holder itself, for those that stand for this model file.
    RkgOwnedPtr<RkModellerInformation>& ModellerInformationHolder() noexcept { return modellerInformation; }
    RkProductInformationGeneric& ProductInformation() noexcept { return productInformation; }
    const RkProductInformationGeneric& ProductInformation() const noexcept { return productInformation; }

private:
    void Register();
    void BreakCycles() noexcept;

    RkProductOccurenceList roots;
    RkgArray<std::uint32_t> flaggedRoots;
    RkgCountedPtr<RkFileStructure> presetFileStructure;
    FileStructureList fileStructures;
    DefinitionList productDefinitions;
    RkgOwnedPtr<RkModellerInformation> modellerInformation;
    RkProductInformationGeneric productInformation;
    FilterList filters;
    // What this model's PRC reads make is cut from it (none in builds
    // without arenas); made by the first read, let go with the model.
    palvex::detail::ObjectArena* readArena = nullptr;
};

// The model search's steps over every son the occurrence collects, in
// order: a son of the same file, else a match among its own sons, else its
// effective external data when that has the same file name. Null when none.
PALVEX_API RkgCountedPtr<RkProductOccurence> FindOccurenceInSons(RkProductOccurence* occurrence,
                                                                 const RkProductInformation& information,
                                                                 bool* modified);

namespace palvex::detail {

// The session's list of live model files: a model file enters it when built
// and leaves it when destroyed. Outside a session both do nothing.
void AddToSessionModelFiles(RkModelFile* modelFile);
void RemoveFromSessionModelFiles(RkModelFile* modelFile) noexcept;

}  // namespace palvex::detail
