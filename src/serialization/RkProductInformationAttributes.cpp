#include "serialization/RkProductInformationAttributes.h"

// The layout of these reserved attributes is not settled yet: nothing is
// stored until it is.
void StoreProductInformationAttributes(RkProductOccurence& /*occurrence*/) {}
