// The serializer's and the deserializer's access to the current topology item
// table of their context.

#include "streaming/NativeTopologyAccess.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"

namespace {

// The two overloads let the helpers below be written once: the stream's type selects the write or
// the read context. The stream is const but the tables come back mutable, which is how const
// helpers can still register items.
TopoContextTables* ListOf(const RkSerialization& stream) {
    RkSerializationWriteContext* const context = stream.GetWriteContext();
    return context != nullptr ? &context->TopoContexts() : nullptr;
}

TopoContextTables* ListOf(const RkDeserialization& stream) {
    RkDeserializationContext* const context = stream.GetReadContext();
    return context != nullptr ? &context->TopoContexts() : nullptr;
}

// Without a write context the item is dropped silently, and FindWrittenTopoIndex then answers -1
// for it.
template <class Stream>
void Register(const Stream& stream, std::uint8_t kind, const void* item) {
    if (TopoContextTables* const list = ListOf(stream)) {
        list->RegisterWrittenItem(kind, item);
    }
}

// Takes a mutable item, unlike Register, because the read side later hands the same pointer back
// to callers that may go on filling it.
void Append(const RkDeserialization& stream, std::uint8_t kind, void* item) {
    if (TopoContextTables* const list = ListOf(stream)) {
        list->AddReadItem(kind, item);
    }
}

// A null answer can mean that no read context is bound. The index is passed on as it is, so its
// range is a matter for the table and not for this helper.
void* ReadItem(const RkDeserialization& stream, std::uint8_t kind, std::uint32_t index) {
    const TopoContextTables* const list = ListOf(stream);
    return list != nullptr ? list->GetReadItem(kind, index) : nullptr;
}

// A field of the current table; `fallback` without a list.
template <class Stream, class Get, class T>
T Field(const Stream& stream, Get get, T fallback) {
    // T is deduced from the fallback as well as used for the result, which is why callers cast
    // nullptr to the exact pointer type and write std::uint8_t{0}: a bare nullptr or 0 would make
    // T std::nullptr_t or int.
    const TopoContextTables* const list = ListOf(stream);
    return list != nullptr ? (list->*get)() : fallback;
}

using Table = RkTopoItemTable;

}  // namespace

// Items travel as untyped pointers, so the compiler cannot catch a mix-up of kinds. The constant
// in each wrapper must be the one its Add and ByIndex counterparts use on the reading side: an
// edge registered under kEdge is read back through AddEdge and GetEdgeByIndex.
void RkSerialization::RegisterWrittenVertex(const void* item) { Register(*this, Table::kVertex, item); }
void RkSerialization::RegisterWrittenEdge(const void* item) { Register(*this, Table::kEdge, item); }
void RkSerialization::RegisterWrittenCoEdge(const void* item) { Register(*this, Table::kCoEdge, item); }
void RkSerialization::RegisterWrittenCurve(const void* item) { Register(*this, Table::kCurve, item); }
void RkSerialization::RegisterWrittenSurface(const void* item) { Register(*this, Table::kSurface, item); }
void RkSerialization::RegisterWrittenLoop(const void* item) { Register(*this, Table::kLoop, item); }
void RkSerialization::RegisterWrittenFace(const void* item) { Register(*this, Table::kFace, item); }
void RkSerialization::RegisterWrittenShell(const void* item) { Register(*this, Table::kShell, item); }
void RkSerialization::RegisterWrittenConnex(const void* item) { Register(*this, Table::kConnex, item); }

// No write context gives -1. Callers must test for it before using the signed answer as an index.
std::int32_t RkSerialization::FindWrittenTopoIndex(const void* item) const {
    const TopoContextTables* const list = ListOf(*this);
    return list != nullptr ? list->FindWrittenIndex(item) : -1;
}

// The kind is ignored and the search goes by address alone, so the same pointer gives the same
// answer whether it is asked for as an edge or as a face.
std::int32_t RkSerialization::FindWrittenTopoIndex(std::uint8_t /*kind*/, const void* item) const {
    return FindWrittenTopoIndex(item);
}

RkTopoContext* RkSerialization::GetCurrentTopoContext() const {
    return Field(*this, &TopoContextTables::GetTopoContext, static_cast<RkTopoContext*>(nullptr));
}

RkShell* RkSerialization::GetCurrentShell() const {
    return Field(*this, &TopoContextTables::GetCurrentShell, static_cast<RkShell*>(nullptr));
}

RkMapPtrToPtr* RkSerialization::GetCurrentCoEdgeToFaceMap() const {
    return Field(*this, &TopoContextTables::GetCurrentCoEdgeToFaceMap, static_cast<RkMapPtrToPtr*>(nullptr));
}

// The fallback 0 is also a value the field can hold, so a caller cannot tell from it that the
// context is missing.
std::uint8_t RkSerialization::GetCurrentFaceOrientation() const {
    return Field(*this, &TopoContextTables::GetCurrentFaceOrientation, std::uint8_t{0});
}

// Without a read context nothing is stored, and the matching ByIndex getter then answers null too,
// so neither side reports the loss.
void RkDeserialization::AddVertex(void* item) { Append(*this, Table::kVertex, item); }
void RkDeserialization::AddEdge(void* item) { Append(*this, Table::kEdge, item); }
void RkDeserialization::AddCoEdge(void* item) { Append(*this, Table::kCoEdge, item); }
void RkDeserialization::AddCurve(void* item) { Append(*this, Table::kCurve, item); }
void RkDeserialization::AddSurface(void* item) { Append(*this, Table::kSurface, item); }
void RkDeserialization::AddLoop(void* item) { Append(*this, Table::kLoop, item); }
void RkDeserialization::AddFace(void* item) { Append(*this, Table::kFace, item); }
void RkDeserialization::AddShell(void* item) { Append(*this, Table::kShell, item); }
void RkDeserialization::AddConnex(void* item) { Append(*this, Table::kConnex, item); }

// The result is untyped: the caller casts it to the type that was added under the same kind. A
// cast chosen for another kind would compile and misread the object.
void* RkDeserialization::GetVertexByIndex(std::uint32_t index) const { return ReadItem(*this, Table::kVertex, index); }
void* RkDeserialization::GetEdgeByIndex(std::uint32_t index) const { return ReadItem(*this, Table::kEdge, index); }
void* RkDeserialization::GetCoEdgeByIndex(std::uint32_t index) const { return ReadItem(*this, Table::kCoEdge, index); }
void* RkDeserialization::GetCurveByIndex(std::uint32_t index) const { return ReadItem(*this, Table::kCurve, index); }
void* RkDeserialization::GetSurfaceByIndex(std::uint32_t index) const {
    return ReadItem(*this, Table::kSurface, index);
}
void* RkDeserialization::GetLoopByIndex(std::uint32_t index) const { return ReadItem(*this, Table::kLoop, index); }
void* RkDeserialization::GetFaceByIndex(std::uint32_t index) const { return ReadItem(*this, Table::kFace, index); }
void* RkDeserialization::GetShellByIndex(std::uint32_t index) const { return ReadItem(*this, Table::kShell, index); }
void* RkDeserialization::GetConnexByIndex(std::uint32_t index) const { return ReadItem(*this, Table::kConnex, index); }

RkShell* RkDeserialization::GetCurrentShell() const {
    return Field(*this, &TopoContextTables::GetCurrentShell, static_cast<RkShell*>(nullptr));
}

RkMapPtrToPtr* RkDeserialization::GetCurrentCoEdgeToFaceMap() const {
    return Field(*this, &TopoContextTables::GetCurrentCoEdgeToFaceMap, static_cast<RkMapPtrToPtr*>(nullptr));
}

std::uint8_t RkDeserialization::GetCurrentFaceOrientation() const {
    return Field(*this, &TopoContextTables::GetCurrentFaceOrientation, std::uint8_t{0});
}

// Gives direct access to the table for work that the wrappers above do not offer. The pointer is
// borrowed from the context, so it must not be deleted by the caller.
RkTopoItemTable* palvex::detail::CurrentWriteTable(const RkSerialization& stream) {
    const TopoContextTables* const list = ListOf(stream);
    return list != nullptr ? list->GetCurrentTopoItemTable() : nullptr;
}

RkTopoItemTable* palvex::detail::CurrentReadTable(const RkDeserialization& stream) {
    const TopoContextTables* const list = ListOf(stream);
    return list != nullptr ? list->GetCurrentTopoItemTable() : nullptr;
}

// Works on the current table itself instead of going through TopoContextTables as the Add methods
// do. When there is no current table the item is not held and the caller is not told.
void palvex::detail::HoldReadTopoItem(RkDeserialization& stream, std::uint8_t kind, RkgCountedObject* item,
                                      void* entry) {
    if (RkTopoItemTable* const table = CurrentReadTable(stream)) {
        table->HoldReadItem(kind, item, entry);
    }
}
