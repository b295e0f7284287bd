/*
 * Builds a model, edits its lists of roots, definitions and filters, and takes the structure apart
 * on destruction. Definitions refer to each other as fathers and sons, and occurrences are named
 * by the links of markups and views, so counted references can form cycles that would not reach
 * zero by themselves; teardown and the clearing of definitions cut them explicitly. Adding a
 * definition also pulls in those it imports and uses, recursively. Flagged roots are kept as
 * positions, which the removal of a root renumbers. The session lists the model from the end of
 * construction to the start of destruction.
 */
#include "model/RkModelFile.h"

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/RkTypeIds.h"
#include "legacy/RkImportedSolid.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "model/annotations/RkAnnotationHolder.h"
#include "base/util/RkCountedListRemoval.h"
#include "model/structure/RkOccurrenceWalk.h"
#include "base/hooks/RkWriterEntries.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "model/structure/RkImportedSolidCollection.h"

namespace {

// Stands for "not found" in the position searches here, and the removal of a root compares the
// helper's answer with it, so both must use the same value.
constexpr std::uint32_t kAbsent = 0xFFFFFFFF;

// Answers a reference, not a copy: either the argument itself, which must outlive the use, or a
// static that lives as long as the program.
const RkString& NameOrEmpty(const RkString& name) {
    static const RkString empty(u"");
    return name.GetText() != nullptr ? name : empty;
}

// The old-style link records of a definition's markups, their leaders and
// its imported solids.
void StripOldLinkRecords(const RkProductDefinition& definition) {
    RkMarkupList markups;
    definition.CollectMarkups(markups);
    for (std::uint32_t i = 0; i < markups.size; ++i) {
        markups[static_cast<std::int32_t>(i)]->RemoveAllOldMarkupLinkedItems();
    }
    RkgArray<RkImportedSolid*> solids;
    CollectImportedSolids(definition, solids);
    for (std::uint32_t i = 0; i < solids.size; ++i) {
        RemoveOldMarkupLinkedItems(*solids.data[i]);
    }
}

// A null entry raises, except in teardown, which skips it.
void ClearDefinitionCycles(RkModelFile::DefinitionList& definitions, bool skipNull) {
    // Cuts the entries one by one, so when a null entry raises, the definitions before it have
    // already lost their fathers and sons.
    for (std::uint32_t i = 0; i < definitions.size; ++i) {
        RkProductDefinition* const definition = definitions.data[i].GetPointer();
        if (definition == nullptr) {
            if (skipNull) {
                continue;
            }
            RaiseStrongAssert();
        }
        definition->ClearFathers();
        definition->ClearSons();
    }
}

// What keeps an occurrence alive besides its holders: its father, and the
// links of the markups and views of it and of its part, which may name it
// (or any other occurrence) as context.
void ReleaseOccurrenceCycles(RkProductOccurence& occurrence) noexcept {
    // The caller must hold its own reference: dropping the father or the links may release what
    // else kept the occurrence alive.
    occurrence.ClearFather();
    palvex::detail::DetachAnnotationLinks(occurrence.AnnotationEntities(), occurrence.Views(), &occurrence.Markups());
    if (const RkPartDefinition* part = occurrence.GetPartDefinition()) {
        palvex::detail::DetachAnnotationLinks(part->AnnotationEntities(), part->Views(), &part->Markups());
    }
}

}  // namespace

RkModelFile::RkModelFile() : modellerInformation(new RkModellerInformation()) {
    SetName(u"");
    productInformation.SetValues(RkProductInformation::DefaultDoubleValue1(), RkProductInformation::DefaultDoubleValue2(),
                                 RkProductInformation::DefaultUnit(), RkProductInformation::DefaultDoubleValue8(),
                                 RkProductInformation::DefaultDoubleValue16(),
                                 RkProductInformation::DefaultDoubleValue32(), RkProductInformation::DefaultFlagValue());
    // Registration comes last, so the session does not list the model before its name and values
    // are set.
    Register();
}

// Leaves the product information's modeller type untouched, unlike SetModellerInformation, which
// also takes it from the information.
RkModelFile::RkModelFile(RkModellerInformation* information, const RkString& name, double value1, double value2,
                         double unit, double value8, double value16, double value32, std::uint16_t flagValue)
    : modellerInformation(information != nullptr ? information : new RkModellerInformation()) {
    SetName(NameOrEmpty(name));
    productInformation.SetValues(value1, value2, unit, value8, value16, value32, flagValue);
    Register();
}

void RkModelFile::Register() {
    palvex::detail::AddToSessionModelFiles(this);
}

RkModelFile::~RkModelFile() {
    // The session lets go first, so it cannot answer with a model whose structure is being cut.
    // The arena goes last, after the cycles are broken.
    palvex::detail::RemoveFromSessionModelFiles(this);
    BreakCycles();
    // Blocks of the arena stay valid after it goes, for the objects that
    // outlive the model.
    palvex::detail::ReleaseObjectArena(readArena);
}

void RkModelFile::BreakCycles() noexcept {
    // Null entries are skipped here because a raise out of this noexcept function would end the
    // program.
    ClearDefinitionCycles(productDefinitions, true);
    // One marked walk over everything the model reaches, the occurrences only
    // a file structure holds included; the list keeps them alive while their
    // cycles are cut.
    RkProductOccurenceList reached;
    // The lists grow during the walk and may throw, which must not leave a noexcept function.
    try {
        // One scope serves the roots and the file structures, so an occurrence reached from both
        // is collected once. It ends with the try block, before the cutting starts.
        palvex::detail::VisitMarkScope marks;
        for (std::uint32_t i = 0; i < roots.size; ++i) {
            palvex::detail::CollectOccurencesForTeardown(roots.data[i].GetPointer(), reached, marks);
        }
        RkgArray<RkFileStructure*> structures;
        if (presetFileStructure) {
            structures.Append(presetFileStructure.GetPointer());
        }
        for (std::uint32_t i = 0; i < fileStructures.size; ++i) {
            if (RkFileStructure* structure = fileStructures.data[i].GetPointer()) {
                structures.Append(structure);
            }
        }
        for (std::uint32_t s = 0; s < structures.size; ++s) {
            const RkProductOccurenceList& held = structures.data[s]->ProductOccurences();
            for (std::uint32_t i = 0; i < held.size; ++i) {
                palvex::detail::CollectOccurencesForTeardown(held.data[i].GetPointer(), reached, marks);
            }
        }
    } catch (...) {
        // Only running out of memory ends up here (the walk is iterative and
        // has no depth bound): what was reached is still released below.
    }
    // Cutting waits until the walk is over, since the walk needs the links between occurrences
    // intact to reach them.
    for (std::uint32_t i = 0; i < reached.size; ++i) {
        ReleaseOccurrenceCycles(*reached.data[i]);
    }
}

RKG_DEFINE_KIND(RkModelFile, kRkModelFileType)

std::uint32_t RkModelFile::GetPRCType() const { return 301; }

std::uint32_t RkModelFile::Write(void* argument) { return CallWriterEntry(kRkModelFileWriter, this, argument); }

void RkModelFile::SetNameOrDefault(const RkString& name) { SetName(NameOrEmpty(name)); }

const RkWChar* RkModelFile::ModelName() const { return GetName(); }

void RkModelFile::SetModellerInformation(RkModellerInformation* information, const RkString& name, double value1,
                                         double value2, double unit, double value8, double value16, double value32,
                                         std::uint16_t flagValue) {
    modellerInformation = information;
    SetNameOrDefault(name);
    productInformation.SetValues(value1, value2, unit, value8, value16, value32, flagValue);
    // Tests the holder after the assignment. With a null information the modeller type set earlier
    // stays in place.
    if (modellerInformation) {
        productInformation.SetModellerType(modellerInformation->ModellerType());
    }
}

double RkModelFile::DoubleValue1() const { return productInformation.Value1(); }
double RkModelFile::DoubleValue2() const { return productInformation.Value2(); }
double RkModelFile::DoubleValue16() const { return productInformation.Value16(); }
double RkModelFile::Unit() const { return productInformation.UnitValue(); }
double RkModelFile::DoubleValue8() const { return productInformation.Value8(); }
double RkModelFile::DoubleValue32() const { return productInformation.Value32(); }
std::uint16_t RkModelFile::FlagValue() const { return productInformation.ShortValue(); }

RkModelFile::DefinitionList& RkModelFile::ProductDefinitions() { return productDefinitions; }

void RkModelFile::AddProductDefinition(RkProductDefinition* definition) {
    // Ends the recursion as well: a definition already listed is not entered again, and neither
    // are its imports and sons.
    if (definition == nullptr || GetProductDefinitionIndex(definition) != kAbsent) {
        return;
    }
    // Must come before the recursion. If A has a son using B and B has a son using A, adding A
    // lists A, then B, and the second visit to A finds it at position 0 and returns. Appended
    // afterwards, A and B would call each other without end.
    productDefinitions.Append(RkgCountedPtr<RkProductDefinition>(definition));
    RkgArray<RkProductDefinition*> imported;
    CollectImportedProductDefinitions(*definition, imported);
    for (std::uint32_t i = 0; i < imported.size; ++i) {
        AddProductDefinition(imported.data[i]);
    }
    const RkProductDefinition::SonList& sons = definition->Sons();
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        AddProductDefinition(RkProductDefinition::SonDefinition(*sons[static_cast<std::int32_t>(i)]));
    }
}

std::uint32_t RkModelFile::RemoveProductDefinition(const RkgCountedPtr<RkProductDefinition>& definition) {
    return palvex::detail::RemoveCountedPtr(productDefinitions, definition.GetPointer());
}

// Compares addresses, not contents, from the front; two equal definitions in separate objects
// count as different.
std::uint32_t RkModelFile::GetProductDefinitionIndex(const RkProductDefinition* definition) const {
    for (std::uint32_t i = 0; i < productDefinitions.size; ++i) {
        if (productDefinitions.data[i].GetPointer() == definition) {
            return i;
        }
    }
    return kAbsent;
}

void RkModelFile::ReleaseProductDefinitions() {
    DefinitionList& listed = ProductDefinitions();
    for (std::uint32_t i = 0; i < listed.size; ++i) {
        // Runs before the clearing because the markups and solids are collected through the
        // definitions, which may be gone once the list lets them go.
        StripOldLinkRecords(*listed[static_cast<std::int32_t>(i)]);
    }
    ClearProductDefinitions();
}

void RkModelFile::ClearProductDefinitions() {
    ClearDefinitionCycles(productDefinitions, false);
    // Reached only when no entry was null; otherwise the raise leaves the list at its full length.
    productDefinitions.SetCapacity(0);
}

RkProductOccurenceList& RkModelFile::ProductOccurences() { return roots; }

void RkModelFile::AddProductOccurence(RkProductOccurence* occurrence, bool flag) {
    // Neither null nor a duplicate is refused. With two roots listed, a flagged third one records
    // position 2.
    const std::uint32_t position = roots.Append(RkgCountedPtr<RkProductOccurence>(occurrence));
    if (flag) {
        flaggedRoots.Append(position);
    }
}

void RkModelFile::RemoveProductOccurence(const RkgCountedPtr<RkProductOccurence>& occurrence) {
    const std::uint32_t removed = palvex::detail::RemoveCountedPtr(roots, occurrence.GetPointer());
    // An occurrence that is no root changes nothing, and the flagged positions stay valid as they
    // are.
    if (removed == kAbsent) {
        return;
    }
    flaggedRoots.Remove(removed);
    for (std::uint32_t i = 0; i < flaggedRoots.size; ++i) {
        // Roots behind the removed one have moved down by one: with root 1 removed, flagged
        // position 3 becomes 2 while 0 stays.
        if (flaggedRoots.data[i] > removed) {
            --flaggedRoots.data[i];
        }
    }
}

void RkModelFile::CollectProductOccurences(RkProductOccurenceList& list, RkgArray<std::uint32_t>* indices,
                                           bool effective) {
    // The scope spans the whole loop; one per root would list an occurrence shared by two roots
    // twice.
    palvex::detail::VisitMarkScope marks;
    const RkProductOccurenceList& listed = ProductOccurences();
    for (std::uint32_t i = 0; i < listed.size; ++i) {
        CollectOccurencesRecursively(listed.data[i].GetPointer(), list, indices, effective, false, marks);
    }
}

void RkModelFile::ClearProductOccurences() {
    for (std::uint32_t i = 0; i < roots.size; ++i) {
        // Setting the size alone would leave the references alive in the kept storage, so each
        // slot gives up its own first.
        roots.data[i].Release();
    }
    roots.size = 0;
}

void RkModelFile::AddFilter(RkgCountedPtr<RkFilter> filter) { filters.AppendUnique(filter); }

RkModelFile::FilterList& RkModelFile::Filters() { return filters; }
