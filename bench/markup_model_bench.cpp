// The markup model: the copy of a markup with many linked items and leader
// chains (each pointer re-aimed at the copy's items), the copy and release of
// a long leader chain, the evaluation of stacked reference positions, the
// clone and release of markups of every family, the RTF code of table
// makers (its time should grow linearly with the rows) and the value formats
// set by name. No peer library holds this model.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/RkTypeIds.h"
#include "markup/dimension/RkDimensionFormats.h"
#include "markup/kinds/RkMarkupBalloon.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/kinds/RkMarkupFastener.h"
#include "markup/kinds/RkMarkupGdt.h"
#include "markup/kinds/RkMarkupLocator.h"
#include "markup/kinds/RkMarkupRichText.h"
#include "markup/kinds/RkMarkupRoughness.h"
#include "markup/kinds/RkMarkupTable.h"
#include "markup/kinds/RkMarkupText.h"
#include "markup/kinds/RkMarkupWelding.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/RkMarkupPosition.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "session/RkStepSession.h"

namespace {

// Ties the session's life to a scope. Benchmarks that need a session declare it before their
// markups, and as C++ destroys locals in reverse order, the handles are dropped before EndSession
// runs. Declared later, it would end the session while markups still exist.
struct Session {
    Session() { StartSession(0, nullptr); }
    ~Session() { EndSession(); }
};

// Answers to the datum type as well as to whatever RkMarkup accepts, so the stacked markups below
// pass a datum type test while keeping the plain base behaviour otherwise.
class Datum : public RkMarkup {
public:
    bool IsOfType(std::uint32_t type) const override { return type == kRkMarkupDatumType || RkMarkup::IsOfType(type); }
};

// Size and first element are read afresh after each removal, so no index or pointer outlives a
// change of the list. The loop ends only if RemoveLinkedItem really shortens the list; an empty
// list returns at once.
void Detach(RkMarkup& markup) {
    while (markup.LinkedItems().size != 0) {
        markup.RemoveLinkedItem(markup.LinkedItems().data[0].GetPointer());
    }
}

// 100 linked items on other markups, 10 leaders each heading a chain of 10,
// every leader anchored on one of the items.
void MarkupCopy(benchmark::State& state) {
    const Session session;
    // Declared before the source, so the linked markups stay held until the source has gone.
    std::vector<RkgCountedPtr<RkMarkup>> targets;
    const RkgCountedPtr<RkMarkup> source(new RkMarkup());
    for (int i = 0; i < 100; ++i) {
        targets.emplace_back(new RkMarkup());
        source->AddLinkedItem(new RkMarkupLinkedItem(targets.back()));
    }
    for (int chain = 0; chain < 10; ++chain) {
        RkgCountedPtr<RkMarkupLeader> head(new RkMarkupLeader());
        RkMarkupLeader* tail = head.GetPointer();
        for (int k = 0; k < 10; ++k) {
            // Index chain * 10 + k gives each leader an item of its own: chain 3, k 4 takes item
            // 34, and the ten chains use 0 to 99 once each. The 100 items must therefore be added
            // before this loop.
            tail->SetLinkedItem(source->LinkedItems().data[chain * 10 + k].GetPointer());
            tail->AddPosition(new RkMarkupPosition3d(Point3(k, chain, 0)));
            // The tenth leader gets no successor. Without the test each chain would end in an
            // eleventh leader with neither item nor position.
            if (k < 9) {
                auto* next = new RkMarkupLeader();
                tail->SetNextLeader(next);
                tail = next;
            }
        }
        // Only the head is handed over, after its chain is complete; the nine others are reached
        // through their next links.
        source->AddLeader(head.GetPointer());
    }
    for (auto _ : state) {
        RkgCountedPtr<RkMarkup> copy(source->Clone());
        benchmark::DoNotOptimize(copy.GetPointer());
        // Runs inside the timed loop, so an iteration covers the clone, the removal of the copy's
        // linked items and the release of the copy at the closing brace.
        Detach(*copy);
    }
    Detach(*source);
}
BENCHMARK(MarkupCopy)->Unit(benchmark::kMicrosecond);

// Clones through the head alone, and the copy dies at the end of each iteration, so its release is
// timed too. Items are counted as leaders, which makes the rates for 1000 and 100000 directly
// comparable: a cost that grows linearly leaves them about equal.
void LeaderChainCopyAndRelease(benchmark::State& state) {
    const Session session;
    const auto length = static_cast<int>(state.range(0));
    RkgCountedPtr<RkMarkupLeader> head(new RkMarkupLeader());
    RkMarkupLeader* tail = head.GetPointer();
    // Starts at 1 because the head is already the first leader: a length of 1000 appends 999.
    for (int i = 1; i < length; ++i) {
        auto* next = new RkMarkupLeader();
        tail->SetNextLeader(next);
        tail = next;
    }
    for (auto _ : state) {
        RkgCountedPtr<RkMarkupLeader> copy(head->Clone());
        benchmark::DoNotOptimize(copy.GetPointer());
    }
    state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(LeaderChainCopyAndRelease)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Datums stacked on one another, evaluated from the top each time.
void StackedReferencePositions(benchmark::State& state) {
    const Session session;
    const auto depth = static_cast<int>(state.range(0));
    std::vector<RkgCountedPtr<RkMarkup>> stack;
    RkgAxis2Placement placement;
    const RkgCountedPtr<RkgPlane> plane(new RkgPlane(placement));
    for (int i = 0; i < depth; ++i) {
        RkgCountedPtr<RkMarkup> datum(new Datum());
        // Each datum gets a tessellation ready made, a polyline with the single point at the
        // origin, and its frame size and attach code are set by hand. Nothing in this benchmark
        // computes a layout.
        RkMarkupTessData* drawn = new RkMarkupTessData();
        drawn->BeginPolyLine();
        drawn->AddPolyLinePoint(Point3(0, 0, 0));
        drawn->EndPolyLine();
        datum->SetTessellation(drawn);
        datum->frameWidth = 2;
        datum->frameHeight = 1;
        datum->frameAttachCode = 20;
        // Only the bottom datum has coordinates of its own; each later one refers to the datum
        // directly below it. A depth of 8 gives one 2D position and seven references.
        if (stack.empty()) {
            datum->SetPosition(new RkMarkupPosition2d(Point2(0, 0), plane, 0.0));
        } else {
            auto* reference = new RkMarkupPositionReference();
            reference->SetLinkedItem(new RkMarkupLinkedItem(stack.back()));
            reference->SetAttachCode(0);
            datum->SetPosition(reference);
        }
        // Must follow the choice of position: pushed earlier, the datum would be stack.back()
        // itself and would refer to itself, and the first one would no longer find the stack
        // empty.
        stack.push_back(datum);
    }
    Point3 point;
    for (auto _ : state) {
        benchmark::DoNotOptimize(stack.back()->GetPosition()->GetPoint3d(point));
    }
    // Links are taken off while the vector still holds all the datums, so no datum disappears in
    // the middle of the pass.
    for (auto& datum : stack) {
        Detach(*datum);
    }
}
BENCHMARK(StackedReferencePositions)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

// One markup of every family, filled as a reader would, the text-bearing
// ones sharing one text properties object.
std::vector<std::function<RkMarkup*(RkMarkupTextProperties*)>> FamilyMakers() {
    // Each maker returns a new object that the caller must take into a counted handle. The
    // properties come as a plain pointer, so the caller has to keep them alive during the call;
    // makers of markups without them ignore the argument.
    return {
        [](RkMarkupTextProperties* p) {
            auto* m = new RkMarkupText();
            m->lines.Append(RkString(u"first line"));
            m->lines.Append(RkString(u"second line"));
            m->textPosition = new RkMarkupTextPosition3d();
            m->textProperties = p;
            return m;
        },
        [](RkMarkupTextProperties* p) {
            auto* m = new RkMarkupCoordinate();
            m->SetCoordinates(1.0, 2.0, 3.0);
            m->textProperties = p;
            return m;
        },
        [](RkMarkupTextProperties*) {
            auto* m = new RkMarkupRichText();
            // The length is that of the RTF text without its closing null: the escaped backslash
            // is one character, which gives 12. It has to change along with the literal.
            m->SetRtfText("{\\rtf1 note}", 12);
            m->textPosition = new RkMarkupTextPosition3d();
            return m;
        },
        [](RkMarkupTextProperties*) {
            auto* m = new RkMarkupNoa();
            m->SetRtfText("{\\rtf1 note}", 12);
            return m;
        },
        [](RkMarkupTextProperties* p) {
            auto* m = new RkMarkupBalloon();
            m->firstText = RkStringWithFont(RkString(u"12"));
            m->textProperties = p;
            return m;
        },
        [](RkMarkupTextProperties* p) {
            auto* m = new RkMarkupDatum();
            m->firstText = RkString(u"A");
            m->textProperties = p;
            return m;
        },
        [](RkMarkupTextProperties* p) {
            auto* m = new RkMarkupGdt();
            auto* frame = new RkFeatureFrameControl();
            // The row is filled through a handle of its own type, since the list takes handles to
            // the base RkRow.
            RkgCountedPtr<RkDrwRow> row(new RkDrwRow());
            row->valueText = RkString(u"0.1");
            row->SetReference(0, RkString(u"A"), 1);
            frame->rows.Append(RkgCountedPtr<RkRow>(row));
            m->tolerances.Append(RkgCountedPtr<RkTolerance>(frame));
            m->textProperties = p;
            return m;
        },
        [](RkMarkupTextProperties* p) {
            // Made at the first call and kept until the process ends, so all dimension markups
            // share this one line, while each gets a value object of its own.
            static const RkgCountedPtr<RkDimLine> line(new RkDimLine());
            auto* m = new RkMarkupDimension();
            m->value = new RkDimValue();
            m->dimensionLine = line;
            m->textProperties = p;
            return m;
        },
        [](RkMarkupTextProperties* p) {
            auto* m = new RkMarkupLocator();
            m->furtherTexts.Append(RkStringWithFont(RkString(u"t")));
            m->textProperties = p;
            return m;
        },
        [](RkMarkupTextProperties* p) {
            auto* m = new RkMarkupMeasurementPoint();
            m->number = RkString(u"42");
            m->textProperties = p;
            return m;
        },
        [](RkMarkupTextProperties* p) {
            auto* m = new RkMarkupLineWelding();
            // A unique_ptr cannot be copied, so a clone that carries this style needs a number
            // allocated for itself.
            m->lineStyles[0] = std::make_unique<std::uint16_t>(3);
            m->textProperties = p;
            return m;
        },
        [](RkMarkupTextProperties* p) {
            auto* m = new RkMarkupSpotWelding();
            m->textProperties = p;
            return m;
        },
        [](RkMarkupTextProperties* p) {
            auto* m = new RkMarkupRoughness();
            m->SetField(1, RkStringWithFont(RkString(u"Ra 3.2")));
            m->textProperties = p;
            return m;
        },
        [](RkMarkupTextProperties* p) {
            auto* m = new RkMarkupFastener();
            m->typeName = RkString(u"capscr");
            m->textProperties = p;
            return m;
        },
        [](RkMarkupTextProperties*) {
            auto* m = new RkMarkupTable();
            m->text = RkStringWithFont(RkString(u"\\trowd}"));
            return m;
        },
    };
}

// 10^5 markups over all families: each iteration clones and releases them
// all; the counter is the time per markup.
void FamilyCloneAndRelease(benchmark::State& state) {
    const Session session;
    const RkgCountedPtr<RkMarkupTextProperties> properties(new RkMarkupTextProperties);
    const auto makers = FamilyMakers();
    std::vector<RkgCountedPtr<RkMarkup>> sources;
    constexpr std::size_t kCount = 100000;
    for (std::size_t i = 0; i < kCount; ++i) {
        // Families take turns by index. With 15 makers, 100000 markups give the first ten families
        // 6667 each and the last five 6666.
        sources.emplace_back(makers[i % makers.size()](properties.GetPointer()));
    }
    // Sized before timing, so the loop fills existing slots and never grows the vector.
    std::vector<RkgCountedPtr<RkMarkup>> copies(kCount);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kCount; ++i) {
            copies[i] = sources[i]->Clone();
        }
        // Releasing in a second pass keeps all 100000 copies alive together first, so the
        // allocator sees the full load instead of reusing one freed block again and again.
        for (auto& copy : copies) {
            copy.Release();
        }
    }
    // The flags multiply the count by the iterations, divide by the time and invert the result,
    // giving seconds per markup: an iteration of 20 ms shows as 200 ns.
    state.counters["per_markup"] =
        benchmark::Counter(static_cast<double>(kCount), benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}
BENCHMARK(FamilyCloneAndRelease)->Unit(benchmark::kMillisecond);

// A maker of `rows` rows of 20 cells; each iteration computes its code anew.
void TableRtfCode(benchmark::State& state) {
    const Session session;
    const auto rowCount = static_cast<std::uint32_t>(state.range(0));
    RkTableMaker maker;
    // Twenty values from 10 to 200 in steps of 10, one for each cell of the rows built below.
    for (int c = 0; c < 20; ++c) {
        maker.columnValues.Append(10.0f * static_cast<float>(c + 1));
    }
    RkTableRow row;
    for (int c = 0; c < 20; ++c) {
        RkTableCell cell;
        cell.text = RkString(u"\\b1 cell text\\b0");
        // Cells 4 and 5 form one merged pair, the left one marked as merging right and its
        // neighbour as merged from the left. The two flags belong together; the other 18 cells
        // have none.
        cell.flags = c == 4 ? RkTableCell::kMergeRight : c == 5 ? RkTableCell::kMergedFromLeft : 0;
        row.cells.Append(cell);
    }
    for (std::uint32_t r = 0; r < rowCount; ++r) {
        maker.rows.Append(row);
    }
    std::int64_t length = 0;
    for (auto _ : state) {
        // Clears the last result, so each iteration begins with an empty code.
        maker.code = RkStringWithFont();
        maker.ComputeRtfCode();
        length = maker.code.GetLength();
        benchmark::DoNotOptimize(length);
    }
    state.counters["code_units"] = static_cast<double>(length);
    // Counts rows, so linear growth shows as about the same rate for 100 and 1000 rows.
    state.SetItemsProcessed(state.iterations() * rowCount);
}
BENCHMARK(TableRtfCode)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Every value format of the catalogue set by name on one format.
void NamedValueFormats(benchmark::State& state) {
    // The strings are built before the loop, so only the setting of formats is timed. The list has
    // 14 names, and the two literal 14s below must follow if it changes.
    const RkString names[] = {RkString(u"NUM.ADMS"), RkString(u"NUM.DIMM"), RkString(u"NUM,DIMM"),
                              RkString(u"NUM.DINC"), RkString(u"NUM.DIMP"), RkString(u"ANS.DIMM"),
                              RkString(u"DISTMM"),   RkString(u"DISTINC"),  RkString(u"FEET-INC"),
                              RkString(u"NUM,ADMS"), RkString(u"INC.ADMS"), RkString(u"NUM.ARAD"),
                              RkString(u"ANGLEDEC"), RkString(u"ANGLEDMS")};
    // One object takes all the formats in turn, so each call after the first starts from what the
    // previous name left in it.
    RkDimValueFormat format;
    for (auto _ : state) {
        for (const RkString& name : names) {
            benchmark::DoNotOptimize(SetNamedDimValueFormat(format, name));
        }
    }
    state.SetItemsProcessed(state.iterations() * 14);
    state.counters["per_call"] =
        benchmark::Counter(14.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(NamedValueFormats)->Unit(benchmark::kNanosecond);

}  // namespace
