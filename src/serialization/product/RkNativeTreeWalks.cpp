/*
 * Puts product definitions and occurrences into an order where whatever one refers to comes before
 * it, and derives a scale for each from its placements. Both parts are depth-first walks that lean
 * on temporary state kept on the model's own objects, so two walks over the same objects must not
 * overlap. Definitions first get their list position as an index; a position is appended once
 * everything it uses is in, and scales are then computed backwards through the finished order.
 * Occurrences get a mark that leads from "being visited" to a record index, and their scales are
 * read from those marks before the walk object is destroyed and removes them.
 */
#include "serialization/product/RkNativeTreeWalks.h"

#include <vector>

#include "base/RkTypeIds.h"
#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/util/RkWalkDepth.h"
#include "geometry/RkTransformation3d.h"
#include "legacy/RkImportedSolid.h"
#include "markup/RkOldMarkupLinkedItem.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkProductRelationship.h"
#include "model/structure/RkImportedSolidCollection.h"
#include "model/structure/RkVisitMarks.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "streaming/RkNativeOccurrenceRecord.h"

namespace {

// Returned by Visit in place of a record index; callers pass it straight up, so one cycle ends the
// whole walk.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
// Product flag: the definition's content lives in other files.
constexpr std::uint32_t kExternalContentFlag = 2;

// The pointer is used unchecked, so callers test for a missing placement first and then leave the
// scale unmultiplied.
double MaxScale(const RkTransformation3d* placement) { return placement->MaxScale(); }

// ---- definition order ----

class DefinitionOrder {
public:
    // Keeps references to both arrays, so they must outlive the object. The output array has to be
    // empty and the definitions already indexed, because the walk finds a definition's position
    // through that index.
    DefinitionOrder(const RkProductDefinitionList& list, RkgArray<std::uint32_t>& out)
        : definitions(list), order(out), visited(list.size, 0), placing(list.size, 0) {}

    // Passes over the list until one places nothing new.
    void PlaceAll() {
        for (bool changed = true; changed;) {
            changed = false;
            for (std::uint32_t i = 0; i < definitions.size; ++i) {
                // A failed attempt leaves the entry unvisited, yet the used definitions it placed
                // before failing stay in the order.
                if (visited[i] == 0 && Place(*definitions.data[i], 0)) {
                    changed = true;
                }
            }
        }
    }

    // Needs a complete order, since it reads one entry for each definition. Zero stands for "not
    // computed yet"; it cannot be mistaken for a result because computed scales start from 1.0.
    std::int32_t ComputeScales(RkgArray<double>& scales) const {
        const std::uint32_t n = definitions.size;
        scales.Clear();
        scales.Reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            scales.Append(0.0);
        }
        // Backwards, users come before what they use. With order {2, 0, 1}, definition 1 is scaled
        // first, then 0, then 2, so each finds the scales of its users filled in.
        for (std::uint32_t k = n; k-- > 0;) {
            const std::uint32_t at = order.data[k];
            const double scale = ScaleOf(*definitions.data[at], scales);
            if (scale == 0.0) {
                return -1;
            }
            scales.data[at] = scale;
        }
        return 0;
    }

private:
    // The rule for a definition one uses: placed first when in the list,
    // else its content must live elsewhere.
    bool PlaceUsed(RkProductDefinition& used, std::uint32_t depth) {
        // The index is only a hint of membership: it must also lie within this list before it may
        // be used on the visited array.
        std::uint32_t j = 0;
        if (GetProductDefinitionIndex(used, j) && j < definitions.size) {
            return visited[j] != 0 || Place(used, depth + 1);
        }
        return (used.Status().flags & kExternalContentFlag) != 0;
    }

    // Appends the definition's position after those of its sons and imported definitions. If 0
    // uses 1 and 1 uses 2, the call for 0 recurses down to 2 and the order becomes 2, 1, 0. False
    // means that something below it could not be placed, and then nothing is appended for it.
    bool Place(RkProductDefinition& definition, std::uint32_t depth) {
        palvex::detail::CheckWalkDepth(depth);
        std::uint32_t i = 0;
        const bool indexed = GetProductDefinitionIndex(definition, i) && i < definitions.size;
        if (indexed && visited[i] != 0) {
            return true;
        }
        // Met again within its own placement: a cycle, which no order places.
        if (indexed && placing[i] != 0) {
            return false;
        }
        if (indexed) {
            placing[i] = 1;
        }
        bool placed = true;
        const RkProductDefinition::SonList& sons = definition.Sons();
        for (std::uint32_t s = 0; placed && s < sons.size; ++s) {
            if (RkProductDefinition* son = RkProductDefinition::SonDefinition(*sons.data[s])) {
                placed = PlaceUsed(*son, depth);
            }
        }
        // Imported definitions are gathered only when all sons are in, as one failure already
        // decides the outcome.
        if (placed) {
            RkgArray<RkProductDefinition*> imported;
            CollectImportedDefinitions(definition, imported);
            for (std::uint32_t s = 0; placed && s < imported.size; ++s) {
                placed = PlaceUsed(*imported.data[s], depth);
            }
        }
        // Taken back on failure too: the flag describes the current recursion path only, and a
        // later pass must not mistake it for a cycle.
        if (indexed) {
            placing[i] = 0;
        }
        if (!placed || !indexed) {
            return placed && !indexed;
        }
        visited[i] = 1;
        order.Append(i);
        return true;
    }

    // 1.0, or the largest product of a father's scale and its placement of
    // the definition; 0.0 when a father has no scale yet.
    double ScaleOf(RkProductDefinition& definition, const RkgArray<double>& scales) const {
        // Starting at 1.0 makes this the lower bound: a placement that shrinks to 0.5 under a
        // father of scale 1.0 leaves the result at 1.0.
        double result = 1.0;
        const RkProductDefinition::FatherList& fathers = definition.Fathers();
        for (std::uint32_t f = 0; f < fathers.size; ++f) {
            RkStep* father = fathers.data[f].GetPointer();
            if (father == nullptr) {
                continue;
            }
            if (father->IsOfType(kRkProductDefinitionType)) {
                auto& user = static_cast<RkProductDefinition&>(*father);
                std::uint32_t u = 0;
                // A father outside the list has no scale here and does not count.
                if (!GetProductDefinitionIndex(user, u) || u >= definitions.size) {
                    continue;
                }
                const double v = scales.data[u];
                if (v == 0.0) {
                    return 0.0;
                }
                const RkProductDefinition::SonList& sons = user.Sons();
                // One father can place the same definition several times, so the loop goes on
                // after a match. With a father scale of 2.0 and placements of 1.5 and 3.0, the
                // candidates are 3.0 and 6.0, and 6.0 wins.
                for (std::uint32_t s = 0; s < sons.size; ++s) {
                    if (RkProductDefinition::SonDefinition(*sons.data[s]) != &definition) {
                        continue;
                    }
                    const RkCartesianTransformation3d* placement = sons.data[s]->GetPlacement();
                    const double placed = placement != nullptr ? v * MaxScale(placement) : v;
                    if (result < placed) {
                        result = placed;
                    }
                }
            } else if (father->IsOfType(kRkImportedSolidType)) {
                const double v = ImportedScale(definition, static_cast<RkImportedSolid&>(*father), scales);
                if (v == 0.0) {
                    return 0.0;
                }
                if (result < v) {
                    result = v;
                }
            }
        }
        return result;
    }

    // Every listed definition whose imported definitions hold `definition`
    // counts: its scale times the solid's placement of it.
    double ImportedScale(RkProductDefinition& definition, RkImportedSolid& solid,
                         const RkgArray<double>& scales) const {
        // The solid itself carries the placement, through the relationship it holds. If it holds
        // something else or nothing, the user's scale counts unmultiplied.
        const RkgCountedPtr<RkgCountedObject> held = OldMarkupLinkedItems(solid);
        const auto* relationship = dynamic_cast<const RkProductRelationship*>(held.GetPointer());
        const RkCartesianTransformation3d* placement = relationship != nullptr ? relationship->GetPlacement() : nullptr;
        double result = 1.0;
        // The solid does not lead back to its users here, so the ordered definitions are searched
        // for those that import this one.
        for (std::uint32_t k = order.size; k-- > 0;) {
            RkProductDefinition& user = *definitions.data[order.data[k]];
            RkgArray<RkProductDefinition*> imported;
            CollectImportedDefinitions(user, imported);
            bool holds = false;
            for (std::uint32_t s = 0; s < imported.size && !holds; ++s) {
                holds = imported.data[s] == &definition;
            }
            if (!holds) {
                continue;
            }
            std::uint32_t u = 0;
            // A user without a scale makes the whole result unknown, which the 0.0 passes up to
            // ComputeScales as a failure.
            if (!GetProductDefinitionIndex(user, u) || u >= definitions.size || scales.data[u] == 0.0) {
                return 0.0;
            }
            const double v = placement != nullptr ? scales.data[u] * MaxScale(placement) : scales.data[u];
            if (result < v) {
                result = v;
            }
        }
        return result;
    }

    const RkProductDefinitionList& definitions;
    RkgArray<std::uint32_t>& order;
    // Set for exactly those positions that have been appended to the order.
    std::vector<std::uint8_t> visited;
    // Set for positions on the current recursion path; meeting one again means a cycle.
    std::vector<std::uint8_t> placing;
};

// ---- tree records ----

// The base-types entry under the tree-record key, or null.
RkgAdditionalDataBaseTypes* TreeRecordMark(const RkgObjectWithAdditionalData& object) {
    // The key alone is not enough: the type is tested as well, since the entry is cast without a
    // further check.
    const RkgAdditionalDataList* list = object.GetAdditionalDataList();
    for (std::uint32_t i = 0; list != nullptr && i < list->size; ++i) {
        RkgAdditionalData* entry = list->data[i].GetPointer();
        if (entry != nullptr && entry->GetKey() == kRkTreeRecordMarkKey &&
            entry->IsOfType(RkgAdditionalDataBaseTypesType)) {
            return static_cast<RkgAdditionalDataBaseTypes*>(entry);
        }
    }
    return nullptr;
}

void ClearTreeRecordMark(RkgObjectWithAdditionalData& object) {
    const RkgAdditionalDataList* list = object.GetAdditionalDataList();
    for (std::uint32_t i = 0; list != nullptr && i < list->size; ++i) {
        const RkgAdditionalData* entry = list->data[i].GetPointer();
        if (entry != nullptr && entry->GetKey() == kRkTreeRecordMarkKey &&
            entry->IsOfType(RkgAdditionalDataBaseTypesType)) {
            // Removal changes the list being walked, so the function returns at once.
            object.RemoveAdditionalDataAt(i);
            return;
        }
    }
}

// A new mark holds the record index (and the scale when one is carried); an
// existing one keeps its index and the largest scale.
void UpdateTreeRecordMark(RkgObjectWithAdditionalData& object, std::uint32_t index, const double* scale) {
    // An existing mark ignores the index argument. Visit relies on this when it passes its own
    // index for a part that an earlier record already owns.
    RkgAdditionalDataBaseTypes* mark = TreeRecordMark(object);
    if (mark == nullptr) {
        RkgCountedPtr<RkgAdditionalDataBaseTypes> added(new RkgAdditionalDataBaseTypes(kRkTreeRecordMarkKey, 1, 0));
        added->words.Append(index);
        if (scale != nullptr) {
            added->doubles.Append(*scale);
        }
        object.AddAdditionalData(added.GetPointer());
        return;
    }
    if (scale == nullptr) {
        return;
    }
    // A mark without a scale takes the new one as it is; otherwise only a larger value replaces
    // it, so 2.0 followed by 1.5 stays 2.0.
    if (mark->doubles.size != 1) {
        mark->doubles.Clear();
        mark->doubles.Append(*scale);
    } else if (mark->doubles.data[0] < *scale) {
        mark->doubles.data[0] = *scale;
    }
}

// Holds the state of one walk over all roots. Marks stay on the objects between Visit calls, so an
// occurrence reached from several places gets one record. Records belong to the pending list until
// they are appended to the tree.
class TreeRecords {
public:
    TreeRecords(RkNativeProductTreeTables& tables, bool withScales) : tree(tables), scales(withScales) {}

    // The occurrence's record index, kNone on a cycle.
    std::uint32_t Visit(RkProductOccurence& occurrence, double incoming, std::uint32_t depth) {
        palvex::detail::CheckWalkDepth(depth);
        double local = incoming;
        // Scales multiply on the way down: an incoming 2.0 and a location scale of 3.0 give 6.0,
        // which is also what the prototype, sons and imported occurrences receive.
        if (scales) {
            if (const RkTransformation3d* location = occurrence.Location().Get()) {
                local = MaxScale(location) * incoming;
            }
        }
        const double* scale = scales ? &local : nullptr;
        RkPartDefinition* part = occurrence.GetPartDefinition();
        if (const RkgAdditionalDataBaseTypes* mark = TreeRecordMark(occurrence); mark != nullptr) {
            if (mark->words.size == 0) {
                // An empty word list is the in-progress state set further down; a finished visit
                // has stored its index there.
                return kNone;  // still being visited: a cycle
            }
            const std::uint32_t index = mark->words.data[0];
            UpdateTreeRecordMark(occurrence, index, scale);
            if (part != nullptr) {
                UpdateTreeRecordMark(*part, index, scale);
            }
            return index;
        }
        // In progress: a mark without index.
        RkgCountedPtr<RkgAdditionalDataBaseTypes> inProgress(
            new RkgAdditionalDataBaseTypes(kRkTreeRecordMarkKey, 1, 0));
        // Added before any recursion, so that a path leading back here finds it. The local pointer
        // is kept in order to complete this same mark at the end.
        occurrence.AddAdditionalData(inProgress.GetPointer());
        marked.push_back(&occurrence);

        auto* record = new RkNativeOccurrenceRecord();
        // Keeps the record reachable for deletion if the walk ends before it is appended.
        pending.push_back(record);
        record->Occurrence = &occurrence;
        // The prototype is visited first, because its index must exist before it can be written
        // into this record.
        if (RkProductOccurence* prototype = occurrence.GetPrototype(); prototype != nullptr) {
            const std::uint32_t at = Visit(*prototype, local, depth + 1);
            if (at == kNone) {
                return kNone;
            }
            record->PrototypeIndex = static_cast<std::int32_t>(at);
        }
        const RkProductOccurenceList& sons = occurrence.Sons();
        for (std::uint32_t s = 0; s < sons.size; ++s) {
            if (!sons.data[s]) {
                continue;
            }
            const std::uint32_t at = Visit(*sons.data[s], local, depth + 1);
            if (at == kNone) {
                return kNone;
            }
            record->SonIndices.Append(static_cast<std::int32_t>(at));
        }
        // An unmarked part has no record yet, so the occurrences it imports must be recorded now.
        // If the prototype or a son shares the part, that earlier visit has done this already.
        if (part != nullptr && TreeRecordMark(*part) == nullptr) {
            RkProductOccurenceList imported;
            CollectImportedOccurrences(part->RepresentationItems(), imported);
            for (std::uint32_t s = 0; s < imported.size; ++s) {
                if (Visit(*imported.data[s], local, depth + 1) == kNone) {
                    return kNone;
                }
            }
        }
        // Read only after all recursion, since nested visits append records of their own. A root
        // with two plain sons gets index 2, and its sons get 0 and 1.
        const std::uint32_t own = tree.Records.size;
        if (part != nullptr) {
            // The first record to reach a part owns it and points at itself. For example, if a
            // prototype took the part as record 0, the occurrence made from it stores part index 0
            // as well.
            if (const RkgAdditionalDataBaseTypes* partMark = TreeRecordMark(*part); partMark == nullptr) {
                record->OwnPart = 1;
                record->PartIndex = static_cast<std::int32_t>(own);
                // Listed only when its first mark is made, so each marked part is cleaned up once.
                marked.push_back(part);
            } else {
                record->PartIndex = static_cast<std::int32_t>(partMark->words.data[0]);
            }
            UpdateTreeRecordMark(*part, own, scale);
        }
        // The in-progress mark becomes the record's.
        inProgress->words.Append(own);
        if (scale != nullptr) {
            inProgress->doubles.Append(*scale);
        }
        // The pending list works as a stack: finished nested visits have removed their own
        // entries, so the last one is this record. It leaves the list because the tree takes it
        // over.
        pending.erase(pending.end() - 1);
        tree.Records.Append(record);
        return own;
    }

    // Flags the record afterwards, which also works for a root first reached as another
    // occurrence's son or prototype.
    void SetRoot(std::uint32_t index) { tree.Records.data[index]->SecondFlag = 1; }

    // Each record's scale from its occurrence's mark.
    void CollectScales() {
        // Must run while the marks are still on the occurrences. The result runs parallel to the
        // records, with 1.0 where a mark has no scale.
        tree.Scales.Clear();
        tree.Scales.Reserve(tree.Records.size);
        for (std::uint32_t i = 0; i < tree.Records.size; ++i) {
            const RkgAdditionalDataBaseTypes* mark = TreeRecordMark(*tree.Records.data[i]->Occurrence);
            tree.Scales.Append(mark != nullptr && mark->doubles.size != 0 ? mark->doubles.data[0] : 1.0);
        }
    }

    // On a cycle: no record stays.
    void Discard() {
        for (RkNativeOccurrenceRecord* record : pending) {
            delete record;
        }
        // Emptied so that the destructor does not delete the same records again.
        pending.clear();
        for (std::uint32_t i = 0; i < tree.Records.size; ++i) {
            delete tree.Records.data[i];
        }
        tree.Records.Clear();
        tree.Scales.Clear();
    }

    // Every mark goes, however the walk ended.
    ~TreeRecords() {
        // Reached on normal return, after a cycle and when an exception unwinds the caller. The
        // marked objects are held by plain pointers and must still exist then.
        for (RkgObjectWithAdditionalData* object : marked) {
            ClearTreeRecordMark(*object);
        }
        for (RkNativeOccurrenceRecord* record : pending) {
            delete record;
        }
    }

private:
    // Records appended here belong to the tree and are released by Discard or at the start of the
    // next build.
    RkNativeProductTreeTables& tree;
    const bool scales;
    std::vector<RkgObjectWithAdditionalData*> marked;
    // Records of visits not finished yet (deleted when a cycle ends the walk).
    std::vector<RkNativeOccurrenceRecord*> pending;
};

}  // namespace

std::int32_t ComputeProductDefinitionOrder(const RkProductDefinitionList& definitions, RkgArray<std::uint32_t>& order,
                                           RkgArray<double>* scales) {
    const std::uint32_t n = definitions.size;
    order.Clear();
    order.Reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        // The walk tells listed definitions from outside ones by this index, so all are numbered
        // before the first is placed.
        SetProductDefinitionIndex(*definitions.data[i], i);
    }
    std::int32_t result = 0;
    {
        DefinitionOrder walk(definitions, order);
        try {
            walk.PlaceAll();
            // An incomplete order would leave entries missing that ComputeScales reads, so the
            // scales array is then left untouched.
            if (scales != nullptr && order.size == n) {
                result = walk.ComputeScales(*scales);
            }
        } catch (...) {
            // The indices must come off the definitions on this path as well, before the exception
            // travels on.
            for (std::uint32_t i = 0; i < n; ++i) {
                ClearProductDefinitionIndex(*definitions.data[i]);
            }
            throw;
        }
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        ClearProductDefinitionIndex(*definitions.data[i]);
    }
    // A scale failure also gives -1, but with a complete order; comparing the order's size with
    // the list's tells the two cases apart.
    return order.size < n ? -1 : result;
}

std::int32_t ComputeProductDefinitionOrderWithoutScales(const RkProductDefinitionList& definitions,
                                                        RkgArray<std::uint32_t>& order) {
    // With no scales asked for, -1 can only mean that some definition was not placed.
    return ComputeProductDefinitionOrder(definitions, order, nullptr);
}

std::int32_t ComputeModelProductDefinitionOrder(RkModelFile& model, RkgArray<std::uint32_t>& order) {
    return ComputeProductDefinitionOrder(model.ProductDefinitions(), order, nullptr);
}

std::int32_t BuildNativeTreeRecords(RkNativeProductTreeTables& tree, RkModelFile& model, bool /*flag*/) {
    const RkProductOccurenceList& roots = model.ProductOccurences();
    for (std::uint32_t i = 0; i < tree.Records.size; ++i) {
        // The array holds plain pointers, so records of an earlier build are deleted one by one
        // before it is cleared.
        delete tree.Records.data[i];
    }
    tree.Records.Clear();
    tree.Scales.Clear();
    tree.Records.Reserve(roots.size);
    TreeRecords walk(tree, tree.HasScales);
    // Roots without prototype first, then those with one.
    for (const bool withPrototype : {false, true}) {
        for (std::uint32_t i = 0; i < roots.size; ++i) {
            RkProductOccurence* root = roots.data[i].GetPointer();
            // Each root fits exactly one of the two passes. A prototype that is itself a root
            // without prototype therefore already has its record when the second pass reaches the
            // roots built on it.
            if (root == nullptr || (root->GetPrototype() != nullptr) != withPrototype) {
                continue;
            }
            // A root that an earlier root's walk already reached returns its existing index, so no
            // second record appears.
            const std::uint32_t index = walk.Visit(*root, 1.0, 0);
            if (index == kNone) {
                // Records from roots finished earlier go too, leaving the tree empty; the marks
                // follow when the walk object is destroyed on return.
                walk.Discard();
                return -1;
            }
            walk.SetRoot(index);
        }
    }
    if (tree.HasScales) {
        walk.CollectScales();
    }
    return 0;
}
