/*
 * Answers each request to write, read or reload swapped topology with the failure status 1 and
 * leaves the context untouched.
 */
#include "streaming/RkSwappedTopoContext.h"

#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

std::uint32_t WriteSwappedTopoContext(RkTopoContext& /*context*/, RkSerialization& stream) {
    RkgOutputBuffer* const output = stream.GetOutput();
    // A status already set stays, so the first error remains the one reported.
    if (output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(1);
    }
    return 1;
}

std::uint32_t ReadSwappedTopoContext(RkTopoContext& /*context*/, RkDeserialization& stream) {
    stream.Fail(1);
    PALVEX_TRACE_READ();
    return 1;
}

std::uint32_t ReloadSwappedTopoContext(RkTopoContext& /*context*/, std::uint32_t /*streamVersion*/) { return 1; }
