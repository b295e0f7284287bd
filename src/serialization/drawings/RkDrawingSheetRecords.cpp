// The native records of a drawing's tree above its blocks: the drawing with
// its sheets, a sheet with its views, blocks, format and line styles, a view
// with its blocks, operators, filter and clip frame.

#include <cstdint>
#include <memory>

#include "base/RkTypeIds.h"
#include "visual/RkFilter.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkGraphicsIndex.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/drawings/DrawingRecordSupport.h"
#include "visual/drawing/RkDrawing.h"
#include "visual/drawing/RkDrawingSheet.h"
#include "visual/drawing/RkDrawingSheetFormat.h"
#include "visual/drawing/RkDrawingView.h"
#include "visual/drawing/RkDrwClipFrame.h"

namespace {

using palvex::detail::FailPrcRead;
using palvex::detail::ReadsDrawingFullLists;

// From this version a sheet carries scale, flag and a line style.
constexpr std::uint32_t kSheetStyleVersion = 5341;
// From this version both line styles travel as graphics indices; streams up
// to 6008 carry a second one that means nothing.
constexpr std::uint32_t kSheetGraphicsIndexVersion = 6004;
constexpr std::uint32_t kLastMeaninglessStyleVersion = 6008;
// Doubles as the largest value a stored line style may have: the sheet's reader refuses anything
// above it.
constexpr std::uint16_t kNoLineStyle = 0xFFFF;

// The own block of a sheet or view: Boolean, then a block record.
bool ReadOwnBlock(RkDeserialization& stream, palvex::detail::DrawingContent& content) {
    // The kind makes the read fail for an object of another kind, which the static_cast below
    // relies on. When the Boolean is 0, `block` stays null and SetOwnBlock is given that null.
    RkgCountedPtr<RkgCountedObjectWithType> block;
    if (!palvex::detail::ReadOptionalNativeObject(stream, kRkDrawingBlockType, block)) {
        return false;
    }
    content.SetOwnBlock(static_cast<RkDrawingBlock*>(block.GetPointer()));
    return true;
}

// The preparation of a sheet's or view's own block and further blocks.
void PrepareContent(const palvex::detail::DrawingContent& content, RkSerializationWriteContext& context) {
    // The own block is held and written apart from Blocks(), so the loop below does not stand in
    // for it.
    if (RkDrawingBlock* const own = content.GetOwnBlock(); own != nullptr) {
        own->PrepareSerialize(context);
    }
    const RkgArray<RkgCountedPtr<RkDrawingBlock>>& blocks = content.Blocks();
    for (std::uint32_t i = 0; i < blocks.size; ++i) {
        if (RkDrawingBlock* const block = blocks.data[i].GetPointer(); block != nullptr) {
            block->PrepareSerialize(context);
        }
    }
}

}  // namespace

// ---- drawings ----

void RkDrawing::PrepareSerialize(RkSerializationWriteContext& context) {
    RkStep::PrepareSerialize(context);
    // Follows SerializeContent, which leaves the sheets out in short mode; the step's part is
    // prepared in both modes.
    if (context.ShortMode != 0) {
        return;
    }
    for (std::uint32_t i = 0; i < sheets.size; ++i) {
        if (RkDrawingSheet* const sheet = sheets.data[i].GetPointer(); sheet != nullptr) {
            sheet->PrepareSerialize(context);
        }
    }
}

void RkDrawing::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkDrawingType);
    SerializeContent(stream);
}

void RkDrawing::SerializeContent(RkSerialization& stream) {
    SerializeStepData(stream);
    if (!stream.IsShortMode()) {
        palvex::detail::WriteDrawingChildList(stream, sheets);
    }
    // Written in short mode too, where it comes directly after the step's data with no sheet count
    // between.
    stream.WriteUnsignedInteger(activeSheet);
}

std::uint32_t RkDrawing::Deserialize(RkDeserialization& stream) {
    if (RkStep::Deserialize(stream) == 0) {
        return FailPrcRead(stream);
    }
    // The record itself has no sign of whether the list is there, so reading it where it was left
    // out would take activeSheet for the sheet count.
    if (ReadsDrawingFullLists(stream) &&
        !palvex::detail::ReadFactoryChildList(stream, kRkDrawingSheetType, sheets)) {
        return 0;
    }
    return stream.ReadUnsignedInteger(activeSheet) != 0 ? 1 : FailPrcRead(stream);
}

// ---- sheet formats ----

void RkDrawingSheetFormat::Serialize(RkSerialization& stream) const {
    // The sheet creates its format directly instead of through the factory, so Deserialize reads
    // and checks this type id itself.
    stream.WriteTypeId(kRkDrawingSheetFormatType);
    stream.WriteString(name);
    size.Serialize(stream);
    stream.WriteString(secondString);
}

std::uint32_t RkDrawingSheetFormat::Deserialize(RkDeserialization& stream) {
    std::uint32_t type = 0;
    // Failures return a bare 0 here; RkDrawingSheet::Deserialize answers them with FailPrcRead.
    if (stream.ReadTypeId(type) == 0 || type != kRkDrawingSheetFormatType) {
        return 0;
    }
    return stream.ReadString(name) != 0 && size.Deserialize(stream) != 0 && stream.ReadString(secondString) != 0
               ? 1
               : 0;
}

void RkDrawingSheetFormat::PrepareSerialize(RkSerializationWriteContext& /*context*/) const {}

// ---- sheets ----

void RkDrawingSheet::PrepareSerialize(RkSerializationWriteContext& context) {
    RkStep::PrepareSerialize(context);
    if (context.ShortMode == 0) {
        for (std::uint32_t i = 0; i < views.size; ++i) {
            if (RkDrawingView* const view = views.data[i].GetPointer(); view != nullptr) {
                view->PrepareSerialize(context);
            }
        }
        PrepareContent(content, context);
    }
    // The format is written in short mode as well, so it is prepared outside the check above, and
    // so are the line styles.
    if (format) {
        format->PrepareSerialize(context);
    }
    // Both styles are announced at any version, though the second is written from 6004 on.
    context.PrepareWriteLineStyle(firstGraphicsIndex);
    context.PrepareWriteLineStyle(secondGraphicsIndex);
}

void RkDrawingSheet::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkDrawingSheetType);
    SerializeContent(stream);
}

void RkDrawingSheet::SerializeContent(RkSerialization& stream) {
    SerializeStepData(stream);
    if (!stream.IsShortMode()) {
        palvex::detail::WriteDrawingChildList(stream, views);
        palvex::detail::WriteDrawingChildList(stream, content.Blocks());
        palvex::detail::WriteDrawingChild(stream, content.GetOwnBlock());
    }
    palvex::detail::WriteDrawingChild(stream, format.GetPointer());
    size.Serialize(stream);
    referencePoint.Serialize(stream);
    const std::uint32_t version = stream.GetVersion();
    if (version < kSheetStyleVersion) {
        return;
    }
    stream.WriteDouble(scale);
    stream.WriteBool(flag);
    // From 5341 to 6003 the record ends with one plain number for the first style; from 6004 both
    // styles follow as graphics indices. Up to 5340 it has none of this, nor the scale and flag.
    if (version < kSheetGraphicsIndexVersion) {
        stream.WriteUnsignedInteger(firstGraphicsIndex);
        return;
    }
    WriteGraphicsIndex(stream, firstGraphicsIndex);
    WriteGraphicsIndex(stream, secondGraphicsIndex);
}

std::uint32_t RkDrawingSheet::Deserialize(RkDeserialization& stream) {
    if (RkStep::Deserialize(stream) == 0) {
        return FailPrcRead(stream);
    }
    // The chain stops at the first part that fails, and its order must match SerializeContent:
    // views, further blocks, own block.
    if (ReadsDrawingFullLists(stream) &&
        (!palvex::detail::ReadFactoryChildList(stream, kRkDrawingViewType, views) ||
         !palvex::detail::ReadFactoryChildList(stream, kRkDrawingBlockType, content.Blocks()) ||
         !ReadOwnBlock(stream, content))) {
        return 0;
    }
    std::uint32_t hasFormat = 0;
    if (stream.ReadBoolean(hasFormat) == 0) {
        return FailPrcRead(stream);
    }
    if (hasFormat != 0) {
        // Read into a fresh object and assigned when complete, so a failed read leaves the sheet's
        // format as it was. With no format written the old one stays too.
        const RkgCountedPtr<RkDrawingSheetFormat> read(new RkDrawingSheetFormat());
        if (!read || read->Deserialize(stream) == 0) {
            return FailPrcRead(stream);
        }
        format = read;
    }
    if (size.Deserialize(stream) == 0 || referencePoint.Deserialize(stream) == 0) {
        return FailPrcRead(stream);
    }
    const std::uint32_t version = stream.GetVersion();
    if (version < kSheetStyleVersion) {
        return 1;
    }
    double readScale = 0.0;
    // The scale is handed to SetScale before the flag is read, and a value it refuses fails the
    // whole record.
    if (stream.ReadDouble(readScale) == 0 || SetScale(readScale) != 0 || stream.ReadBool(flag) == 0) {
        return FailPrcRead(stream);
    }
    if (version < kSheetGraphicsIndexVersion) {
        std::uint32_t style = 0;
        // The stored index names a 16-bit session entry.
        if (stream.ReadUnsignedInteger(style) == 0 || style > kNoLineStyle) {
            return FailPrcRead(stream);
        }
        firstGraphicsIndex = static_cast<std::uint16_t>(style);
        return 1;
    }
    if (ReadGraphicsIndex(stream, &firstGraphicsIndex) == 0 || ReadGraphicsIndex(stream, &secondGraphicsIndex) == 0) {
        return FailPrcRead(stream);
    }
    // The second index is read even where it means nothing, to keep the stream in step, and then
    // replaced: from 6004 to 6008 the sheet gets kNoLineStyle, from 6009 it keeps the index read.
    if (version <= kLastMeaninglessStyleVersion) {
        secondGraphicsIndex = kNoLineStyle;
    }
    return 1;
}

// ---- clip frames ----

void RkDrwClipFrame::Serialize(RkSerialization& stream) const {
    // No type id goes in front: a view holds a frame of this one class and creates the object
    // itself before reading.
    box.Serialize(stream);
    palvex::detail::WriteDrawingGeometry(stream, curve.GetPointer());
    stream.WriteBool(firstFlag);
    stream.WriteBool(secondFlag);
    stream.WriteInteger(static_cast<std::int32_t>(kind));
    WriteGraphicsIndex(stream, graphicsIndex);
}

std::uint32_t RkDrwClipFrame::Deserialize(RkDeserialization& stream) {
    if (box.Deserialize(stream) == 0) {
        return FailPrcRead(stream);
    }
    // The curve goes straight into the member with no further check, unlike in RkDrwCurve, where
    // SetCurve can refuse it; null means none was written.
    if (!palvex::detail::ReadDrawingCurve(stream, curve)) {
        return 0;
    }
    std::int32_t value = -1;
    if (stream.ReadBool(firstFlag) == 0 || stream.ReadBool(secondFlag) == 0 || stream.ReadInteger(value) == 0 ||
        ReadGraphicsIndex(stream, &graphicsIndex) == 0) {
        return FailPrcRead(stream);
    }
    kind = static_cast<std::uint32_t>(value);
    return 1;
}

void RkDrwClipFrame::PrepareSerialize(RkSerializationWriteContext& context) const {
    // Serialize writes this index through WriteGraphicsIndex, so the style is registered with the
    // context first.
    context.PrepareWriteLineStyle(graphicsIndex);
}

// ---- views ----

void RkDrawingView::PrepareSerialize(RkSerializationWriteContext& context) {
    RkStep::PrepareSerialize(context);
    if (context.ShortMode == 0) {
        PrepareContent(content, context);
        for (std::uint32_t i = 0; i < objects.size; ++i) {
            palvex::detail::PrepareNativeObject(context, objects.data[i].GetPointer());
        }
    }
    // From here on the parts are written in short mode too, so their preparation stands outside
    // the check.
    palvex::detail::PrepareNativeObject(context, sourceLinkObject);
    palvex::detail::PrepareNativeObject(context, sourceObject.GetPointer());
    if (filter) {
        filter->PrepareSerialize(context);
    }
    if (clipFrame) {
        clipFrame->PrepareSerialize(context);
    }
}

void RkDrawingView::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkDrawingViewType);
    SerializeContent(stream);
}

void RkDrawingView::SerializeContent(RkSerialization& stream) {
    SerializeStepData(stream);
    if (!stream.IsShortMode()) {
        palvex::detail::WriteDrawingChildList(stream, content.Blocks());
        // These objects may be of different classes, so they go through WriteNativeObject instead
        // of WriteDrawingChildList. One without a native form becomes an empty entry, still
        // counted, and the reader drops empty entries.
        stream.WriteUnsignedInteger(objects.size);
        for (std::uint32_t i = 0; i < objects.size; ++i) {
            palvex::detail::WriteNativeObject(stream, objects.data[i].GetPointer());
        }
        palvex::detail::WriteDrawingChild(stream, content.GetOwnBlock());
    }
    palvex::detail::WriteNativeObject(stream, sourceObject.GetPointer());
    // A filter's own-format record reads back only below 6300: from there
    // none is written, and the write reports it rather than lose it.
    if (filter && stream.GetVersion() >= palvex::detail::kDrawingPrcFormVersion) {
        palvex::detail::DrawingWriteFailed(stream, "filter record not written from 6300");
        stream.WriteBoolean(0);
    } else {
        // A view without a filter comes here at any version and writes a Boolean 0 without failing
        // the output. Both branches write the Boolean, so the reader finds the clip frame in its
        // place.
        palvex::detail::WriteDrawingChild(stream, filter.GetPointer());
    }
    palvex::detail::WriteDrawingChild(stream, clipFrame.get());
    firstPlacementPoint.Serialize(stream);
    secondPlacementPoint.Serialize(stream);
    stream.WriteDouble(scale);
    stream.WriteDouble(angle);
    stream.WriteInteger(static_cast<std::int32_t>(kind));
}

std::uint32_t RkDrawingView::Deserialize(RkDeserialization& stream) {
    if (RkStep::Deserialize(stream) == 0) {
        return FailPrcRead(stream);
    }
    if (ReadsDrawingFullLists(stream)) {
        // Kind 0 lets the objects be of any class, matching WriteNativeObject on the other side,
        // while the blocks must be of the block type.
        const bool listed =
            palvex::detail::ReadFactoryChildList(stream, kRkDrawingBlockType, content.Blocks()) &&
            palvex::detail::ReadFactoryChildList(stream, 0, objects) && ReadOwnBlock(stream, content);
        if (!listed) {
            return 0;
        }
    }
    RkgCountedPtr<RkgCountedObjectWithType> source;
    if (!palvex::detail::ReadOptionalNativeObject(stream, 0, source)) {
        return 0;
    }
    // SetSourceObject can refuse the object, and that fails the read; when none was written it is
    // not called.
    if (source && SetSourceObject(source) != 0) {
        return FailPrcRead(stream);
    }
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return FailPrcRead(stream);
    }
    if (present != 0) {
        const RkgCountedPtr<RkFilter> read(new RkFilter());
        if (!read || read->Deserialize(stream) == 0) {
            return FailPrcRead(stream);
        }
        filter = read;
    }
    if (stream.ReadBoolean(present) == 0) {
        return FailPrcRead(stream);
    }
    if (present != 0) {
        // Until the view accepts the frame this pointer owns it, so a failed read or a refusal by
        // SetClipFrame deletes it on return.
        std::unique_ptr<RkDrwClipFrame> frame(new RkDrwClipFrame());
        if (!frame || frame->Read(stream) == 0) {
            return FailPrcRead(stream);
        }
        // A frame without kind has no place in a view.
        if (SetClipFrame(frame.get()) != 0) {
            return FailPrcRead(stream);
        }
        // The view owns the frame now, so it has to be let go here or it would be deleted twice.
        // Releasing it before SetClipFrame would leak a refused frame.
        frame.release();
    }
    double readScale = 0.0;
    double readAngle = 0.0;
    std::int32_t value = -1;
    // The setters stand last in the chain, so scale and angle are touched once all five fields
    // have been read, and a truncated record leaves them as they were. The two points are read
    // straight into their members and may have changed.
    if (firstPlacementPoint.Deserialize(stream) == 0 || secondPlacementPoint.Deserialize(stream) == 0 ||
        stream.ReadDouble(readScale) == 0 || stream.ReadDouble(readAngle) == 0 || stream.ReadInteger(value) == 0 ||
        SetScale(readScale) != 0 || SetAngle(readAngle) != 0) {
        return FailPrcRead(stream);
    }
    kind = static_cast<std::uint32_t>(value);
    return 1;
}
