// The own format of the tessellation parameters and of the tessellation
// record that extends them. In a tessellation stream the parameters also
// carry the results: the shared pool (quantised in part 0) and every entry.

#include <cmath>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "serialization/tessellation/RkTessSerialization.h"
#include "serialization/tessellation/NativeTessReads.h"
#include "serialization/tessellation/RkQuantizedPool.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/containers/RkWireframeTessData.h"
#include "tessellation/stored/RkSolidFaceTessData.h"

namespace {

// The version from which a tessellation stream says whether a pool follows.
constexpr std::uint32_t kPoolFlagVersion = 4195;
// The codes are kept in 32-bit integers, so no wider code can be written or accepted.
constexpr std::uint32_t kMaxQuantizationBits = 32;

// Marks the stream as damaged and gives the result that the callers here compare with 0.
std::uint32_t Failed(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

// Null stands for an ordinary stream, in which the parameters are written without their results.
RkTessSerialization* TessStream(RkSerialization& stream) {
    return stream.IsTessellationSerialization() ? dynamic_cast<RkTessSerialization*>(&stream) : nullptr;
}

bool HasTolerance(const RkTessSerialization& stream) {
    return stream.CoordinateTolerance != RkTessSerialization::kNoTolerance;
}

// Quantising and dequantising both take their range from here, so the order, minima first and then
// maxima, is the same in the two directions.
void BoxArray(const Box3& box, double out[6]) {
    out[0] = box.min.x;
    out[1] = box.min.y;
    out[2] = box.min.z;
    out[3] = box.max.x;
    out[4] = box.max.y;
    out[5] = box.max.z;
}

// Checked: a first-part count past the coordinates is the writer's fault.
std::uint32_t FirstPartOf(const RkPoolOfPoints& pool) {
    // The count is in single coordinates, not in points: 30 stands for ten points.
    if (pool.FirstPartCount > pool.Coordinates.size) {
        RaiseStrongAssert();
    }
    return pool.FirstPartCount;
}

// The box of the pool's first-part points.
Box3 FirstPartBox(const RkPoolOfPoints& pool) {
    Box3 box;
    const std::uint32_t n = FirstPartOf(pool);
    // Only whole triples count: with n = 7 the loop takes points 0 and 1 and leaves the seventh
    // value out. With fewer than three coordinates the default box is returned.
    for (std::uint32_t k = 0; 3 * k + 2 < n; ++k) {
        const float* xyz = pool.Coordinates.data + 3 * k;
        const Point3 p(xyz[0], xyz[1], xyz[2]);
        // The first point seeds both corners, so the default box's own values never enter the
        // extremes.
        if (k == 0) {
            box = Box3(p, p);
            continue;
        }
        // fmin and fmax return the other operand when one is NaN, so a single NaN coordinate does
        // not spoil the box.
        box.min = Point3(std::fmin(box.min.x, p.x), std::fmin(box.min.y, p.y), std::fmin(box.min.z, p.z));
        box.max = Point3(std::fmax(box.max.x, p.x), std::fmax(box.max.y, p.y), std::fmax(box.max.z, p.z));
    }
    return box;
}

// Part 1 of the pool: a type id, the two counts, the coordinates after the
// first part, then the normals, which is what the pool's part-1 reader
// takes. That reader completes the pool part 0 made, always a normalized
// one, so the normal block is always there (empty for a plain pool) and the
// type id names that layout.
void WritePoolSecondPart(RkSerialization& stream, const RkPoolOfPoints& pool) {
    const std::uint32_t first = FirstPartOf(pool);
    stream.WriteTypeId(kRkNormalizedPoolOfPointsType);
    // Both counts are totals over the whole pool, not the number of values that follow: with 30
    // and 90, the 60 coordinates from index 30 on are written.
    stream.WriteUnsignedInteger(first);
    stream.WriteUnsignedInteger(pool.Coordinates.size);
    for (std::uint32_t i = first; i < pool.Coordinates.size; ++i) {
        stream.WriteDouble(static_cast<double>(pool.Coordinates.data[i]));
    }
    // The cast is valid only after the type test. A plain pool leaves the pointer null and writes
    // a normal count of 0.
    const RkgArray<float>* const normals = pool.IsOfType(kRkNormalizedPoolOfPointsType)
                                               ? &static_cast<const RkNormalizedPoolOfPoints&>(pool).NormalCoordinates
                                               : nullptr;
    const std::uint32_t m = normals != nullptr ? normals->size : 0;
    stream.WriteUnsignedInteger(m);
    for (std::uint32_t i = 0; i < m; ++i) {
        stream.WriteDouble(static_cast<double>(normals->data[i]));
    }
}

// A new entry for the type id read, without pool; null for an id the
// results cannot hold (a poly B-rep data among them: nothing reads it here).
RkTessData* NewEntry(std::uint32_t type) {
    switch (type) {
        // The base type id has no class of its own here and is read as a wireframe entry.
        case kRkTessDataType:
        case kRkWireframeTessDataType: return new RkWireframeTessData();
        case kRkSolidFaceTessDataType: return new RkSolidFaceTessData();
        case kRkSolidFaceTessDataLClosedType: return new RkSolidFaceTessDataLClosed();
        default: return nullptr;
    }
}

// Reads a presence flag, a type id and the entry's content. With keepEntry the content goes into
// the existing object, which keeps its pool; otherwise a new object is made and given the pool. On
// false the entry list as a whole is given up by Deserialize.
bool ReadEntry(RkDeserialization& stream, RkgCountedPtr<RkTessData>& entry, RkPoolOfPoints* pool, bool keepEntry) {
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return false;
    }
    if (present == 0) {
        // An absent entry still occupies its place as null, so the positions of the others match
        // those in the written list.
        entry = nullptr;
        return true;
    }
    std::uint32_t type = 0;
    if (stream.ReadTypeId(type) == 0) {
        return false;
    }
    if (keepEntry) {
        // Part 1 completes the entry part 0 made.
        return entry && entry->Deserialize(stream) != 0;
    }
    // The counted pointer owns the object from the start, so a failed read releases it and entry
    // keeps its former value.
    RkgCountedPtr<RkTessData> made(NewEntry(type));
    if (!made || made->Deserialize(stream) == 0) {
        return false;
    }
    made->SetPoolOfPoints(pool);
    entry = made;
    return true;
}

}  // namespace

// Finds the code width from half the box diagonal measured in tolerances: one bit, plus one for
// each doubling needed to reach that number. A 12 x 16 x 0 box has diagonal 20; with tolerance
// 0.01 that makes h = 1000, reach grows to 1024 in ten doublings and the result is 11 bits.
std::uint32_t ComputeQuantizationBits(double tolerance, const Box3& box) {
    // A zero tolerance cannot be divided by, so a fixed width is used.
    if (tolerance == 0.0) {
        return 10;
    }
    const double dx = box.max.x - box.min.x;
    const double dy = box.max.y - box.min.y;
    const double dz = box.max.z - box.min.z;
    const double h = std::sqrt(dx * dx + dy * dy + dz * dz) / 2.0 / tolerance;
    std::uint32_t bits = 1;
    // A box shrunk to one point gives h = 0 and stays at 1 bit; a very small tolerance stops at
    // the 32-bit limit instead of growing on.
    for (double reach = 1.0; h > reach && bits < kMaxQuantizationBits; reach *= 2.0) {
        ++bits;
    }
    return bits;
}

// Writes the width, the number of coordinates and then one code per coordinate. The box itself is
// not written here: the reader takes it from the parameters, so it has to be the same box that was
// serialized with them.
std::uint32_t WriteQuantizedPool(RkSerialization& stream, const RkPoolOfPoints& pool, const Box3& box) {
    const std::uint32_t n = pool.Coordinates.size != 0 ? FirstPartOf(pool) : 0;
    const RkTessSerialization* const tess = TessStream(stream);
    const double tolerance = tess != nullptr ? tess->CoordinateTolerance : RkTessSerialization::kNoTolerance;
    const std::uint32_t bits = ComputeQuantizationBits(tolerance, box);
    stream.WriteInteger(static_cast<std::int32_t>(bits));
    stream.WriteInteger(static_cast<std::int32_t>(n));
    double range[6];
    BoxArray(box, range);
    std::uint32_t codes[3 * 256];
    for (std::uint32_t done = 0; done < n;) {
        // Whole triples per block, so that each value keeps its axis.
        const std::uint32_t count = n - done < 3 * 256 ? n - done : 3 * 256;
        QuantizeCoordinates(pool.Coordinates.data + done, count, range, bits, codes);
        for (std::uint32_t i = 0; i < count; ++i) {
            stream.WriteBits(codes[i], bits, 6);
        }
        done += count;
    }
    return 1;
}

std::uint32_t ReadQuantizedPool(RkDeserialization& stream, RkPoolOfPoints& pool, const Box3& box) {
    std::int32_t bits = 0;
    std::int32_t count = 0;
    if (stream.ReadInteger(bits) == 0 || stream.ReadInteger(count) == 0) {
        return Failed(stream);
    }
    // Checked while still signed, before the casts. A width of 0 with a non-zero count is refused
    // because such codes take up no data, and the stream's length could then not limit the count.
    if (bits < 0 || bits > static_cast<std::int32_t>(kMaxQuantizationBits) || count < 0 ||
        (bits == 0 && count != 0) || stream.TessellationPart != 0) {
        return Failed(stream);
    }
    const auto n = static_cast<std::uint32_t>(count);
    RkgInputBuffer* const input = stream.GetInput();
    // All codes must fit into the remaining input before the count is relied on: 3000 codes of 11
    // bits need 33000 bits.
    if (input == nullptr || !palvex::detail::CountFits(*input, n, static_cast<std::uint32_t>(bits))) {
        return Failed(stream);
    }
    RkgArray<std::uint32_t> codes;
    const bool read = palvex::detail::ReadGrowingList(stream, n, codes, [&](RkgDeserialization&, std::uint32_t& q) {
        return input->ReadBits(static_cast<std::uint32_t>(bits), q) != 0;
    });
    if (!read) {
        return PALVEX_TRACE_READ();
    }
    RkgArray<float> values;
    if (n != 0) {
        if (!palvex::detail::GuardAllocation(stream, [&] {
                values.SetCapacity(n);
                return true;
            })) {
            return PALVEX_TRACE_READ();
        }
        double range[6];
        BoxArray(box, range);
        // The values are written straight into the reserved storage, so the size has to be set by
        // hand afterwards.
        DequantizeCoordinates(codes.data, n, range, static_cast<std::uint32_t>(bits), values.data);
        values.size = n;
        // Records where part 1 goes on: its coordinates start at this index.
        pool.FirstPartCount = n;
    }
    palvex::detail::TakeArray(pool.Coordinates, values);
    return 1;
}

// Writes the parameters in any stream, but pool and entries only in a tessellation stream. The
// leading flag tells Deserialize which of the two forms follows.
std::uint32_t RkGraphicParameters::Serialize(RkSerialization& stream) {
    RkTessSerialization* const tess = TessStream(stream);
    stream.WriteBool(tess != nullptr ? 1 : 0);
    RkPoolOfPoints* const pool = Results ? Results->PoolOfPoints.GetPointer() : nullptr;
    if (tess != nullptr) {
        stream.WriteInteger(static_cast<std::int32_t>(tess->TessellationPart));
        // The quantised codes are relative to ModelBox, so it has to be set to the box of the
        // points before it is written below; the reader then decodes with the same range.
        // Serializing therefore changes this member.
        if (HasTolerance(*tess) && tess->TessellationPart == 0 && pool != nullptr) {
            ModelBox = FirstPartBox(*pool);
        }
    }
    stream.WriteDouble(SizeToChordRatio);
    stream.WriteDouble(Angle);
    stream.WriteInteger(static_cast<std::int32_t>(Options));
    ModelBox.Serialize(stream);
    stream.WriteDouble(ChordHeight);
    stream.WriteCharacter(ExtraBandsFirst);
    stream.WriteCharacter(ExtraBandsSecond);
    // An ordinary stream ends with the number of results, although no entries follow; Deserialize
    // reads that number and stops there too.
    if (tess == nullptr) {
        stream.WriteUnsignedInteger(Results ? Results->Items.size : 0);
        return 1;
    }
    // In a tessellation stream the results must exist, even if they hold no pool.
    if (!Results) {
        RaiseStrongAssert();
    }
    // The entries travel only with their pool: without one none is written,
    // and the count says so.
    const RkgArray<RkgCountedPtr<RkTessData>>& items = Results->Items;
    stream.WriteUnsignedInteger(pool != nullptr ? items.size : 0);
    // Streams below this version have no flag, and Deserialize then takes the pool as present.
    if (stream.GetVersion() >= kPoolFlagVersion) {
        stream.WriteBoolean(pool != nullptr ? 1 : 0);
    }
    if (pool == nullptr) {
        return 1;
    }
    if (tess->TessellationPart == 0 && HasTolerance(*tess)) {
        WriteQuantizedPool(stream, *pool, ModelBox);
    } else if (tess->TessellationPart == 1) {
        // Part 1 carries only what part 0 left out: the coordinates after the first part, and the
        // normals.
        WritePoolSecondPart(stream, *pool);
    } else {
        pool->Serialize(stream);
    }
    for (std::uint32_t i = 0; i < items.size; ++i) {
        RkTessData* const entry = items.data[i].GetPointer();
        // A null slot is written as a cleared flag instead of being skipped, since the count above
        // includes it.
        stream.WriteBoolean(entry != nullptr ? 1 : 0);
        if (entry != nullptr && entry->Serialize(stream) == 0) {
            return 0;
        }
    }
    return 1;
}

// Passes the context on to each entry that is set. The result is 0 with or without results, so it
// says nothing about whether there was anything to prepare.
std::uint32_t RkGraphicParameters::PrepareSerialize(RkSerializationWriteContext& context) {
    if (!Results) {
        return 0;
    }
    for (std::uint32_t i = 0; i < Results->Items.size; ++i) {
        if (RkTessData* const entry = Results->Items.data[i].GetPointer()) {
            entry->PrepareSerialize(context);
        }
    }
    return 0;
}

// Mirrors Serialize. Part 0 builds a new pool and new entries, and part 1 must then be read into
// the same Results, because it only completes them.
std::uint32_t RkGraphicParameters::Deserialize(RkDeserialization& stream) {
    std::uint8_t tessellationStream = 0;
    if (stream.ReadBool(tessellationStream) == 0) {
        return Failed(stream);
    }
    std::int32_t part = 0;
    // Only a tessellation stream's writer sets the flag: in any other stream
    // it is damage, whose pool and entries no rewrite there would carry.
    if (tessellationStream != 0 && !stream.IsTessDeserialization()) {
        return Failed(stream);
    }
    if (tessellationStream != 0) {
        if (stream.ReadInteger(part) == 0) {
            return Failed(stream);
        }
        // Kept on the stream because the reads further down depend on it: ReadQuantizedPool, for
        // one, accepts part 0 only.
        stream.TessellationPart = static_cast<std::uint32_t>(part);
    }
    // Read into locals first, so a failure within this block leaves all the parameters as they
    // were.
    double ratio = 0.0;
    double angle = 0.0;
    std::int32_t options = 0;
    Box3 box;
    double chordHeight = 0.0;
    std::uint8_t bandsFirst = 0;
    std::uint8_t bandsSecond = 0;
    std::uint32_t resultCount = 0;
    if (stream.ReadDouble(ratio) == 0 || stream.ReadDouble(angle) == 0 || stream.ReadInteger(options) == 0 ||
        box.Deserialize(stream) == 0 || stream.ReadDouble(chordHeight) == 0 ||
        stream.ReadCharacter(bandsFirst) == 0 || stream.ReadCharacter(bandsSecond) == 0 ||
        stream.ReadUnsignedInteger(resultCount) == 0) {
        return Failed(stream);
    }
    SizeToChordRatio = ratio;
    Angle = angle;
    Options = static_cast<std::uint32_t>(options);
    ModelBox = box;
    ChordHeight = chordHeight;
    ExtraBandsFirst = bandsFirst;
    ExtraBandsSecond = bandsSecond;
    if (tessellationStream == 0) {
        return 1;
    }
    // The results are filled in place and not created here, so the caller has to supply them
    // before reading a tessellation stream.
    if (!Results) {
        RaiseStrongAssert();
    }
    RkgArray<RkgCountedPtr<RkTessData>>& items = Results->Items;
    const bool secondPart = stream.TessellationPart == 1;
    // Starts at 1 for streams older than the flag; from version 4195 on the stream's own value
    // replaces it.
    std::uint32_t present = 1;
    if (stream.GetVersion() >= kPoolFlagVersion && stream.ReadBoolean(present) == 0) {
        return Failed(stream);
    }
    if (secondPart) {
        // Part 1 completes the pool and the entries part 0 read.
        if (!stream.IsTessDeserialization() || present == 0 || !Results->PoolOfPoints ||
            Results->PoolOfPoints->Deserialize(stream) == 0 || resultCount != items.size) {
            return Failed(stream);
        }
        for (std::uint32_t i = 0; i < items.size; ++i) {
            if (!ReadEntry(stream, items.data[i], Results->PoolOfPoints.GetPointer(), true)) {
                return Failed(stream);
            }
        }
        return 1;
    }
    if (present == 0) {
        // The writer announces no entries when it has no pool, so any other count here is damage.
        if (resultCount != 0) {
            return Failed(stream);
        }
        items.Clear();
        return 1;
    }
    RkgCountedPtr<RkPoolOfPoints> pool;
    if (stream.TessellationPart == 0) {
        // Made as a normalized pool although part 0 brings no normals: part 1 adds them to this
        // same object.
        pool = new RkNormalizedPoolOfPoints();
        // Uses the ModelBox assigned above, which is the range the writer quantised against.
        if (ReadQuantizedPool(stream, *pool, ModelBox) == 0) {
            return Failed(stream);
        }
    } else if (DeserializePoolOfPoints(stream, pool) == 0) {
        return Failed(stream);
    }
    // Each entry holds at least its presence bit: the count is bounded by
    // the data before anything is sized by it.
    RkgArray<RkgCountedPtr<RkTessData>> read;
    if (!palvex::detail::ReadGrowingList(stream, resultCount, read, [&](RkgDeserialization&, RkgCountedPtr<RkTessData>& entry) {
            return ReadEntry(stream, entry, pool.GetPointer(), false);
        })) {
        return PALVEX_TRACE_READ();
    }
    // Entries and pool are replaced only after every entry has been read. Until then a failure
    // leaves the former results in place.
    items.Clear();
    palvex::detail::TakeArray(items, read);
    Results->SetPoolOfPoints(pool.GetPointer());
    return 1;
}

std::uint32_t RkTessellationRecord::Serialize(RkSerialization& stream) {
    // The base part comes first on the wire and returns 0 if an entry fails; the record's own
    // fields are then not written.
    if (RkGraphicParameters::Serialize(stream) == 0) {
        return 0;
    }
    stream.WriteBool(TessellateAfterRead);
    stream.WriteBool(ByteOption2);
    // The unsigned values travel as signed integers, and the cast back in Deserialize restores the
    // same 32 bits: 0xFFFFFFFF goes out as -1 and returns unchanged.
    stream.WriteInteger(static_cast<std::int32_t>(ReadMode));
    stream.WriteInteger(static_cast<std::int32_t>(IntOption1));
    return 1;
}

std::uint32_t RkTessellationRecord::Deserialize(RkDeserialization& stream) {
    // The base has already dealt with its own failure, so only the 0 is passed on.
    if (RkGraphicParameters::Deserialize(stream) == 0) {
        return 0;
    }
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    std::int32_t mode = 0;
    std::int32_t option = 0;
    // The four fields are stored together or not at all, but the base parameters have already been
    // replaced by the time a failure can occur here.
    if (stream.ReadBool(first) == 0 || stream.ReadBool(second) == 0 || stream.ReadInteger(mode) == 0 ||
        stream.ReadInteger(option) == 0) {
        return Failed(stream);
    }
    TessellateAfterRead = first;
    ByteOption2 = second;
    ReadMode = static_cast<std::uint32_t>(mode);
    IntOption1 = static_cast<std::uint32_t>(option);
    return 1;
}
