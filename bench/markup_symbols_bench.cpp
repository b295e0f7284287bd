// Symbol markups read, laid out and drawn through the short form of the
// tessellation entry: a roughness symbol with six fields, a line weld with
// both sides and a tail, a locator, a fastener and a measurement point.
// Counters: markups per second, buffer entries and bytes per markup, heap
// allocations per markup, and the session's line-style table after 10^4
// dashed symbols (it must stay one entry above its start). No peer library
// lays out these markups.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "base/RkStringWithFont.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/RkMarkupTessScope.h"
#include "markup/kinds/RkMarkupFastener.h"
#include "markup/kinds/RkMarkupLocator.h"
#include "markup/kinds/RkMarkupRoughness.h"
#include "markup/kinds/RkMarkupWelding.h"
#include "markup/tessellation/MarkupTessWalk.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "session/RkStepSession.h"
#include "support/CountingNew.h"
#include "support/FakeFontManager.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

// The session's line-style count before any symbol was drawn.
std::uint32_t stylesAtStart = 0;

// The static initialiser runs once per process, at the first benchmark that gets here; later calls
// change nothing, and the session stays open between benchmarks. The style count is read after the
// session starts and before the caller draws, so each benchmark has to call this before any
// tessellation or the baseline would include drawn styles.
void FakeFontSession() {
    static const bool ready = [] {
        const bool started = StartSession(0, nullptr) == 0;
        palvex::test::InstallFakeFontManager();
        stylesAtStart = palvex::detail::CurrentSession()->LineStyles().Count();
        return started;
    }();
    (void)ready;
}

// Each call makes a new position on a new plane through the origin with unit x and y axes. The
// caller must hand the plain pointer to an owner.
RkMarkupPosition* At(double x, double y) {
    RkgAxis2Placement axes;
    (void)axes.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return new RkMarkupPosition2d(Point2(x, y), RkgCountedPtr<RkgPlane>(new RkgPlane(axes)), 0.0);
}

RkStringWithFont Text(const char16_t* text) { return RkStringWithFont(RkString(text)); }

RkgCountedPtr<RkMarkup> Roughness() {
    RkgCountedPtr<RkMarkupRoughness> m(new RkMarkupRoughness());
    (void)m->SetPosition(At(10, 20));
    const char16_t* fields[] = {u"Ra 1.6", u"Rz 6.3", u"N7", u"0.8", u"2.5", u"M"};
    for (std::uint32_t i = 0; i < 6; ++i) {
        // Fields are numbered from 1, the array from 0: "Ra 1.6" goes to field 1 and "M" to field
        // 6.
        m->SetField(i + 1, Text(fields[i]));
    }
    m->code3 = 3;
    m->code4 = 2;
    RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
    (void)leader->AddPosition(At(0, 0));
    (void)leader->AddPosition(At(5, 10));
    (void)m->AddLeader(leader.GetPointer());
    // The second handle is made from the plain pointer while m still holds the object, so the
    // count does not reach zero when m goes out of scope.
    return RkgCountedPtr<RkMarkup>(m.GetPointer());
}

// Fills the first side with contour, finish and two values, the second with only a kind and one
// value, so the two sides take different amounts of layout work. The dashed style check further
// down draws this markup too.
RkgCountedPtr<RkMarkup> LineWeld() {
    RkgCountedPtr<RkMarkupLineWelding> m(new RkMarkupLineWelding());
    (void)m->SetPosition(At(10, 20));
    m->sides[0].weldKind = 10;
    m->sides[0].contour = 2;
    m->sides[0].finish = 3;
    m->sides[0].firstValueText = Text(u"a5");
    m->sides[0].secondValueText = Text(u"3x50");
    m->sides[1].weldKind = 4;
    m->sides[1].firstValueText = Text(u"s8");
    // Four separate bits, together 0x1700.
    m->optionWord = 0x1000 | 0x200 | 0x400 | 0x100;
    m->tailTexts.Append(Text(u"ISO 2553"));
    m->tailTexts.Append(Text(u"111"));
    RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
    (void)leader->AddPosition(At(0, 0));
    (void)leader->AddPosition(At(5, 10));
    (void)m->AddLeader(leader.GetPointer());
    return RkgCountedPtr<RkMarkup>(m.GetPointer());
}

RkgCountedPtr<RkMarkup> Locator() {
    RkgCountedPtr<RkMarkupLocator> m(new RkMarkupLocator());
    (void)m->SetPosition(At(10, 20));
    m->locatorKind = 4;
    m->axes = 6;
    m->optionLetters = 0x05;
    m->firstText = Text(u"A1");
    // This point is data of the locator itself, apart from the (10, 20) at which SetPosition
    // places the markup.
    m->position = Point3(12.5, 40, -3);
    m->coordinatePrecision = 0.01;
    return RkgCountedPtr<RkMarkup>(m.GetPointer());
}

// The type name is the only thing that sets one fastener apart from another here; both callers
// pass the same name.
RkgCountedPtr<RkMarkup> Fastener(const char16_t* name) {
    RkgCountedPtr<RkMarkupFastener> m(new RkMarkupFastener());
    (void)m->SetPosition(At(10, 20));
    m->typeName = RkString(name);
    return RkgCountedPtr<RkMarkup>(m.GetPointer());
}

RkgCountedPtr<RkMarkup> MeasurementPoint() {
    RkgCountedPtr<RkMarkupMeasurementPoint> m(new RkMarkupMeasurementPoint());
    (void)m->SetPosition(At(10, 20));
    m->number = RkString(u"5");
    return RkgCountedPtr<RkMarkup>(m.GetPointer());
}

// Counts the callbacks of the walk over the code words; the floats are not looked at.
std::uint32_t EntryCount(const RkMarkupTessData& buffer) {
    std::uint32_t n = 0;
    palvex::detail::WalkMarkupTess(buffer.Codes(), [&](const palvex::detail::MarkupTessCursor&) {
        ++n;
        return true;
    });
    return n;
}

// The markup, scope and parameters are made once and reused, so the loop times only the
// tessellation call. The same buffer handle goes into each call, and after the loop it holds the
// result of the last one, which the entry and byte counters describe.
void Tessellate(benchmark::State& state, const std::function<RkgCountedPtr<RkMarkup>()>& make) {
    FakeFontSession();
    const RkgCountedPtr<RkMarkup> markup = make();
    RkMarkupTessScope scope;
    RkMarkupTessParam param;
    RkgCountedPtr<RkMarkupTessData> buffer;
    std::uint32_t entries = 0;
    std::uint64_t bytes = 0;
    // Taken after the setup, so making the markup is not counted, though whatever the first
    // tessellation allocates once is.
    const long before = palvex::bench::AllocationCount();
    for (auto _ : state) {
        const std::int32_t status = scope.ComputeMarkupTessellation(markup.GetPointer(), param, buffer, false);
        // A zero status with an empty handle counts as a failure too. Returning here is also what
        // lets the code after the loop dereference the buffer unchecked.
        if (status != 0 || !buffer) {
            state.SkipWithError("the markup was not drawn");
            return;
        }
        benchmark::DoNotOptimize(buffer->Codes().data);
    }
    // Read before the counters are filled, as adding entries to that map allocates as well.
    const long allocations = palvex::bench::AllocationCount() - before;
    entries = EntryCount(*buffer);
    // Code words and floats take 4 bytes each: 100 words and 50 floats make 600. The 4ull keeps
    // the product in 64 bits.
    bytes = 4ull * (buffer->Codes().size + buffer->Floats().size);
    state.SetItemsProcessed(state.iterations());
    state.counters["entries"] = entries;
    state.counters["bytes"] = static_cast<double>(bytes);
    // Divided by the number of iterations: 3000 allocations in 100 iterations show as 30.
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_Roughness(benchmark::State& state) { Tessellate(state, Roughness); }
void BM_LineWeld(benchmark::State& state) { Tessellate(state, LineWeld); }
void BM_Locator(benchmark::State& state) { Tessellate(state, Locator); }
void BM_Fastener(benchmark::State& state) { Tessellate(state, [] { return Fastener(u"cbthrho"); }); }
void BM_MeasurementPoint(benchmark::State& state) { Tessellate(state, MeasurementPoint); }
BENCHMARK(BM_Roughness);
BENCHMARK(BM_LineWeld);
BENCHMARK(BM_Locator);
BENCHMARK(BM_Fastener);
BENCHMARK(BM_MeasurementPoint);

// 10^4 dashed symbols (line welds with their identification line and
// counterbored threaded holes): the dashed style is found, not added again.
void BM_DashedSymbolsLineStyles(benchmark::State& state) {
    FakeFontSession();
    // A reference to the session's own table, so the counts read after the loop include what the
    // loop added.
    RkCategory1LineStyles& styles = palvex::detail::CurrentSession()->LineStyles();
    const RkgCountedPtr<RkMarkup> weld = LineWeld();
    const RkgCountedPtr<RkMarkup> hole = Fastener(u"cbthrho");
    RkMarkupTessScope scope;
    RkMarkupTessParam param;
    RkgCountedPtr<RkMarkupTessData> buffer;
    for (auto _ : state) {
        // 5000 rounds of one weld and one hole make the 10000 symbols reported below.
        for (int k = 0; k < 5000; ++k) {
            (void)scope.ComputeMarkupTessellation(weld.GetPointer(), param, buffer, false);
            (void)scope.ComputeMarkupTessellation(hole.GetPointer(), param, buffer, false);
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    state.counters["styles"] = static_cast<double>(styles.Count());
    // Converted before the subtraction, so a count below the start would show as negative and not
    // wrap round as an unsigned number.
    state.counters["styles_above_start"] = static_cast<double>(styles.Count()) - stylesAtStart;
    // The baseline dates from before the first drawing in the process, so the test does not depend
    // on which benchmarks ran earlier: a dashed style added by one of them is already the one
    // allowed. A count equal to the start fails as well as one that is two above it.
    if (styles.Count() != stylesAtStart + 1) {
        state.SkipWithError("the dashed symbols did not add exactly one line style");
    }
}
// One iteration is enough, as it already draws all 10^4 symbols and the check concerns a count,
// not a time.
BENCHMARK(BM_DashedSymbolsLineStyles)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
