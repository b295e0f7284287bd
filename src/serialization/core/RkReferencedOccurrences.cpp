#include "serialization/core/RkReferencedOccurrences.h"

// The references a part definition's content holds are collected by the
// model serializers; until they do, the list stays empty.
void CollectReferencedOccurrences(const RkPartDefinition& /*part*/, RkProductOccurenceList& out) { out.Clear(); }
