/*
 * Empties the entry list on destruction without deleting the listed protections.
 */
#include "topology/RkArrayOfProtectedInMemory.h"

RkArrayOfProtectedInMemory::~RkArrayOfProtectedInMemory() { entries.Clear(); }
