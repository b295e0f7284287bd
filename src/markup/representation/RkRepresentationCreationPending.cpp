// Classes of the factory's table that are not built yet. Each block belongs
// to one class: whoever builds the class moves its functions next to its code
// and deletes its block here.

#include "markup/representation/RkRepresentationCreation.h"

namespace palvex::detail {

// --- RkKRiTolerance ----------------------------------------------------------

}  // namespace palvex::detail
