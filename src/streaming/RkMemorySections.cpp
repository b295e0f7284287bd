/*
 * Runs a caller's writing function on a temporary stream, context and buffer, and collects the
 * closed section in memory. The caller's array is touched only when all of it succeeded.
 */
#include "streaming/RkMemorySections.h"

#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

namespace palvex::detail {

namespace {

// Plain bits, written whole.
constexpr std::uint32_t kWholeSection = 0;

}  // namespace

std::uint32_t WriteMemorySection(std::uint32_t version, RkPRCAllBase* object,
                                 const std::function<void(RkSerialization&, RkSerializationWriteContext&)>& write,
                                 RkgArray<std::uint8_t>& bytes) {
    // Kept apart from the caller's bytes, so a failure partway adds nothing to them.
    RkgArray<std::uint8_t> section;
    bool written = false;
    {
        RkgMemoryOutputSink sink(section);
        RkgOutputBuffer out(&sink, kWholeSection, 0);
        RkSerializationWriteContext context(version);
        RkSerialization stream(object);
        stream.SetOutput(&out);
        stream.SetWriteContext(&context);
        write(stream, context);
        stream.EndSection();
        // Read after EndSection, so a failure while closing the section counts too.
        written = stream.GetStatus() == 0 && out.GetStatus() == 0;
        stream.SetOutput(nullptr);
    }
    if (!written) {
        return 0;
    }
    bytes.AppendArray(section);
    // The size of this section alone, not of the whole array.
    return section.size;
}

}  // namespace palvex::detail
