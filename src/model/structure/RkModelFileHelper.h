#pragma once
// Finishes a model file after a read: turns the read options into an option
// word, takes out of every part definition what the word excludes, strips
// user attributes and recentres the model.
// Members on other floors (see docs/layout.md): serialization/product.

#include <cstdint>

#include "base/RkPRCAllBase.h"
#include "geometry/RkRepresentationItem.h"
#include "model/RkModelFile.h"
#include "model/structure/RkPartDefinitionRecord.h"
#include "model/structure/RkVisitMarks.h"
#include "model/RkView.h"
#include "model/options/RkReadParameters.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkOldFeatureBasedEntity;
class RkPartDefinition;
class RkProductOccurence;
class RkSet;

// A value object: the model file is not held; the caller keeps it alive.
class PALVEX_API RkModelFileHelper {
public:
    static constexpr std::uint32_t RemoveHidden = 0x1;
    static constexpr std::uint32_t RemoveWireframe = 0x2;
    static constexpr std::uint32_t RemoveSurfaces = 0x4;
    static constexpr std::uint32_t RemoveConstruction = 0x8;
    static constexpr std::uint32_t RemoveDrawings = 0x10;
    static constexpr std::uint32_t RemoveMarkups = 0x20;
    static constexpr std::uint32_t RemoveSolids = 0x40;
    static constexpr std::uint32_t StripAttributes = 0x80;
    static constexpr std::uint32_t RecentreModel = 0x100;
    static constexpr std::uint32_t ConversionRequest = 0x600;
    static constexpr std::uint32_t kConversionShift = 9;

    // No model file; the word comes later from SetOptionsFromReadParameters.
    RkModelFileHelper() noexcept = default;
    RkModelFileHelper(RkModelFile* file, std::uint32_t optionWord) noexcept : modelFile(file), options(optionWord) {}

    // Replaces the word by the one the read options ask for.
    void SetOptionsFromReadParameters(const StandardReadOptions& readOptions);
    // Always 0 (also when nothing could be done). A word other than 0 without
    // a model file raises RkStrongAssertFailed.
    std::uint32_t ApplyOptions();
    // Removes unloaded occurrences by reader type and load status (a root
    // with the first file structure naming it); then, when a loaded
    // configuration exists, every root but the configurations and their
    // containers, file structures left as they are. Without a model file
    // raises RkStrongAssertFailed.
    void PruneConfigurations();

    // Placeholders kept for modules that call them: 0xFFFFFFFF, nothing done.
    std::uint32_t ReservedOperation() { return 0xFFFFFFFF; }
    std::uint32_t ReservedOperation(void* /*first*/, void* /*second*/) { return 0xFFFFFFFF; }

    // Whether the model can be written as PRC: 0, or the type id of the kind
    // of entity at fault (1000904 for the division among file structures).
    // Runs the PRC writer's sub-file planning on the model, as a write
    // starts, and leaves what it did. No visit mark survives the answer.
    static std::uint32_t CheckPrcCompliance(RkModelFile* model);
    // Entity references, markups and views, animation links of one occurrence.
    static std::uint32_t CheckOccurrence(RkModelFile& model, RkProductOccurence& occurrence);
    // Markups and views; nothing when the occurrence has no annotation
    // entities of its own.
    static std::uint32_t CheckOccurrenceAnnotations(RkProductOccurence& occurrence);
    // Items present, with base data, each used once in the model (marked in
    // `marks`); sets and feature-based entities checked, then the annotations.
    static std::uint32_t CheckPartDefinition(RkPartDefinition& part, palvex::detail::VisitMarkScope& marks);
    static std::uint32_t CheckPartDefinitionAnnotations(RkPartDefinition& part);
    // Every member, nested sets included, used once in the model.
    static std::uint32_t CheckSetMembers(RkSet& set, palvex::detail::VisitMarkScope& marks);
    // Result items present, not repeated, and not written to identical bytes.
    static std::uint32_t CheckFeatureBasedEntity(RkOldFeatureBasedEntity& entity);

    RkModelFile* GetModelFile() const noexcept { return modelFile; }
    std::uint32_t GetOptions() const noexcept { return options; }
    void SetOptions(std::uint32_t optionWord) noexcept { options = optionWord; }

private:
    RkModelFile* modelFile = nullptr;
    std::uint32_t options = 0;
};

// One record per effective part definition of the product tree (first use
// first), each listing its occurrences in collection order; with
// RecentreModel the occurrences' and parts' views whose scene display
// parameters have the second flag join `views`. With StripAttributes the
// occurrences are stripped. Answers 0.
PALVEX_API std::uint32_t CollectPartDefinitionRecords(RkModelFileHelper& owner, RkPartDefinitionRecordList& records,
                                                      RkViewList& views);

// Drawings, markups and filtered items out of the record's part, attributes
// stripped. Answers 0.
PALVEX_API std::uint32_t ProcessPartDefinitionRecord(RkPartDefinitionRecord& record);

// True when the item is to leave the list that holds it; it is then among
// the record's removed entities. Sets are filtered member by member.
PALVEX_API bool FilterRepresentationItem(RkPartDefinitionRecord& record, RkRepresentationItem* item);

// Keeps, of the entries whose second flag is set, all but the physical
// property values (201, 10500 to 10503) and the non-reserved modeller
// attributes; an emptied list leaves the object.
PALVEX_API void StripNonReservedAttributes(RkgObjectWithAdditionalData* object);
