/*
 * Empties the solution array and lends one shared zero record when First finds none.
 */
#include "iw/core/IwSolution.h"

void IwSolutionArray::RemoveAll() { solutions.RemoveAll(); }

const IwSolution& IwSolutionArray::First() const noexcept {
    static const IwSolution zero{};
    return solutions.GetSize() != 0 ? solutions[0] : zero;
}
