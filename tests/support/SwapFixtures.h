#pragma once
// Topologies for the swap tests: a strip of unit squares and the file facts
// of a swap file.

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/TopologyBuilders.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "base/runtime/RkFileMapMgr.h"

namespace palvex::test {

// n unit squares in a row on the plane z = 0, neighbours sharing their
// vertical edge: n faces, 3n + 1 edges, 4n coedges.
inline SolidFixture FaceStrip(std::uint32_t n, const ContextPtr& context = ContextPtr(new RkTopoContext)) {
    SolidFixture strip;
    strip.context = context;
    const SurfacePtr plane = Plane();
    const auto point = [](std::uint32_t i, std::uint32_t j) { return Point3(i, j, 0); };
    std::vector<EdgePtr> vertical(n + 1);
    for (std::uint32_t i = 0; i <= n; ++i) {
        vertical[i] = EdgePtr(new RkEdge(Segment(point(i, 0), point(i, 1), 3).GetPointer(), Interval()));
        strip.edges.push_back(vertical[i]);
    }
    ShellPtr shell(new RkShell(0));
    CoEdgePtr leftNeighbour;
    for (std::uint32_t i = 0; i < n; ++i) {
        const EdgePtr bottomEdge(new RkEdge(Segment(point(i, 0), point(i + 1, 0), 3).GetPointer(), Interval()));
        const EdgePtr topEdge(new RkEdge(Segment(point(i, 1), point(i + 1, 1), 3).GetPointer(), Interval()));
        strip.edges.push_back(bottomEdge);
        strip.edges.push_back(topEdge);
        const CoEdgePtr bottom(new RkCoEdge(1, nullptr, nullptr, 2, bottomEdge));
        const CoEdgePtr right(new RkCoEdge(1, nullptr, nullptr, 2, vertical[i + 1]));
        const CoEdgePtr top(new RkCoEdge(0, nullptr, nullptr, 2, topEdge));
        const CoEdgePtr left(new RkCoEdge(0, leftNeighbour.GetPointer(), nullptr, 2, vertical[i]));
        const FacePtr face(new RkFace(plane.GetPointer()));
        face->AddLoop(Loop({bottom, right, top, left}, 1));
        EXPECT_EQ(shell->AddFace(face, static_cast<std::uint8_t>(i % 2)), 0);
        strip.faces.push_back(face);
        leftNeighbour = right;
    }
    strip.data = Brep(strip.context, {Connex({shell})});
    return strip;
}

// The bytes of a file; empty when it does not open.
inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The modification time in nanoseconds; 0 when the file is missing.
inline long long ModificationTime(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return 0;
    }
    return static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
}

// A tessellation entry whose file form is `size` bytes of `fill`, read back
// from the manager's data once attached.
class ByteEntry : public RkAnyTessData {
public:
    ByteEntry(std::size_t size, char fill) : size(size), fill(fill) {}
    std::int32_t RecordFileOffset(std::FILE* file, std::uint32_t* total) override {
        if (writeStatus != 0) {
            return writeStatus;
        }
        offset = *total;
        const std::string bytes(size, fill);
        if (std::fwrite(bytes.data(), 1, size, file) != size) {
            return -1;
        }
        *total += static_cast<std::uint32_t>(size) + extraTotal;
        return 0;
    }
    std::int32_t AttachOwner(RkgCountedPtr<RkFileMapMgr> owner, std::uint32_t* /*value*/) override {
        manager = owner;
        SetFileFlags(static_cast<std::uint8_t>(GetFileFlags() | 1));
        return 0;
    }
    std::string ReadBack() const {
        return std::string(reinterpret_cast<const char*>(manager->GetData()) + offset, size);
    }

    std::size_t size;
    char fill;
    std::uint32_t offset = 0xFFFFFFFF;
    std::int32_t writeStatus = 0;
    // Added to the total on top of the bytes written.
    std::uint32_t extraTotal = 0;
    RkgCountedPtr<RkFileMapMgr> manager;
};

}  // namespace palvex::test
