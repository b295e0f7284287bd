#include "model/structure/RkProductTreePlot.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>

#include "base/util/RkWalkDepth.h"

namespace {

constexpr double kLevelStep = 10.0;
constexpr double kLeafStep = 10.0;
constexpr double kPrototypeDrop = 100.0;
constexpr int kDashes = 5;

struct Point {
    double x;
    double y;
};

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// "%f" without the locale's decimal separator.
void AppendFixed(std::string& out, double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    out.append(buffer, result.ptr);
}

// Each occurrence is drawn once, however many fathers list it: a son met
// again gets a link to where it was drawn, so a shared tree draws in time
// linear in its links. A loop still raises, as the other walks do.
class TreePlot {
public:
    explicit TreePlot(std::FILE* target) : file(target) {}

    void DrawTree(RkProductOccurence* root) {
        Measure(root, 0);
        Draw(root, 0.0, 0.0, 0);
    }

private:
    // The width in leaves of what each occurrence's first drawing covers,
    // in the order the drawing meets them: sons, then the prototype. A son
    // drawn before takes no room of its own.
    std::uint32_t Measure(RkProductOccurence* node, std::uint32_t level) {
        palvex::detail::CheckWalkDepth(level);
        const auto [at, fresh] = widths.try_emplace(node, 0);
        if (!fresh) {
            if (at->second == 0) {
                RaiseStrongAssert();  // a loop: the node is still being measured
            }
            return 0;
        }
        std::uint32_t count = 0;
        const RkProductOccurenceList& sons = node->Sons();
        for (std::uint32_t index = 0; index < sons.size; ++index) {
            RkProductOccurence* son = sons[static_cast<std::int32_t>(index)].GetPointer();
            if (son == nullptr) {
                RaiseStrongAssert();
            }
            count += Measure(son, level + 1);
        }
        if (RkProductOccurence* prototype = node->GetPrototype()) {
            Measure(prototype, level + 1);
        }
        const std::uint32_t width = count == 0 ? 1 : count;
        widths[node] = width;
        return width;
    }

    // Draws the subtree with its leftmost leaf at `left`.
    void Draw(RkProductOccurence* node, double left, double depth, std::uint32_t level) {
        const std::uint32_t width = widths.at(node);
        const Point here{left + (width - 1) * kLeafStep * 0.5, -depth};
        drawnAt.emplace(node, here);
        WritePoint(here);
        double sonLeft = left;
        const RkProductOccurenceList& sons = node->Sons();
        for (std::uint32_t index = 0; index < sons.size; ++index) {
            RkProductOccurence* son = sons[static_cast<std::int32_t>(index)].GetPointer();
            if (const auto drawn = drawnAt.find(son); drawn != drawnAt.end()) {
                WriteLine(here, drawn->second);
                continue;
            }
            const std::uint32_t sonWidth = widths.at(son);
            WriteLine(here, Point{sonLeft + (sonWidth - 1) * kLeafStep * 0.5, -(depth + kLevelStep)});
            Draw(son, sonLeft, depth + kLevelStep, level + 1);
            sonLeft += sonWidth * kLeafStep;
        }
        if (RkProductOccurence* prototype = node->GetPrototype()) {
            if (const auto drawn = drawnAt.find(prototype); drawn != drawnAt.end()) {
                WriteDashed(here, drawn->second);
                return;
            }
            const std::uint32_t prototypeWidth = widths.at(prototype);
            const Point target{here.x + (prototypeWidth - 1) * kLeafStep * 0.5, -(depth + kPrototypeDrop)};
            WriteDashed(here, target);
            Draw(prototype, here.x, depth + kPrototypeDrop, level + 1);
        }
    }

    void WritePoint(const Point& point) { Write("P", {point.x, point.y, 0.0}); }
    void WriteLine(const Point& from, const Point& to) { Write("L", {from.x, from.y, 0.0, to.x, to.y, 0.0}); }
    // Every other piece of the segment.
    void WriteDashed(const Point& from, const Point& to) {
        const double dx = (to.x - from.x) / (2 * kDashes);
        const double dy = (to.y - from.y) / (2 * kDashes);
        for (int dash = 0; dash < kDashes; ++dash) {
            const Point start{from.x + 2 * dash * dx, from.y + 2 * dash * dy};
            WriteLine(start, Point{start.x + dx, start.y + dy});
        }
    }
    void Write(const char* tag, std::initializer_list<double> values) {
        std::string line(tag);
        for (double value : values) {
            line += ' ';
            AppendFixed(line, value);
        }
        line += '\n';
        std::fputs(line.c_str(), file);
    }

    std::FILE* file;
    std::unordered_map<const RkProductOccurence*, std::uint32_t> widths;
    std::unordered_map<const RkProductOccurence*, Point> drawnAt;
};

}  // namespace

void PlotProductTree(const RkgCountedPtr<RkProductOccurence>* occurrence, const RkWChar* path) {
    if (occurrence == nullptr || !*occurrence || path == nullptr) {
        return;
    }
    char* narrow = WideToUtf8(path);
    if (narrow == nullptr) {
        return;
    }
    File file(std::fopen(narrow, "w"));
    std::free(narrow);
    if (!file) {
        return;
    }
    TreePlot(file.get()).DrawTree(occurrence->GetPointer());
}
