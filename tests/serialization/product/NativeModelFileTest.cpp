// The model file in the library's own layout: the fields each version
// writes, the order of the product definitions, the writes that refuse what
// their reader could not take back, progress and cancel, round trips of both
// forms, damaged streams, and the old-form file load.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/RkTypeIds.h"
#include "base/output/RkOutputFunctions.h"
#include "geometry/RkCoordinateSystem.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkProductRelationship.h"
#include "legacy/RkOldSolidModel.h"
#include "legacy/brep/RkOldPureBrep.h"
#include "geometry/RkBrepModel.h"
#include "topology/RkClientBrepData.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkReadPrcParameters.h"
#include "model/structure/RkModelFileServer.h"
#include "model/options/RkProductInformationCv5vek.h"
#include "model/logs/RkWriteLogManager.h"
#include "streaming/RkWriterData.h"
#include "plugins/readers/PrcReaderFunctions.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "serialization/SerializationTestSupport.h"
#include "serialization/product/LegacySubFileQueries.h"
#include "streaming/ProductStatusRecord.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkProductInformationRecords.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkServerSerialization.h"
#include "streaming/SubFileTable.h"
#include "serialization/product/RkNativeModelFile.h"
#include "serialization/graphics/RkGlobalsSection.h"
#include "support/PrcModelFileStreams.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"
#include "visual/RkFilter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using DefinitionPtr = RkgCountedPtr<RkProductDefinition>;
using OccurrencePtr = RkgCountedPtr<RkProductOccurence>;

// Version from which NativeWrite::Write switches to the current output buffer: 6299 still goes
// through RkgLegacyOutput, 6300 through RkgOutputBuffer. A test that reads such bytes back has to
// choose the matching reader mode itself, through the last argument of NativeRead.
constexpr std::uint32_t kCurrentForm = 6300;
// Status record handed to the product information by WriteHead, and the starting value for the
// record that ReadProductInformation fills in the tests that read a head by hand.
constexpr ProductStatusRecord kModelStatus{0, -2, 3};

// Makes a named definition with no sons, no items and default status flags; tests add links, items
// or flags afterwards.
DefinitionPtr Definition(const char16_t* name) {
    DefinitionPtr definition(new RkProductDefinition());
    definition->SetName(name);
    return definition;
}

// Makes `father` use `son` through a new relationship without further data. The son goes in as an
// RkStep, and RkProductDefinition::SonDefinition gets the definition back from the relationship. A
// test that calls this has to cut the link again, with Unlink for listed definitions or with
// ClearSons for the others.
void Use(const DefinitionPtr& father, const DefinitionPtr& son) {
    father->AddSon(RkgCountedPtr<RkProductRelationship>(
        new RkProductRelationship(RkgCountedPtr<RkStep>(son.GetPointer()), nullptr, nullptr)));
}

// Definitions hold their fathers and sons: the links go before the test ends.
void Unlink(RkModelFile& model) {
    // Cuts both directions for the definitions in the model's list, skipping null entries. A
    // definition that is linked but not listed is not visited itself, so tests that use an outside
    // son also clear its father by hand.
    RkModelFile::DefinitionList& list = model.ProductDefinitions();
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (list.data[i]) {
            list.data[i]->ClearSons();
            list.data[i]->ClearFathers();
        }
    }
}

// A host table that records the progress calls and carries a cancel flag.
struct Observer {
    // Starts from the default table and replaces only the callbacks a test looks at. The callbacks
    // are plain functions without captures, so they find their observer through Current(). When
    // two observers are alive, the one built last receives the calls, even calls made through the
    // table of the earlier one.
    Observer() {
        table = DefaultOutputFunctions();
        table.notify8 = [](std::uint32_t phase) { Current()->phases.push_back(phase); };
        table.notify9 = [](std::uint32_t steps) { Current()->ranges.push_back(steps); };
        table.notify10 = [](std::uint32_t position) { Current()->positions.push_back(position); };
        table.notify11 = [] { ++Current()->ends; };
        table.reportError = &RecordError;
        // The table keeps the address of the flag, so a test can set `cancel` after construction
        // and the library still sees it. For the same reason the observer must stay where it was
        // built while its table is in use.
        table.context = &cancel;
        Current() = this;
    }
    // Current() is null from here on, and the recording callbacks dereference it, so the default
    // functions are installed for whatever runs after the observer.
    ~Observer() {
        Current() = nullptr;
        const RkOutputFunctions defaults = DefaultOutputFunctions();
        SetOutputFunctions(&defaults);
    }
    // The library reports a message as one "%s" argument.
    static int RecordError(const RkWChar* /*context*/, const RkWChar* /*format*/, ...);
    // Returns a reference to the function's static pointer, which lets the constructor and the
    // destructor assign it as well as read it. It is null while no observer is registered.
    static Observer*& Current() {
        static Observer* current = nullptr;
        return current;
    }
    RkOutputFunctions table{};
    std::uint32_t cancel = 0;
    std::vector<std::uint32_t> phases;
    std::vector<std::uint32_t> ranges;
    std::vector<std::uint32_t> positions;
    int ends = 0;
    std::vector<std::u16string> errors;
};

// Takes one string from the variable arguments and never looks at the format, so it only suits
// calls that pass exactly one wide string. A null string is recorded as an empty one, which keeps
// the number of recorded errors equal to the number of calls.
int Observer::RecordError(const RkWChar* /*context*/, const RkWChar* format, ...) {
    va_list args;
    va_start(args, format);
    const RkWChar* text = va_arg(args, const RkWChar*);
    va_end(args);
    Current()->errors.emplace_back(text != nullptr ? text : u"");
    return 0;
}

// What one write leaves behind: the bytes that reached the sink, the status of the output buffer
// (0 when nothing went wrong, 1 for a refused write) and the progress total the stream held at the
// end.
struct Written {
    Bytes bytes;
    std::uint32_t status = 0;
    std::uint32_t total = 0;
};

// A model written by its Serialize through a serialization bound to it:
// below 6300 through the old-form output, from 6300 through the current one.
struct NativeWrite {
    // Only the version is fixed at construction. Tests fill `context`, `observer` and `logged`
    // before they call Write, for instance to register a body for the progress total or to set a
    // sub-file table.
    explicit NativeWrite(std::uint32_t version) : context(version) {}

    Written Write(RkModelFile& model, RkSerialization& stream) {
        Written out;
        RkgArray<std::uint8_t> bytes;
        RkgMemoryOutputSink sink(bytes);
        std::unique_ptr<RkgOutputBuffer> buffer;
        // RkgLegacyOutput receives the stream in its constructor, while the plain buffer has to be
        // set on the stream explicitly. The choice follows the context's version, so the stream
        // and the context cannot disagree about the form.
        if (context.GetVersion() < kCurrentForm) {
            buffer = std::make_unique<RkgLegacyOutput>(stream, &sink);
        } else {
            buffer = std::make_unique<RkgOutputBuffer>(&sink, 0, 1);
            stream.SetOutput(buffer.get());
        }
        stream.SetWriteContext(&context);
        if (observer != nullptr) {
            stream.SetPrintFunctions(&observer->table);
        }
        // The writer data is a member, not a local, because the stream keeps a pointer to it
        // during the write. The tests that watch a write through an observer turn logging on as
        // well.
        if (logged) {
            data.WriteLog = new RkWriteLogManager();
            stream.SetWriterData(&data);
        }
        // The order matters: Serialize produces the fields, EndSection closes the section and
        // Flush moves what the buffer still holds into the sink. The status is taken after the
        // flush so that it covers all three steps, and the bytes are complete only then.
        model.Serialize(stream);
        stream.EndSection();
        buffer->Flush();
        out.status = buffer->GetStatus();
        out.total = stream.Progress().total;
        // The buffer dies when this function returns and `data` dies with this object, but the
        // stream can belong to the caller and live longer, as the serving tests do. Detaching both
        // keeps the stream from holding dangling pointers.
        stream.SetOutput(nullptr);
        stream.SetWriterData(nullptr);
        out.bytes.assign(bytes.data, bytes.data + bytes.size);
        return out;
    }
    // Writes through a plain serialization bound to the model. The serving tests use the other
    // overload, because there the kind of serialization decides which layout comes out.
    Written Write(RkModelFile& model) {
        RkSerialization stream(&model);
        return Write(model, stream);
    }

    RkSerializationWriteContext context;
    Observer* observer = nullptr;
    bool logged = false;
    RkModelFileWriterDataPrc data;
};

// A reader over such bytes at `version`, bound to a new model.
struct NativeRead {
    // Members are initialised in the order they are declared, so `bytes` already owns the data
    // when the stream takes its address and size. `legacy` selects the old-form input; the tests
    // that read version 8227 pass false. The file structure, read context and owner are all in
    // place before anything is read.
    NativeRead(Bytes data, std::uint32_t version, bool legacy = true)
        : bytes(std::move(data)),
          context(version),
          stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), legacy ? 1 : 0),
          model(new RkModelFile()) {
        context.FileStructureRecord().SetFileStructure(new RkFileStructure());
        stream.SetReadContext(&context);
        stream.SetOwner(model.GetPointer());
    }
    // Cuts the definition links and drops the root occurrences before the counted model pointer
    // goes, since definitions linked to each other would otherwise keep themselves alive. Links
    // between occurrences are not cut here; the tree test does that with Cut.
    ~NativeRead() {
        Unlink(*model);
        model->ClearProductOccurences();
    }
    // Gives the result of Deserialize: 1 when the model was read, 0 when the read stopped.
    // Status() is a separate answer, and a cancelled read also returns 0, so tests on damaged data
    // check both.
    std::uint32_t Read() { return model->Deserialize(stream); }
    std::uint32_t Status() const { return stream.GetStatus(); }

    Bytes bytes;
    RkDeserializationContext context;
    RkDeserialization stream;
    RkgCountedPtr<RkModelFile> model;
};

// The fields before the form, read back as the reader reads them.
struct Head {
    // The initial values stand for "not in the stream". A version that does not write the root
    // count leaves `roots` at 0xFFFFFFFF, and one without the total leaves `total` at -1, so a
    // test can tell a missing field from a written zero.
    std::uint32_t roots = 0xFFFFFFFF;
    std::int32_t total = -1;
    std::uint32_t type = 0;
    RkString name;
    std::uint32_t modellerType = 0;
    std::uint32_t flag = 0xFFFFFFFF;
    bool read = false;
};

// Reads the head by hand, in the order WriteHead lays it down, and leaves the stream at the first
// count after it, so the caller can go on reading from there. At the first field that fails it
// returns with `read` still false. A product information that is not generic also ends it.
Head ReadHead(NativeRead& reader) {
    Head head;
    RkDeserialization& s = reader.stream;
    const std::uint32_t version = reader.context.GetVersion();
    ProductStatusRecord status = kModelStatus;
    RkgOwnedPtr<RkProductInformation> information;
    if (ReadProductInformation(s, information, status) == 0 || !information || !information->IsGeneric()) {
        return head;
    }
    // The two counts depend on the version: 3335 has neither, 3336 to 6130 have only the total,
    // and from 6131 the root count comes first and the total second. A wrong gate here would shift
    // every field that follows.
    if (version >= 6131 && s.ReadUnsignedInteger(head.roots) == 0) {
        return head;
    }
    if (version >= 3336 && s.ReadInteger(head.total) == 0) {
        return head;
    }
    RkStep base;
    RkgOwnedPtr<RkModellerInformation> modeller(new RkModellerInformation());
    // The chain stops at the first failing read, so its order is the order of the fields: globals
    // tables, model type id, base block, modeller, name, flag. Reordering the operands would read
    // the wrong bits.
    if (ReadGlobalsTables(s, false) == 0 || s.ReadTypeId(head.type) == 0 || base.Deserialize(s) == 0 ||
        modeller->Deserialize(s) == 0 || s.ReadString(head.name) == 0 || s.ReadBoolean(head.flag) == 0) {
        return head;
    }
    head.modellerType = modeller->ModellerType();
    head.read = true;
    return head;
}

// A model with a modeller and a name; `definitions` in its list.
RkgCountedPtr<RkModelFile> Model(std::initializer_list<DefinitionPtr> definitions = {}) {
    // The modeller type 7 and the names "modeller" and "assembly" are the values that the round
    // trip tests look for after reading. The definitions are appended in the given order, which
    // fixes their list indices.
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    model->AdoptModellerInformation(new RkModellerInformation(7, u"modeller"));
    model->SetNameOrDefault(RkString(u"assembly"));
    for (const DefinitionPtr& definition : definitions) {
        model->ProductDefinitions().Append(definition);
    }
    return model;
}

// A definition that records the order of the definition writes.
struct RecordingDefinition : RkProductDefinition {
    // Keeps a reference to the log, so the log has to be declared before the definitions and
    // outlive them. The name is logged before the base class writes the record, hence an empty log
    // proves that no definition write was even begun.
    explicit RecordingDefinition(std::vector<std::u16string>& log) : log(log) {}
    void Serialize(RkSerialization& stream) override {
        log.push_back(GetNameCopy().GetText());
        RkProductDefinition::Serialize(stream);
    }
    std::vector<std::u16string>& log;
};

// With PALVEX_WRITE_NATIVE_MODEL_SEEDS set to a folder, a stream that read
// back is also saved there as a seed of the native_model_file fuzz target:
// its first byte picks the version gate, bit 0x80 forbids the tree build.
void SaveSeed(const std::string& what, std::uint32_t version, bool noBuild, const Bytes& bytes) {
    // Does nothing unless the variable is set, so normal runs leave no files behind. The file is
    // called after `what` and the version, and a later save under the same pair replaces it.
    const char* folder = std::getenv("PALVEX_WRITE_NATIVE_MODEL_SEEDS");
    if (folder == nullptr) {
        return;
    }
    static constexpr std::uint32_t kGates[] = {3335, 3336, 5000, 6003, 6130, 6131, 6299, 8227};
    std::uint8_t first = 0;
    // The bound is tested before the table is indexed, so an unknown version ends with 8 and fails
    // the assertion below instead of reading past the table. Version 6131 is entry 5; with the
    // tree build forbidden the leading byte becomes 0x85.
    while (first < 8 && kGates[first] != version) {
        ++first;
    }
    ASSERT_LT(first, 8) << version;
    std::ofstream out(std::string(folder) + "/" + what + "-" + std::to_string(version), std::ios::binary);
    out.put(static_cast<char>(first | (noBuild ? 0x80 : 0)));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << what;
}

class NativeModelFileTest : public palvex::test::SessionTest {};

}  // namespace

// Checks which of the two optional counts each version writes, on both sides of the gates at 3336
// and 6131. The bytes are read twice: field by field to see the layout, and then through
// Deserialize to see that the real reader accepts it.
TEST_F(NativeModelFileTest, AnEmptyModelWritesItsFieldsByVersion) {
    struct Row {
        std::uint32_t version;
        bool rootCount;
        bool total;
    };
    const Row rows[] = {{3335, false, false}, {3336, false, true}, {6130, false, true}, {6131, true, true},
                        {6299, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        RkgCountedPtr<RkModelFile> model = Model();
        NativeWrite write(row.version);
        const Written written = write.Write(*model);
        ASSERT_EQ(written.status, 0u);
        ASSERT_FALSE(written.bytes.empty());
        EXPECT_NE(std::string(written.bytes.begin(), written.bytes.begin() + 3), "PRC");

        NativeRead reader(written.bytes, row.version);
        const Head head = ReadHead(reader);
        ASSERT_TRUE(head.read);
        // Where the version writes the field, the empty model gives 0; otherwise the sentinel from
        // Head has to be left untouched.
        EXPECT_EQ(head.roots, row.rootCount ? 0u : 0xFFFFFFFFu);
        EXPECT_EQ(head.total, row.total ? 0 : -1);
        EXPECT_EQ(head.type, kRkModelFileType);
        EXPECT_EQ(head.modellerType, 7u);
        EXPECT_EQ(head.name, RkString(u"assembly"));
        EXPECT_EQ(head.flag, 0u);
        // Started at 99 so that a read which reports success without storing a value would still
        // fail the comparison with 0.
        std::uint32_t definitions = 99;
        std::uint32_t filters = 99;
        std::uint32_t entities = 99;
        // With no roots, the model has the definition form even from 6131 on, so after the head
        // come the number of definitions, of filters and of written entities, in that order.
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(definitions), 1u);
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(filters), 1u);
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(entities), 1u);
        EXPECT_EQ(definitions, 0u);
        EXPECT_EQ(filters, 0u);
        EXPECT_EQ(entities, 0u);
        EXPECT_EQ(reader.Status(), 0u);

        // ReadHead has consumed the first reader's stream, so the full read needs a fresh one over
        // the same bytes.
        NativeRead back(written.bytes, row.version);
        back.stream.NoStructureBuild = 1;
        EXPECT_EQ(back.Read(), 1u);
        SaveSeed("empty", row.version, true, written.bytes);
        EXPECT_EQ(RkString(back.model->ModelName()), RkString(u"assembly"));
        ASSERT_NE(back.model->GetModellerInformation(), nullptr);
        EXPECT_EQ(back.model->GetModellerInformation()->GetName(), RkString(u"modeller"));
    }
}

// The counterpart of the old-form tests: with a plain serialization the same Serialize call leaves
// the native layout at version 6300 and produces a stream beginning with "PRC". The stream is set
// up by hand because it has to use the context that belongs to the tree model, after
// PrepareSerialize has run on it.
TEST_F(NativeModelFileTest, FromVersion6300APlainSerializerWritesPrc) {
    for (const std::uint32_t version : {6300u, 8227u}) {
        SCOPED_TRACE(version);
        palvex::test::EmptyTreeModel tree(1, version);
        tree.model->AdoptModellerInformation(new RkModellerInformation(7, u"modeller"));
        tree.model->PrepareSerialize(tree.context);
        palvex::test::ModelFileOutput output;
        RkSerialization stream(tree.model.GetPointer());
        stream.SetOutput(&output.out);
        stream.SetWriteContext(&tree.context);
        tree.model->Serialize(stream);
        stream.SetOutput(nullptr);
        output.out.Flush();
        const Bytes bytes = output.Bytes();
        // Guards the construction of the three-character prefix below, which would otherwise run
        // past a short result.
        ASSERT_GT(bytes.size(), 3u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "PRC");
    }
}

// P uses S but stands before it in the list. From 3336 each record is preceded by its list index,
// so the writer can put S (index 1) first and the reader can still restore the list as P, S.
// Version 3335 has no such index and therefore keeps the list order.
TEST_F(NativeModelFileTest, DefinitionsAreWrittenAfterTheDefinitionsTheyUse) {
    std::vector<std::u16string> log;
    const DefinitionPtr p(new RecordingDefinition(log));
    const DefinitionPtr s(new RecordingDefinition(log));
    p->SetName(u"P");
    s->SetName(u"S");
    Use(p, s);
    RkgCountedPtr<RkModelFile> model = Model({p, s});
    for (const std::uint32_t version : {3335u, 3336u, 6131u}) {
        SCOPED_TRACE(version);
        // The definitions and their log are shared by the three versions, so the names of the
        // previous write have to go first.
        log.clear();
        NativeWrite write(version);
        const Written written = write.Write(*model);
        ASSERT_EQ(written.status, 0u);
        // Below 3336 the list goes in its own order, without indices.
        EXPECT_EQ(log, version < 3336 ? (std::vector<std::u16string>{u"P", u"S"})
                                       : (std::vector<std::u16string>{u"S", u"P"}));

        NativeRead reader(written.bytes, version);
        if (version >= 3336) {
            ASSERT_TRUE(ReadHead(reader).read);
            std::uint32_t n = 0;
            std::uint32_t first = 9;
            ASSERT_EQ(reader.stream.ReadUnsignedInteger(n), 1u);
            EXPECT_EQ(n, 2u);
            // The first record after the count carries index 1, which is S: the order of writing
            // differs from the order of the list.
            ASSERT_EQ(reader.stream.ReadUnsignedInteger(first), 1u);
            EXPECT_EQ(first, 1u);
        }
        NativeRead back(written.bytes, version);
        back.stream.NoStructureBuild = 1;
        ASSERT_EQ(back.Read(), 1u);
        const RkModelFile::DefinitionList& list = back.model->ProductDefinitions();
        ASSERT_EQ(list.size, 2u);
        EXPECT_EQ(RkString(list.data[0]->GetName()), RkString(u"P"));
        EXPECT_EQ(RkString(list.data[1]->GetName()), RkString(u"S"));
        ASSERT_EQ(list.data[0]->Sons().size, 1u);
        // Compares pointers, so the son in the relationship has to be the very definition in the
        // list and not a second object with the same name.
        EXPECT_EQ(RkProductDefinition::SonDefinition(*list.data[0]->Sons().data[0]), list.data[1].GetPointer());
    }
    Unlink(*model);
}

// Collects models that have no valid order or no place in the given version, and expects the same
// outcome for each: status 1, one error message and no definition record. Each row gets its own
// observer so that recorded calls do not add up.
TEST_F(NativeModelFileTest, WritesItsReaderCouldNotTakeBackStopWithStatusOne) {
    std::vector<std::u16string> log;
    const DefinitionPtr c(new RecordingDefinition(log));
    const DefinitionPtr d(new RecordingDefinition(log));
    Use(c, d);
    Use(d, c);
    const DefinitionPtr e(new RecordingDefinition(log));
    const DefinitionPtr outside = Definition(u"outside");
    Use(e, outside);
    const OccurrencePtr root(new RkProductOccurence());
    const OccurrencePtr son(new RkProductOccurence());
    // The occurrence cycle takes two kinds of link: `root` has `son` as its son, and `son` has
    // `root` as its prototype. Neither could be written after the one it depends on.
    root->AddProductOccurence(son);
    son->SetPrototype(root);
    const OccurrencePtr lone(new RkProductOccurence());

    struct Row {
        const char* what;
        std::uint32_t version;
        RkgCountedPtr<RkModelFile> model;
        // Nothing at all is written, not even the progress phase.
        bool beforeAnything;
    };
    Row rows[] = {
        {"definitions using each other", 5000, Model({c, d}), false},
        {"a son outside the list", 5000, Model({e}), false},
        {"roots without definitions below 6131", 6130, Model(), true},
        {"an occurrence cycle", 6131, Model(), false},
    };
    // The roots are added by position in `rows`, so the third row must remain the one below 6131
    // and the fourth the occurrence cycle if rows are inserted or moved.
    rows[2].model->AddProductOccurence(lone.GetPointer(), true);
    rows[3].model->AddProductOccurence(root.GetPointer(), true);
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        log.clear();
        Observer observer;
        NativeWrite write(row.version);
        write.observer = &observer;
        write.logged = true;
        const Written written = write.Write(*row.model);
        EXPECT_EQ(written.status, 1u);
        // The message is expected for the row that writes nothing too: the refusal is reported
        // even when the progress has not started.
        EXPECT_EQ(observer.errors, std::vector<std::u16string>{u"Data are corrupted\n"});
        // The write stops before the count that would announce the records.
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(observer.phases.empty(), row.beforeAnything);
        // Once the progress phase has been announced it is closed exactly once, also when the
        // write is refused. A write refused before the phase must not close one it never opened.
        EXPECT_EQ(observer.ends, row.beforeAnything ? 0 : 1);
        row.model->ClearProductOccurences();
    }
    // The lists cannot be relied on for this, because `e` uses a definition outside its model, so
    // the links are cut on the definitions and occurrences directly. Prototype, son and father
    // links all go, or the cycle would hold its own members.
    c->ClearSons();
    d->ClearSons();
    e->ClearSons();
    son->SetPrototype(OccurrencePtr());
    root->ClearProductOccurences();
    son->ClearFather();
}

// Compares a complete write with one whose cancel flag is set from the start. The total and the
// step range are separate things: three registered faces give a total of 3 in the stream, while
// the host is told of 20 steps.
TEST_F(NativeModelFileTest, ProgressRunsOverTwentyStepsAndACancelAfterTheGlobalsEndsTheWriteSilently) {
    RkgCountedPtr<RkModelFile> model = Model({Definition(u"A")});
    Observer observer;
    NativeWrite write(5000);
    write.observer = &observer;
    write.logged = true;
    // The total is the number of topology items the context registered.
    palvex::test::ContextPtr topo(new RkTopoContext());
    palvex::test::BrepPtr body = palvex::test::Brep(
        topo, {palvex::test::Face(nullptr), palvex::test::Face(nullptr), palvex::test::Face(nullptr)});
    // Without this registration the total stays 0. The body is not part of the model; it only
    // feeds the count.
    write.context.ContextHelper().RegisterBody(write.context, body.GetPointer(), 1.0, 1.0);
    const Written whole = write.Write(*model);
    EXPECT_EQ(whole.status, 0u);
    EXPECT_EQ(observer.phases, std::vector<std::uint32_t>{2});
    EXPECT_EQ(observer.ranges, std::vector<std::uint32_t>{20});
    EXPECT_EQ(observer.ends, 1);
    EXPECT_EQ(whole.total, 3u);
    NativeRead head(whole.bytes, 5000);
    EXPECT_EQ(ReadHead(head).total, 3);

    // Takes over as the current observer, which is why the expectations on the first one have been
    // checked before this point.
    Observer cancelled;
    cancelled.cancel = 1;
    NativeWrite stopped(5000);
    stopped.observer = &cancelled;
    stopped.logged = true;
    const Written cut = stopped.Write(*model);
    // A cancelled write is not an error: the status remains 0 and no message appears, but the
    // progress is still closed once.
    EXPECT_EQ(cut.status, 0u);
    EXPECT_TRUE(cancelled.errors.empty());
    EXPECT_EQ(cancelled.ends, 1);
    // The globals tables are the last thing written: no model type id follows.
    NativeRead reader(cut.bytes, 5000);
    ProductStatusRecord status = kModelStatus;
    RkgOwnedPtr<RkProductInformation> information;
    std::int32_t total = 0;
    std::uint32_t type = 0;
    ASSERT_EQ(ReadProductInformation(reader.stream, information, status), 1u);
    ASSERT_EQ(reader.stream.ReadInteger(total), 1u);
    ASSERT_EQ(ReadGlobalsTables(reader.stream, false), 1u);
    // Bits left over at the end of the shortened stream may still decode as some number, so either
    // a failed read or another type id is accepted.
    EXPECT_TRUE(reader.stream.ReadTypeId(type) == 0 || type != kRkModelFileType);
    EXPECT_LT(cut.bytes.size(), whole.bytes.size());
}

namespace {

// Three definitions (A uses B and C), named, B and C holding an item each,
// two filters naming those items, an identifier on the model's base block.
RkgCountedPtr<RkModelFile> FilledModel() {
    // A has index 0 and uses B (1) and C (2), so any version with indexed records has to write A
    // last. The caller must Unlink the model when done. The filters are named after the definition
    // whose item they point at, which lets a test match the two after reading.
    const DefinitionPtr a = Definition(u"A");
    const DefinitionPtr b = Definition(u"B");
    const DefinitionPtr c = Definition(u"C");
    Use(a, b);
    Use(a, c);
    RkgCountedPtr<RkModelFile> model = Model({a, b, c});
    // A value other than the default for the base block, which the round trip test looks for in
    // the model it reads.
    model->Identifiers().CadPersistentIdentifier = 41;
    for (const DefinitionPtr& holder : {b, c}) {
        const RkgCountedPtr<RkRepresentationItem> item(new RkCoordinateSystem());
        holder->AddRepresentationItem(item);
        if (holder == c) {
            // Placed in a system of its own, which travels in the globals
            // tables and is named there by its index.
            // An item does not own its system.
            static const RkgCountedPtr<RkCoordinateSystem> placing(new RkCoordinateSystem());
            item->SetCoordinateSystem(placing.GetPointer());
        }
        RkgCountedPtr<RkFilter> filter(new RkFilter());
        filter->SetName(holder->GetName());
        const RkgCountedPtr<RkPRCAllBase> entity(item.GetPointer());
        filter->AddEntity(&entity);
        model->AddFilter(filter);
    }
    return model;
}

// Gives null unless the filter names exactly one entity, so a lost or an extra reference shows up
// as a failed comparison rather than as an access outside the list.
RkPRCAllBase* FilterTarget(RkModelFile& model, std::uint32_t filter) {
    const RkEntityFilterItem& item = model.Filters().data[filter]->entityItem;
    return item.entities.size == 1 ? item.entities.data[0]->GetReferencedEntity() : nullptr;
}

}  // namespace

// All four versions use the definition form because the model has no roots, including those from
// 6131 on. After the comparison of the contents, the model that was read is written again and has
// to give identical bytes, which also catches a field that the explicit checks do not mention.
TEST_F(NativeModelFileTest, FlatFormsRoundTripAndWriteTheSameBytesAgain) {
    for (const std::uint32_t version : {3336u, 6130u, 6131u, 6299u}) {
        SCOPED_TRACE(version);
        RkgCountedPtr<RkModelFile> model = FilledModel();
        NativeWrite write(version);
        // An entry of the globals tables, written before everything else.
        RkgCountedPtr<RkCoordinateSystem> system(new RkCoordinateSystem());
        // Gives the globals tables an entry of their own. The second write needs the same call,
        // since it starts from a new context and would otherwise produce a shorter table and
        // different bytes.
        write.context.AddCoordinateSystem(system.GetPointer());
        const Written written = write.Write(*model);
        ASSERT_EQ(written.status, 0u);

        NativeRead reader(written.bytes, version);
        reader.stream.NoStructureBuild = 1;
        ASSERT_EQ(reader.Read(), 1u);
        ASSERT_EQ(reader.Status(), 0u);
        RkModelFile& back = *reader.model;
        EXPECT_EQ(RkString(back.ModelName()), RkString(u"assembly"));
        EXPECT_EQ(back.Identifiers().CadPersistentIdentifier, 41u);
        EXPECT_EQ(back.GetModellerInformation()->ModellerType(), 7u);
        const RkModelFile::DefinitionList& list = back.ProductDefinitions();
        ASSERT_EQ(list.size, 3u);
        EXPECT_EQ(RkString(list.data[0]->GetName()), RkString(u"A"));
        ASSERT_EQ(list.data[0]->Sons().size, 2u);
        EXPECT_EQ(RkProductDefinition::SonDefinition(*list.data[0]->Sons().data[0]), list.data[1].GetPointer());
        EXPECT_EQ(RkProductDefinition::SonDefinition(*list.data[0]->Sons().data[1]), list.data[2].GetPointer());
        ASSERT_EQ(list.data[1]->RepresentationItems().size, 1u);
        ASSERT_EQ(list.data[2]->RepresentationItems().size, 1u);
        // Only C's item was given a system. Checking that B's item has none shows that the reader
        // uses the stored index and does not attach the table's systems to every item.
        EXPECT_EQ(list.data[1]->RepresentationItems().data[0]->GetCoordinateSystem(), nullptr);
        EXPECT_NE(list.data[2]->RepresentationItems().data[0]->GetCoordinateSystem(), nullptr);
        // Every filter names the item it named: the model's own fields, the
        // globals tables and the definitions (not recorded from 6131) took
        // no index before them.
        ASSERT_EQ(back.Filters().size, 2u);
        EXPECT_EQ(RkString(back.Filters().data[0]->GetName()), RkString(u"B"));
        EXPECT_EQ(FilterTarget(back, 0), list.data[1]->RepresentationItems().data[0].GetPointer());
        EXPECT_EQ(FilterTarget(back, 1), list.data[2]->RepresentationItems().data[0].GetPointer());

        SaveSeed("flat", version, true, written.bytes);
        NativeWrite again(version);
        again.context.AddCoordinateSystem(system.GetPointer());
        EXPECT_EQ(again.Write(back).bytes, written.bytes);
        Unlink(*model);
    }
}

// The new filter names B and then C's item. In 6130 both come back. In 6131 only the item does, so
// the expected list shrinks from two entries to one while the item remains the last.
TEST_F(NativeModelFileTest, AFilterNamingADefinitionReadsBackItOrNothingNeverAnotherEntity) {
    // Below 6131 the reader records definitions, so a filter can name one;
    // from 6131 it records none, and the reference is left out rather than
    // standing for whatever the reader recorded next.
    struct Row {
        std::uint32_t version;
        bool definitionNamed;
    };
    for (const Row row : {Row{3336, true}, Row{6130, true}, Row{6131, false}, Row{6299, false}}) {
        SCOPED_TRACE(row.version);
        RkgCountedPtr<RkModelFile> model = FilledModel();
        RkgCountedPtr<RkFilter> filter(new RkFilter());
        filter->SetName(u"mixed");
        const RkgCountedPtr<RkPRCAllBase> definition(model->ProductDefinitions().data[1].GetPointer());
        const RkgCountedPtr<RkPRCAllBase> item(
            model->ProductDefinitions().data[2]->RepresentationItems().data[0].GetPointer());
        // The definition is added before the item on purpose: if its reference were kept in a
        // version that does not record definitions, it would take some other entity's place and
        // the list of targets would differ.
        filter->AddEntity(&definition);
        filter->AddEntity(&item);
        model->AddFilter(filter);
        NativeWrite write(row.version);
        const Written written = write.Write(*model);
        ASSERT_EQ(written.status, 0u);

        NativeRead reader(written.bytes, row.version);
        reader.stream.NoStructureBuild = 1;
        ASSERT_EQ(reader.Read(), 1u);
        ASSERT_EQ(reader.Status(), 0u);
        RkModelFile& back = *reader.model;
        const RkModelFile::DefinitionList& list = back.ProductDefinitions();
        ASSERT_EQ(list.size, 3u);
        ASSERT_EQ(back.Filters().size, 3u);
        const RkEntityFilterItem& named = back.Filters().data[2]->entityItem;
        std::vector<const RkPRCAllBase*> targets;
        for (std::uint32_t i = 0; i < named.entities.size; ++i) {
            targets.push_back(named.entities.data[i]->GetReferencedEntity());
        }
        const RkPRCAllBase* const readItem = list.data[2]->RepresentationItems().data[0].GetPointer();
        const std::vector<const RkPRCAllBase*> expected =
            row.definitionNamed ? std::vector<const RkPRCAllBase*>{list.data[1].GetPointer(), readItem}
                                : std::vector<const RkPRCAllBase*>{readItem};
        EXPECT_EQ(targets, expected);
        // The other filters still name their own items.
        EXPECT_EQ(FilterTarget(back, 0), list.data[1]->RepresentationItems().data[0].GetPointer());
        EXPECT_EQ(FilterTarget(back, 1), readItem);
        Unlink(*model);
    }
}

// One stream is read twice, with NoStructureBuild as the only difference. The definitions alone
// come back when the build is forbidden; otherwise A, which nothing uses, turns into the single
// root with B and C below it.
TEST_F(NativeModelFileTest, BelowVersion6131TheReadBuildsTheTreeUnlessAskedNotTo) {
    RkgCountedPtr<RkModelFile> model = FilledModel();
    NativeWrite write(6130);
    const Written written = write.Write(*model);
    ASSERT_EQ(written.status, 0u);
    SaveSeed("built", 6130, false, written.bytes);
    for (const std::uint8_t forbid : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(forbid);
        NativeRead reader(written.bytes, 6130);
        reader.stream.NoStructureBuild = forbid;
        ASSERT_EQ(reader.Read(), 1u);
        if (forbid != 0) {
            EXPECT_EQ(reader.model->ProductOccurences().size, 0u);
            EXPECT_EQ(reader.model->ProductDefinitions().size, 3u);
        } else {
            // The root definition A becomes the root occurrence with two sons.
            ASSERT_EQ(reader.model->ProductOccurences().size, 1u);
            EXPECT_EQ(reader.model->ProductOccurences().data[0]->Sons().size, 2u);
        }
    }
    Unlink(*model);
}

namespace {

// Makes an occurrence with an optional part. The raw pointer is wrapped in a new counted pointer,
// so several occurrences can be given the same part, as T1 and T2 are in the tree test.
OccurrencePtr Occurrence(const char16_t* name, RkPartDefinition* part = nullptr) {
    OccurrencePtr occurrence(new RkProductOccurence(nullptr, RkgCountedPtr<RkPartDefinition>(part), nullptr, nullptr));
    occurrence->SetName(name);
    return occurrence;
}

// Finds a direct son by name and gives null if there is none. With equal names the first one wins.
// Using it keeps a test independent of the order in which sons come back.
const RkProductOccurence* SonNamed(const RkProductOccurence& father, const char16_t* name) {
    for (std::uint32_t i = 0; i < father.Sons().size; ++i) {
        if (RkString(father.Sons().data[i]->GetName()) == RkString(name)) {
            return father.Sons().data[i].GetPointer();
        }
    }
    return nullptr;
}

// Removes the sons, the father and the prototype of each given occurrence, the three links that
// can close a cycle. Parts are left alone, since they do not point back here.
void Cut(std::initializer_list<OccurrencePtr> occurrences) {
    for (const OccurrencePtr& occurrence : occurrences) {
        occurrence->ClearProductOccurences();
        occurrence->ClearFather();
        occurrence->SetPrototype(OccurrencePtr());
    }
}

}  // namespace

// From 6131 a model with roots is written as occurrence records instead of definitions. The test
// covers the ways two occurrences can be tied together: as father and son, by a prototype that is
// also a root, and by sharing one part.
TEST_F(NativeModelFileTest, TheTreeFormBringsBackPrototypesSonsSharedPartsAndRoots) {
    // R has two sons of prototype P, itself a root; the sons share P's part
    // and a second part appears twice under R.
    RkgCountedPtr<RkPartDefinition> own(new RkPartDefinition());
    RkgCountedPtr<RkPartDefinition> twice(new RkPartDefinition());
    own->SetName(u"own");
    twice->SetName(u"twice");
    const OccurrencePtr p = Occurrence(u"P", own.GetPointer());
    const OccurrencePtr r = Occurrence(u"R");
    const OccurrencePtr s1 = Occurrence(u"S1");
    const OccurrencePtr s2 = Occurrence(u"S2");
    const OccurrencePtr t1 = Occurrence(u"T1", twice.GetPointer());
    const OccurrencePtr t2 = Occurrence(u"T2", twice.GetPointer());
    s1->SetPrototype(p);
    s2->SetPrototype(p);
    for (const OccurrencePtr& son : {s1, s2, t1, t2}) {
        r->AddProductOccurence(son);
    }
    RkgCountedPtr<RkModelFile> model = Model();
    model->AddProductOccurence(r.GetPointer(), true);
    model->AddProductOccurence(p.GetPointer(), true);

    NativeWrite write(6131);
    const Written written = write.Write(*model);
    ASSERT_EQ(written.status, 0u);
    NativeRead reader(written.bytes, 6131);
    ASSERT_EQ(reader.Read(), 1u);
    SaveSeed("tree", 6131, false, written.bytes);
    const RkProductOccurenceList& roots = reader.model->ProductOccurences();
    ASSERT_EQ(roots.size, 2u);
    const RkProductOccurence* backR = nullptr;
    const RkProductOccurence* backP = nullptr;
    // A root with any name other than R lands in `backP`, hence the separate check of its name
    // below. If both were called R, `backP` would stay null and the assertion would stop the test.
    for (std::uint32_t i = 0; i < roots.size; ++i) {
        (RkString(roots.data[i]->GetName()) == RkString(u"R") ? backR : backP) = roots.data[i].GetPointer();
    }
    ASSERT_NE(backR, nullptr);
    ASSERT_NE(backP, nullptr);
    EXPECT_EQ(RkString(backP->GetName()), RkString(u"P"));
    ASSERT_EQ(backR->Sons().size, 4u);
    const RkProductOccurence* backS1 = SonNamed(*backR, u"S1");
    const RkProductOccurence* backS2 = SonNamed(*backR, u"S2");
    const RkProductOccurence* backT1 = SonNamed(*backR, u"T1");
    const RkProductOccurence* backT2 = SonNamed(*backR, u"T2");
    ASSERT_TRUE(backS1 && backS2 && backT1 && backT2);
    // Pointer equality matters here: the prototype has to be the same object as the root P, not a
    // copy that was read once for each son.
    EXPECT_EQ(backS1->GetPrototype(), backP);
    EXPECT_EQ(backS2->GetPrototype(), backP);
    ASSERT_NE(backP->GetPartDefinition(), nullptr);
    EXPECT_EQ(RkString(backP->GetPartDefinition()->GetName()), RkString(u"own"));
    ASSERT_NE(backT1->GetPartDefinition(), nullptr);
    EXPECT_EQ(backT1->GetPartDefinition(), backT2->GetPartDefinition());
    EXPECT_EQ(RkString(backT1->GetPartDefinition()->GetName()), RkString(u"twice"));
    // Both roots were added with the flag set, and both flags have to survive the read; the byte
    // comparison after this depends on them as well.
    EXPECT_EQ(reader.model->FlaggedRootPositions().size, 2u);

    NativeWrite again(6131);
    EXPECT_EQ(again.Write(*reader.model).bytes, written.bytes);
    // The read context keeps every occurrence in its record table. Cutting them through the table
    // reaches all of them, including those that a walk from the roots would have to follow through
    // prototype links.
    RkNativeProductTreeTables& tree = reader.context.NativeProductTree;
    for (std::uint32_t i = 0; i < tree.Records.size; ++i) {
        Cut({tree.Records.data[i]->Occurrence});
    }
    Cut({p, r, s1, s2, t1, t2});
    model->ClearProductOccurences();
    reader.model->ClearProductOccurences();
}

namespace {

// What `body` writes through a serialization bound to `bound`, in the form
// of `version` (the old-form output below 6300).
Bytes HandWritten(std::uint32_t version, RkgCountedObjectWithType* bound,
                  const std::function<void(RkSerialization&)>& body) {
    // Lets a test lay down fields that the real writer would refuse or never produce. It uses the
    // old-form output whatever the version is, so it only suits versions below 6300. The tests
    // that write definitions or occurrences pass a model to bind to; the others pass null.
    RkSerializationWriteContext context(version);
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink(bytes);
    RkSerialization stream(bound);
    RkgLegacyOutput legacy(stream, &sink);
    stream.SetWriteContext(&context);
    body(stream);
    stream.EndSection();
    EXPECT_TRUE(legacy.Flush());
    return Bytes(bytes.data, bytes.data + bytes.size);
}

// The fields before the form as the writer lays them, with the product
// information and the model type id given.
void WriteHead(RkSerialization& s, const RkProductInformation& information, std::uint32_t roots,
               std::uint32_t type = kRkModelFileType) {
    // The mirror of ReadHead. `roots` is ignored below 6131, where the field does not exist. From
    // 6131 a nonzero value announces occurrence records after the head, so the caller has to write
    // those instead of definitions.
    const std::uint32_t version = s.GetVersion();
    information.Serialize(s, kModelStatus);
    if (version >= 6131) {
        s.WriteUnsignedInteger(roots);
    }
    if (version >= 3336) {
        s.WriteInteger(0);
    }
    WriteGlobalsTables(s, false);
    s.WriteTypeId(type);
    RkStep().SerializeStepData(s);
    RkModellerInformation(1, u"m").Serialize(s);
    s.WriteWideString(u"hand");
    s.WriteBoolean(0);
}

// No filters, an empty written-entity table.
void WriteTail(RkSerialization& s) {
    // The first zero is the number of filters, the second the number of written entities. Both
    // counts have to be there, because a stream that ends before them is a failed read.
    s.WriteUnsignedInteger(0);
    s.WriteUnsignedInteger(0);
}

}  // namespace

// Each row breaks one rule of the layout and leaves the rest of the stream well formed, so a
// failure can be traced to that rule. The expected result is the same for all: Read gives 0 and
// the status is 1.
TEST_F(NativeModelFileTest, DamagedStreamsFailWithStatusOne) {
    const RkProductInformationGeneric generic;
    const RkProductInformationCv5vek foreign;
    const DefinitionPtr c = Definition(u"C");
    const DefinitionPtr d = Definition(u"D");
    Use(c, d);
    Use(d, c);
    RkgCountedPtr<RkModelFile> cyclic = Model({c, d});
    // A tree record naming the record at `at` as its prototype, and one
    // naming it as a son.
    const auto record = [](RkSerialization& s, std::int32_t prototype, std::int32_t son) {
        // An index of -1 means none: for the prototype it is stored as it is, for the son nothing
        // is appended. The second flag marks the record as a root, which goes with the root count
        // of 1 in the head.
        RkNativeOccurrenceRecord r;
        r.Occurrence = OccurrencePtr(new RkProductOccurence());
        r.PrototypeIndex = prototype;
        r.SecondFlag = 1;
        if (son != -1) {
            r.SonIndices.Append(son);
        }
        WriteNativeOccurrenceRecord(r, s);
    };
    struct Row {
        const char* what;
        std::uint32_t version;
        Bytes bytes;
    };
    const Row rows[] = {
        {"model type id 1000046", 5000, HandWritten(5000, nullptr, [&](RkSerialization& s) {
             WriteHead(s, generic, 0, 1000046);
             s.WriteUnsignedInteger(0);
             WriteTail(s);
         })},
        {"a product information of a reader", 5000, HandWritten(5000, nullptr, [&](RkSerialization& s) {
             WriteHead(s, foreign, 0);
             s.WriteUnsignedInteger(0);
             WriteTail(s);
         })},
        {"an index past the list", 5000, HandWritten(5000, nullptr, [&](RkSerialization& s) {
             WriteHead(s, generic, 0);
             s.WriteUnsignedInteger(1);
             // The list has a single entry, so only index 0 exists. The index 1 has to be refused
             // before it is used to pick the entry.
             s.WriteUnsignedInteger(1);
             s.WriteTypeId(0);
             WriteTail(s);
         })},
        {"a record naming itself", 6131, HandWritten(6131, cyclic.GetPointer(), [&](RkSerialization& s) {
             WriteHead(s, generic, 1);
             s.WriteUnsignedInteger(1);
             // The first record has index 0 and names prototype 0, that is, itself.
             record(s, 0, -1);
             WriteTail(s);
         })},
        {"a record naming a later one", 6131, HandWritten(6131, cyclic.GetPointer(), [&](RkSerialization& s) {
             WriteHead(s, generic, 1);
             s.WriteUnsignedInteger(2);
             // Record 0 names record 1 as its son before record 1 has been read. Records may only
             // refer to earlier ones, which is why a father always follows its sons in the stream.
             record(s, -1, 1);
             record(s, -1, -1);
             WriteTail(s);
         })},
        {"definitions using each other below 6131", 3336, HandWritten(3336, cyclic.GetPointer(), [&](RkSerialization& s) {
             WriteHead(s, generic, 0);
             s.WriteUnsignedInteger(2);
             // Each definition is a valid record under its own index. Only the links between them
             // form a cycle, so this row fails in the tree build and not in the reading of the
             // records.
             for (std::uint32_t i = 0; i < 2; ++i) {
                 s.WriteUnsignedInteger(i);
                 cyclic->ProductDefinitions().data[i]->Serialize(s);
             }
             s.WriteUnsignedInteger(0);
             s.WriteUnsignedInteger(0);
         })},
        {"a count of 2^30 definitions", 5000, HandWritten(5000, nullptr, [&](RkSerialization& s) {
             WriteHead(s, generic, 0);
             // The stream ends right after the count, so nothing backs up the announced number.
             // The read has to end with a status and not try to fill a list of 1,073,741,824
             // entries.
             s.WriteUnsignedInteger(1u << 30);
         })},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NativeRead reader(row.bytes, row.version);
        EXPECT_EQ(reader.Read(), 0u);
        EXPECT_EQ(reader.Status(), 1u);
    }
    // Without the tree build, two definitions using each other read.
    NativeRead unbuilt(rows[5].bytes, 3336);
    unbuilt.stream.NoStructureBuild = 1;
    EXPECT_EQ(unbuilt.Read(), 1u);
    Unlink(*cyclic);
}

// Every prefix has to be recognised as incomplete, wherever it ends. The tree build is switched
// off so that the failure comes from reading the fields and not from building occurrences out of
// partial data.
TEST_F(NativeModelFileTest, EveryCutOfAStreamFails) {
    for (const std::uint32_t version : {5000u, 6131u}) {
        SCOPED_TRACE(version);
        RkgCountedPtr<RkModelFile> model = FilledModel();
        NativeWrite write(version);
        const Written written = write.Write(*model);
        ASSERT_EQ(written.status, 0u);
        // Starts with an empty stream and goes up to two bytes short of the whole: for 100 bytes
        // the cuts run from 0 to 98.
        for (std::size_t cut = 0; cut + 1 < written.bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            NativeRead reader(Bytes(written.bytes.begin(), written.bytes.begin() + static_cast<long>(cut)), version);
            reader.stream.NoStructureBuild = 1;
            EXPECT_EQ(reader.Read(), 0u);
            EXPECT_NE(reader.Status(), 0u);
        }
        Unlink(*model);
    }
}

// Shows that the count alone creates the definitions and that records only fill them in. An entry
// without a record is therefore present but unnamed, and not null.
TEST_F(NativeModelFileTest, ListEntriesAreMadeBeforeTheyAreRead) {
    const RkProductInformationGeneric generic;
    // Below 3336 a record of type id 0 leaves the entry made for it.
    const Bytes empty = HandWritten(3335, nullptr, [&](RkSerialization& s) {
        WriteHead(s, generic, 0);
        s.WriteUnsignedInteger(1);
        s.WriteTypeId(0);
        WriteTail(s);
    });
    NativeRead kept(empty, 3335);
    kept.stream.NoStructureBuild = 1;
    ASSERT_EQ(kept.Read(), 1u);
    ASSERT_EQ(kept.model->ProductDefinitions().size, 1u);
    EXPECT_NE(kept.model->ProductDefinitions().data[0].GetPointer(), nullptr);

    // The same index twice reads twice into one definition; the other entry
    // stays as it was made.
    const DefinitionPtr x = Definition(u"X");
    const DefinitionPtr y = Definition(u"Y");
    RkgCountedPtr<RkModelFile> source = Model({x, y});
    const Bytes twice = HandWritten(5000, source.GetPointer(), [&](RkSerialization& s) {
        WriteHead(s, generic, 0);
        // Two entries are announced, but both records carry index 0. X is read into entry 0 and
        // then Y into the same object, so it ends up as "Y", while entry 1 never gets a name.
        s.WriteUnsignedInteger(2);
        s.WriteUnsignedInteger(0);
        x->Serialize(s);
        s.WriteUnsignedInteger(0);
        y->Serialize(s);
        WriteTail(s);
    });
    NativeRead reader(twice, 5000);
    reader.stream.NoStructureBuild = 1;
    ASSERT_EQ(reader.Read(), 1u);
    const RkModelFile::DefinitionList& list = reader.model->ProductDefinitions();
    ASSERT_EQ(list.size, 2u);
    EXPECT_EQ(RkString(list.data[0]->GetName()), RkString(u"Y"));
    EXPECT_EQ(list.data[1]->GetName(), nullptr);
}

// The read announces phase 3 where the write announces phase 2, with the same range of 20 steps.
// The observer reaches the reader through SetOutputCallbacks, not through the print functions used
// for writing.
TEST_F(NativeModelFileTest, TheReadReportsPhaseThreeOverTwentySteps) {
    RkgCountedPtr<RkModelFile> model = FilledModel();
    NativeWrite write(5000);
    const Written written = write.Write(*model);
    Observer observer;
    NativeRead reader(written.bytes, 5000);
    reader.stream.NoStructureBuild = 1;
    reader.stream.SetOutputCallbacks(&observer.table);
    ASSERT_EQ(reader.Read(), 1u);
    EXPECT_EQ(observer.phases, std::vector<std::uint32_t>{3});
    EXPECT_EQ(observer.ranges, std::vector<std::uint32_t>{20});
    EXPECT_EQ(observer.ends, 1);

    // A cancel after the globals tables: nothing more is read, nothing said.
    Observer cancelled;
    cancelled.cancel = 1;
    NativeRead stopped(written.bytes, 5000);
    stopped.stream.SetOutputCallbacks(&cancelled.table);
    // Unlike a cancelled write, which leaves status 0, a cancelled read is visible in its result:
    // it returns 0 so that the caller does not take the empty model for a complete one.
    EXPECT_EQ(stopped.Read(), 0u);
    EXPECT_EQ(stopped.model->ProductDefinitions().size, 0u);
    EXPECT_TRUE(cancelled.errors.empty());
    Unlink(*model);
}

// Tests the two helpers behind the order of writing on a bare list, without a stream. `written`
// has one flag for each list position. A is ready as soon as the flag of B, at position 1, is set;
// B is never ready, because its son has no position at all.
TEST(NativeModelFileLists, SonsMustBeListedAndWrittenFirst) {
    const DefinitionPtr a = Definition(u"A");
    const DefinitionPtr b = Definition(u"B");
    const DefinitionPtr outside = Definition(u"outside");
    Use(a, b);
    Use(b, outside);
    RkProductDefinitionList list;
    list.Append(a);
    list.Append(b);
    EXPECT_EQ(IndexOfProductDefinition(list, b.GetPointer()), 1);
    EXPECT_EQ(IndexOfProductDefinition(list, outside.GetPointer()), -1);
    struct Row {
        std::uint32_t index;
        std::vector<std::uint8_t> written;
        bool ready;
    };
    const Row rows[] = {
        {0, {0, 0}, false},  // its son is not written yet
        {0, {0, 1}, true},
        {1, {1, 1}, false},  // its son is not in the list
        {2, {1, 1}, false},  // past the list
    };
    for (const Row& row : rows) {
        // The helper takes the library's own array type, so the flags of the row are copied over
        // one by one.
        RkgArray<std::uint8_t> written;
        for (const std::uint8_t flag : row.written) {
            written.Append(flag);
        }
        EXPECT_EQ(AreSonDefinitionsWritten(list, row.index, written), row.ready) << row.index;
    }
    a->ClearSons();
    b->ClearSons();
}

// The flags 6 and 18 contain the value 2 and drop out, while 25 (1, 8 and 16 together) does not
// and stays. Four of the seven definitions remain, and they have to keep their relative order.
TEST(NativeModelFileLists, ReferenceDefinitionsWithoutARealOneAreLeftOut) {
    // Only value 2 marks a reference definition: the other bits keep a
    // definition in the list, in its order.
    struct Row {
        std::uint32_t flags;
        bool kept;
    };
    const Row rows[] = {{0, true}, {2, false}, {1, true}, {4, true}, {2 | 4, false}, {1 | 8 | 16, true}, {2 | 16, false}};
    RkProductDefinitionList list;
    std::vector<const RkProductDefinition*> expected;
    for (const Row& row : rows) {
        const DefinitionPtr definition = Definition(u"d");
        definition->Status().flags = row.flags;
        list.Append(definition);
        if (row.kept) {
            // The plain pointer stays valid because the list holds a counted reference to the
            // definition after the local one is gone.
            expected.push_back(definition.GetPointer());
        }
    }
    SubFileTable table;
    RkSerializationFileInfo info;
    info.LegacySubFileTable = &table;
    RkProductDefinitionList out;
    EXPECT_EQ(FilterExternalProductDefinitions(info, list, out), 0u);
    ASSERT_EQ(out.size, expected.size());
    for (std::uint32_t i = 0; i < out.size; ++i) {
        EXPECT_EQ(out.data[i].GetPointer(), expected[i]) << i;
    }
    RkSerializationWriteContext context(5000);
    // A missing model is answered with the all-ones value, in contrast to the 0 that the filter
    // above gives on success.
    EXPECT_EQ(PrepareModelForSerialize(context, nullptr), 0xFFFFFFFFu);
}

// An entry and the context that writes it share the same position in `Entries` and
// `WriteContexts`, so the test always appends to both. Before the table is set on the file
// information, both queries have to answer false.
TEST(NativeModelFileLists, TheSubFileTableKnowsItsMainObjectAndWhereASplitDefinitionIsWritten) {
    const DefinitionPtr main = Definition(u"main");
    const DefinitionPtr stored = Definition(u"stored");
    const DefinitionPtr split = Definition(u"split");
    split->Status().flags = 2;
    Use(split, stored);
    RkSerializationWriteContext elsewhere(6003);
    SubFileTable table;
    table.Owner = RkgCountedPtr<RkPRCAllBase>(main.GetPointer());
    SubFileEntry entry;
    entry.Object = RkgCountedPtr<RkPRCAllBase>(stored.GetPointer());
    entry.Record.Name = RkString(u"stored.prc");
    table.Entries.Append(entry);
    table.WriteContexts.Append(&elsewhere);
    RkSerializationFileInfo info;
    EXPECT_FALSE(IsLegacyMainObject(info, main.GetPointer()));
    EXPECT_FALSE(IsExternalProductDefinition(info, stored.GetPointer(), nullptr));
    info.LegacySubFileTable = &table;
    EXPECT_TRUE(IsLegacyMainObject(info, main.GetPointer()));
    EXPECT_FALSE(IsLegacyMainObject(info, stored.GetPointer()));
    RkString name;
    EXPECT_TRUE(IsExternalProductDefinition(info, stored.GetPointer(), &name));
    EXPECT_EQ(name, RkString(u"stored.prc"));
    // Neither the main object nor a split definition counts as external, although the split one is
    // found through its son `stored` in the lookup below.
    EXPECT_FALSE(IsExternalProductDefinition(info, main.GetPointer(), nullptr));
    EXPECT_FALSE(IsExternalProductDefinition(info, split.GetPointer(), nullptr));

    EXPECT_EQ(table.FindSubFileContext(RkgCountedPtr<RkPRCAllBase>(stored.GetPointer())), &elsewhere);
    // A split definition is written where its first unsplit one is; the main
    // object in no sub-file, even when an entry holds it too.
    EXPECT_EQ(table.FindSubFileContext(RkgCountedPtr<RkPRCAllBase>(split.GetPointer())), &elsewhere);
    SubFileEntry mainEntry;
    mainEntry.Object = RkgCountedPtr<RkPRCAllBase>(main.GetPointer());
    table.Entries.Append(mainEntry);
    table.WriteContexts.Append(&elsewhere);
    EXPECT_EQ(table.FindSubFileContext(RkgCountedPtr<RkPRCAllBase>(main.GetPointer())), nullptr);
    split->ClearSons();
    stored->ClearFathers();
}

// At version 8227 the layout depends on the serialization and not on the model: with the delay
// argument 1 the native layout is kept, with 0 the result begins with "PRC". The model is the same
// in both passes.
TEST_F(NativeModelFileTest, TheServingSideWritesThisLayoutFrom6300AndReadsItBack) {
    RkgCountedPtr<RkModelFile> model = FilledModel();
    RkModelFileServer server(model.GetPointer());
    for (const std::uint8_t delay : {std::uint8_t{1}, std::uint8_t{0}}) {
        SCOPED_TRACE(delay);
        RkServerSerialization serving(&server, delay);
        NativeWrite write(8227);
        write.context.FileStructureRecord().SetFileStructure(new RkFileStructure());
        const Written written = write.Write(*model, serving);
        ASSERT_GT(written.bytes.size(), 3u);
        // The server mode keeps this layout; its plain mode writes PRC.
        EXPECT_EQ(std::string(written.bytes.begin(), written.bytes.begin() + 3) == "PRC", delay == 0);
        // The other result is not in the layout that NativeRead is meant for here, so its prefix
        // is all that is checked.
        if (delay == 0) {
            continue;
        }
        ASSERT_EQ(written.status, 0u);
        // From 6300 the bytes come from the current output buffer, so the reader must not be
        // opened in its old-form mode.
        NativeRead reader(written.bytes, 8227, false);
        ASSERT_EQ(reader.Read(), 1u);
        SaveSeed("server", 8227, false, written.bytes);
        ASSERT_EQ(reader.model->ProductDefinitions().size, 3u);
        EXPECT_EQ(RkString(reader.model->ProductDefinitions().data[2]->GetName()), RkString(u"C"));
        EXPECT_EQ(reader.model->Filters().size, 2u);
    }
    Unlink(*model);
}

// Goes through a real file and the public load function instead of NativeRead, so the loader has
// to recognise the old form by itself. The stream starts unbound and gets its context and model
// from AttachSerializationContext.
TEST_F(NativeModelFileTest, AnOldFormFileLoadsThroughTheFileLoad) {
    RkgCountedPtr<RkModelFile> model = FilledModel();
    RkSerializationWriteContext context(6000);
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink(bytes);
    RkSerialization stream;
    RkgLegacyOutput legacy(stream, &sink);
    AttachSerializationContext(stream, &context, model.GetPointer(), nullptr);
    model->Serialize(stream);
    stream.EndSection();
    ASSERT_TRUE(legacy.Flush());
    ASSERT_EQ(legacy.GetStatus(), 0u);
    const std::string path = WriteTempFile("native_model_6000.prc", Bytes(bytes.data, bytes.data + bytes.size));

    RkgCountedPtr<RkModelFile> loaded(new RkModelFile());
    RkInfoLoadFile record{RkString(path.c_str()), nullptr};
    // The load reports success with 0, the opposite of Deserialize, which gives 1.
    EXPECT_EQ(PrcLoadFile(&record, loaded.GetPointer()), 0);
    EXPECT_EQ(RkString(loaded->ModelName()), RkString(u"assembly"));
    // Below 6131 the occurrences are built from the definitions read.
    ASSERT_EQ(loaded->ProductOccurences().size, 1u);
    EXPECT_EQ(loaded->ProductOccurences().data[0]->Sons().size, 2u);
    std::remove(path.c_str());
    Unlink(*model);
}

// The same model and an empty table are used on both sides of the gate: 6002 counts both
// definitions, 6003 leaves out the reference one and counts 1.
TEST_F(NativeModelFileTest, WithASubFileTableFrom6003OnlyDefinitionsWrittenHereAreCounted) {
    const DefinitionPtr plain = Definition(u"plain");
    const DefinitionPtr reference = Definition(u"reference");
    // A reference definition whose real one is nowhere.
    reference->Status().flags = 2;
    RkgCountedPtr<RkModelFile> model = Model({plain, reference});
    for (const std::uint32_t version : {6002u, 6003u}) {
        SCOPED_TRACE(version);
        // Declared before the write so that it outlives the context that points to it.
        SubFileTable table;
        NativeWrite write(version);
        write.context.FileInfo().LegacySubFileTable = &table;
        // With a table the caller prepares the model itself.
        model->PrepareSerialize(write.context);
        const Written written = write.Write(*model);
        ASSERT_EQ(written.status, 0u);
        NativeRead reader(written.bytes, version);
        ASSERT_TRUE(ReadHead(reader).read);
        std::uint32_t n = 0;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(n), 1u);
        EXPECT_EQ(n, version >= 6003 ? 1u : 2u);
    }
}

// Links 1,001 definitions in a row, so a recursive walk from the first would go one level for
// each. The writer still finds an order by repeatedly taking a definition whose sons are written:
// index 1000 first, then back towards index 0.
TEST_F(NativeModelFileTest, AChainDeeperThanTheWalkBoundWritesInFirstReadyOrderAndRefusesTheTreeBuild) {
    // 1,001 definitions, each using the next: deeper than any walk goes.
    RkgCountedPtr<RkModelFile> model = Model();
    constexpr std::uint32_t kChain = 1001;
    for (std::uint32_t i = 0; i < kChain; ++i) {
        model->ProductDefinitions().Append(Definition(u"link"));
    }
    RkModelFile::DefinitionList& list = model->ProductDefinitions();
    // Runs only after all definitions are in the list, since each link needs both of its ends. It
    // makes 1,000 links, and the last definition is left without a son.
    for (std::uint32_t i = 0; i + 1 < kChain; ++i) {
        Use(list.data[i], list.data[i + 1]);
    }
    NativeWrite write(5000);
    const Written written = write.Write(*model);
    ASSERT_EQ(written.status, 0u);
    NativeRead head(written.bytes, 5000);
    ASSERT_TRUE(ReadHead(head).read);
    std::uint32_t n = 0;
    std::uint32_t first = 0;
    ASSERT_EQ(head.stream.ReadUnsignedInteger(n), 1u);
    ASSERT_EQ(head.stream.ReadUnsignedInteger(first), 1u);
    EXPECT_EQ(n, kChain);
    EXPECT_EQ(first, kChain - 1) << "the last link uses nothing and goes first";

    NativeRead flat(written.bytes, 5000);
    flat.stream.NoStructureBuild = 1;
    EXPECT_EQ(flat.Read(), 1u);
    EXPECT_EQ(flat.model->ProductDefinitions().size, kChain);
    // The tree build cannot walk it: a status, not a raise.
    NativeRead built(written.bytes, 5000);
    EXPECT_EQ(built.Read(), 0u);
    EXPECT_EQ(built.Status(), 1u);
    Unlink(*model);
}

// Records 0 and 1 are linked with each other but cannot be reached from the root, record 2. The
// model would never release them, so the reader has to cut both ends of their link, while the
// records themselves stay in the context's table.
TEST_F(NativeModelFileTest, RecordsNoRootReachesLoseTheirLinks) {
    const RkProductInformationGeneric generic;
    RkgCountedPtr<RkModelFile> bound = Model();
    // Record 0 is the son of record 1, which no root names; record 2 is the
    // root.
    const Bytes bytes = HandWritten(6131, bound.GetPointer(), [&](RkSerialization& s) {
        WriteHead(s, generic, 1);
        s.WriteUnsignedInteger(3);
        for (std::int32_t i = 0; i < 3; ++i) {
            RkNativeOccurrenceRecord r;
            r.Occurrence = OccurrencePtr(new RkProductOccurence());
            if (i == 1) {
                r.SonIndices.Append(0);
            }
            r.SecondFlag = i == 2 ? 1 : 0;
            WriteNativeOccurrenceRecord(r, s);
        }
        WriteTail(s);
    });
    NativeRead reader(bytes, 6131);
    ASSERT_EQ(reader.Read(), 1u);
    ASSERT_EQ(reader.model->ProductOccurences().size, 1u);
    const RkNativeProductTreeTables& tree = reader.context.NativeProductTree;
    ASSERT_EQ(tree.Records.size, 3u);
    // The son held its father counted: both would outlive the model.
    EXPECT_EQ(tree.Records.data[0]->Occurrence->GetFather(), nullptr);
    EXPECT_EQ(tree.Records.data[1]->Occurrence->Sons().size, 0u);
}

// The stream is written once and read under three load settings. The part holds no tessellation,
// so one that is present after the read must have been made by it, and only the row with a load
// record that asks for one expects that.
TEST_F(NativeModelFileTest, TheTreeFormTessellatesItsPartsAsTheLoadRecordAsks) {
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    const OccurrencePtr root = Occurrence(u"R", part.GetPointer());
    RkgCountedPtr<RkModelFile> model = Model();
    model->AddProductOccurence(root.GetPointer(), true);
    NativeWrite write(6131);
    const Written written = write.Write(*model);
    ASSERT_EQ(written.status, 0u);
    struct Row {
        const char* what;
        bool record;
        std::uint8_t tessellateAfterRead;
        bool tessellated;
    };
    const Row rows[] = {
        {"no load record and no tessellation held", false, 0, false},
        {"a load record asking for none", true, 0, false},
        {"a load record asking for a tessellation", true, 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RkReadPrcParameters parameters;
        parameters.Tessellation.TessellateAfterRead = row.tessellateAfterRead;
        // The record points to the parameters and the stream points to the record. Both are
        // declared before the reader, so they are still there while it reads.
        RkInfoLoadFile record{RkString(u"in.prc"), &parameters};
        NativeRead reader(written.bytes, 6131);
        if (row.record) {
            reader.stream.GetStatusRecordSlot()->Record = &record;
        }
        ASSERT_EQ(reader.Read(), 1u);
        ASSERT_EQ(reader.model->ProductOccurences().size, 1u);
        const RkPartDefinition* back = reader.model->ProductOccurences().data[0]->GetPartDefinition();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetTessellation() != nullptr, row.tessellated);
        reader.model->ClearProductOccurences();
    }
    model->ClearProductOccurences();
}

// The positions are reported on the scale of 20 steps and not in faces. The last one has to be 20,
// which is only reached if the faces stepped while reading add up to the total stored by the
// write.
TEST_F(NativeModelFileTest, TheFacesReadReachTheHostAsProgress) {
    // A legacy solid over a cube: its faces are the written total, and each
    // face read steps the read's progress.
    palvex::test::SolidFixture cube = palvex::test::UnitCube(true);
    RkgCountedPtr<RkOldManifoldSolidBrep> solid(new RkOldManifoldSolidBrep());
    solid->SetBrepItem(RkgCountedPtr<RkOldPureBrep>(new RkOldBrep(cube.data)));
    const DefinitionPtr holder = Definition(u"solid");
    holder->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(solid.GetPointer()));
    RkgCountedPtr<RkModelFile> model = Model({holder});
    NativeWrite write(5000);
    // Registering the body is what puts its faces into the stored total. The reader scales its
    // progress by that number, so with a total of 0 it would have nothing to measure the faces
    // against.
    write.context.ContextHelper().RegisterBody(write.context, cube.data.GetPointer(), 1.0, 1.0);
    const Written written = write.Write(*model);
    ASSERT_EQ(written.status, 0u);
    ASSERT_GT(written.total, 0u);

    Observer observer;
    NativeRead reader(written.bytes, 5000);
    reader.stream.NoStructureBuild = 1;
    reader.stream.SetOutputCallbacks(&observer.table);
    ASSERT_EQ(reader.Read(), 1u);
    EXPECT_EQ(observer.phases, std::vector<std::uint32_t>{3});
    ASSERT_FALSE(observer.positions.empty());
    EXPECT_EQ(observer.positions.back(), 20u);
}

// Two models go through the serving mode in its tree form: a root over an empty part, and a root
// over a part with two solid cubes. The second shows that the data of each body is held back by
// the server and only stands in the stream as a reference.
TEST_F(NativeModelFileTest, TheServingSidesTreeFormCarriesPartsAndDelaysEachBrepData) {
    // A root over a part without base record reads back: from 6300 the
    // part's base block is the PRC base content, which always gives the
    // reader a record.
    RkgCountedPtr<RkPartDefinition> empty(new RkPartDefinition());
    const OccurrencePtr root = Occurrence(u"R", empty.GetPointer());
    RkgCountedPtr<RkModelFile> model = Model();
    model->AddProductOccurence(root.GetPointer(), true);
    RkModelFileServer server(model.GetPointer());
    RkServerSerialization serving(&server, 1);
    NativeWrite write(8227);
    write.context.FileStructureRecord().SetFileStructure(new RkFileStructure());
    const Written written = write.Write(*model, serving);
    ASSERT_EQ(written.status, 0u);
    NativeRead reader(written.bytes, 8227, false);
    ASSERT_EQ(reader.Read(), 1u);
    SaveSeed("server-tree", 8227, false, written.bytes);
    ASSERT_EQ(reader.model->ProductOccurences().size, 1u);
    const RkPartDefinition* back = reader.model->ProductOccurences().data[0]->GetPartDefinition();
    EXPECT_NE(back, nullptr);
    reader.model->ClearProductOccurences();
    model->ClearProductOccurences();

    // A part of two legacy B-rep items: one delayed record per B-rep data.
    palvex::test::SolidFixture first = palvex::test::UnitCube(true);
    palvex::test::SolidFixture second = palvex::test::UnitCube(true);
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    // Each solid gets a cube of its own, so the two bodies do not share data and the server has to
    // record two delayed items.
    for (palvex::test::SolidFixture* cube : {&first, &second}) {
        RkgCountedPtr<RkOldManifoldSolidBrep> solid(new RkOldManifoldSolidBrep());
        solid->SetBrepItem(RkgCountedPtr<RkOldPureBrep>(new RkOldBrep(cube->data)));
        part->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(solid.GetPointer()), false);
    }
    const OccurrencePtr holder = Occurrence(u"H", part.GetPointer());
    RkgCountedPtr<RkModelFile> solids = Model();
    solids->AddProductOccurence(holder.GetPointer(), true);
    RkModelFileServer serverOfSolids(solids.GetPointer());
    RkServerSerialization servingSolids(&serverOfSolids, 1);
    NativeWrite writeSolids(8227);
    writeSolids.context.FileStructureRecord().SetFileStructure(new RkFileStructure());
    const Written delayed = writeSolids.Write(*solids, servingSolids);
    EXPECT_EQ(delayed.status, 0u);
    EXPECT_NE(std::string(delayed.bytes.begin(), delayed.bytes.begin() + 3), "PRC");
    // Checked on the server, not in the stream: the write itself adds an entry here for each body
    // it holds back.
    EXPECT_EQ(serverOfSolids.DelayedItems().size, 2u);

    // Read back, each body is a client body standing for its delayed entry,
    // in the order the server recorded them.
    NativeRead delayedReader(delayed.bytes, 8227, false);
    ASSERT_EQ(delayedReader.Read(), 1u);
    EXPECT_EQ(delayedReader.Status(), 0u);
    ASSERT_EQ(delayedReader.model->ProductOccurences().size, 1u);
    const RkPartDefinition* readPart = delayedReader.model->ProductOccurences().data[0]->GetPartDefinition();
    ASSERT_NE(readPart, nullptr);
    ASSERT_EQ(readPart->RepresentationItems().size, 2u);
    ASSERT_EQ(delayedReader.context.DelayedItems.size, 2u);
    // For each position the same index has to appear three times: as the place of the item in the
    // part, as the client index of its body and as the place in the reader's delayed list, whose
    // entry points to that very body. The face count of 6 is known although the body's data has
    // not been read.
    for (std::uint32_t i = 0; i < 2; ++i) {
        const auto* const model = dynamic_cast<const RkBrepModel*>(readPart->RepresentationItems().data[i].GetPointer());
        ASSERT_NE(model, nullptr) << i;
        const auto* const client = dynamic_cast<const RkClientBrepData*>(model->GetBrepData());
        ASSERT_NE(client, nullptr) << i;
        EXPECT_EQ(client->GetClientIndex(), static_cast<std::int32_t>(i));
        EXPECT_EQ(delayedReader.context.DelayedItems.data[i].Item, client) << i;
        EXPECT_EQ(client->GetDescribedFaceCount(), 6u) << i;
    }
    SaveSeed("server-delayed-breps", 8227, false, delayed.bytes);
    solids->ClearProductOccurences();
}
