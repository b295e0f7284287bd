// A context's swap file of any bytes read back by the swap-in: the record
// form of plain B-rep data, or the stream form behind any other first
// bytes. The first input byte sets the count of the context's B-rep data
// bodies (0 to 3); the rest is the file. Content that reads must be whole (every coedge in its loop, rings
// of one edge); content that does not leaves the bodies empty.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzFiles.h"
#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"
#include "topology/swap/RkSwapState.h"

namespace {

void CheckWhole(const RkBrepData& data) {
    const RkBrepData::ConnexList& connexes = data.RkBrepData::Connexes();
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        PALVEX_FUZZ_CHECK(connexes.data[c]);
        for (std::uint32_t s = 0; s < connexes.data[c]->Shells().size; ++s) {
            const RkShell* const shell = connexes.data[c]->Shells().data[s].GetPointer();
            PALVEX_FUZZ_CHECK(shell != nullptr && shell->FaceOrientations().size == shell->Faces().size);
            for (std::uint32_t f = 0; f < shell->Faces().size; ++f) {
                const RkFace* const face = shell->Faces().data[f].GetPointer();
                PALVEX_FUZZ_CHECK(face != nullptr);
                for (std::uint32_t l = 0; l < face->Loops().size; ++l) {
                    const RkLoop* const loop = face->Loops().data[l].GetPointer();
                    PALVEX_FUZZ_CHECK(loop != nullptr);
                    for (std::uint32_t k = 0; k < loop->CoEdges().size; ++k) {
                        const RkCoEdge* const coedge = loop->CoEdges().data[k].GetPointer();
                        PALVEX_FUZZ_CHECK(coedge != nullptr && coedge->GetLoop() == loop);
                        RkgArray<RkgCountedPtr<RkCoEdge>> ring;
                        PALVEX_FUZZ_CHECK(coedge->GetNeighbours(ring) == 0);
                        for (std::uint32_t r = 0; r < ring.size; ++r) {
                            PALVEX_FUZZ_CHECK(ring.data[r]->Edge().GetPointer() == coedge->Edge().GetPointer());
                        }
                    }
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    // The swap state deletes the file with the context.
    const std::string path = palvex::fuzz::PrivateFile(data + 1, size - 1, "").Release();
    if (path.empty()) {
        return 0;
    }
    RkgCountedPtr<RkTopoContext> context(new RkTopoContext);
    std::vector<RkgCountedPtr<RkBrepData>> bodies;
    const std::uint32_t count = data[0] & 3u;
    for (std::uint32_t i = 0; i < count; ++i) {
        bodies.emplace_back(new RkBrepData);
        PALVEX_FUZZ_CHECK(bodies.back()->SetTopoContext(context) == 0);
    }
    RkString name;
    Utf8ToRkString(path.c_str(), name);
    context->SwapState().SetFileName(name);
    context->SwapState().SetFlags(0);
    const std::int32_t answer = SwapInEntity(*context);
    PALVEX_FUZZ_CHECK(answer == 0 || answer == -1);
    PALVEX_FUZZ_CHECK(IsEntityInMemory(*context) == (answer == 0));
    for (const RkgCountedPtr<RkBrepData>& body : bodies) {
        if (answer == 0) {
            CheckWhole(*body);
        } else {
            PALVEX_FUZZ_CHECK(body->RkBrepData::Connexes().size == 0);
        }
    }
    bodies.clear();
    return 0;
}
