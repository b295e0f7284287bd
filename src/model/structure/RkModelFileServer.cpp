// The serving-side model file's kinds and the operations it forwards to the
// model file it stands for.
#include "model/structure/RkModelFileServer.h"

RKG_DEFINE_KIND(RkModelFileServer, kType)

RkModelFile& RkModelFileServer::Served() const { return *servedModelFile.Get(); }

void RkModelFileServer::PrepareSerialize(RkSerializationWriteContext& context) { Served().PrepareSerialize(context); }

std::uint32_t RkModelFileServer::Write(void* argument) { return Served().Write(argument); }

void RkModelFileServer::Serialize(RkSerialization& stream) { Served().Serialize(stream); }

std::uint32_t RkModelFileServer::Deserialize(RkDeserialization& stream) { return Served().Deserialize(stream); }

void RkModelFileServer::SetNameOrDefault(const RkString& name) { Served().SetNameOrDefault(name); }

const RkWChar* RkModelFileServer::ModelName() const { return Served().ModelName(); }

void RkModelFileServer::SetModellerInformation(RkModellerInformation* modellerInformation, const RkString& name,
                                               double value1, double value2, double unit, double value8,
                                               double value16, double value32, std::uint16_t flagValue) {
    Served().SetModellerInformation(modellerInformation, name, value1, value2, unit, value8, value16, value32,
                                    flagValue);
}

double RkModelFileServer::DoubleValue1() const { return Served().DoubleValue1(); }

double RkModelFileServer::DoubleValue2() const { return Served().DoubleValue2(); }

double RkModelFileServer::DoubleValue16() const { return Served().DoubleValue16(); }

double RkModelFileServer::Unit() const { return Served().Unit(); }

double RkModelFileServer::DoubleValue8() const { return Served().DoubleValue8(); }

double RkModelFileServer::DoubleValue32() const { return Served().DoubleValue32(); }

std::uint16_t RkModelFileServer::FlagValue() const { return Served().FlagValue(); }

double RkModelFileServer::ModelSize() { return Served().ModelSize(); }

Box3* RkModelFileServer::ComputeBoundingBox(Box3* box) {
    Served().ComputeBoundingBox(box);
    return box;
}

void RkModelFileServer::SetBoundingBoxes(bool flag) { Served().SetBoundingBoxes(flag); }

bool RkModelFileServer::IsBoundingBoxValid() { return Served().IsBoundingBoxValid(); }

void RkModelFileServer::ResetBoundingBoxes() { Served().ResetBoundingBoxes(); }

RkModelFile::DefinitionList& RkModelFileServer::ProductDefinitions() { return Served().ProductDefinitions(); }

void RkModelFileServer::AddProductDefinition(RkProductDefinition* definition) {
    Served().AddProductDefinition(definition);
}

std::uint32_t RkModelFileServer::RemoveProductDefinition(const RkgCountedPtr<RkProductDefinition>& definition) {
    return Served().RemoveProductDefinition(definition);
}

std::uint32_t RkModelFileServer::GetProductDefinitionIndex(const RkProductDefinition* definition) const {
    return Served().GetProductDefinitionIndex(definition);
}

std::uint32_t RkModelFileServer::EntityCount() { return Served().EntityCount(); }

std::uint32_t RkModelFileServer::TessellatedEntityCount() { return Served().TessellatedEntityCount(); }

RkProductOccurenceList& RkModelFileServer::ProductOccurences() { return Served().ProductOccurences(); }

bool RkModelFileServer::HasNoContent() { return Served().HasNoContent(); }

bool RkModelFileServer::HasNoEntities() { return Served().HasNoEntities(); }

bool RkModelFileServer::HasNoDrawingContent() { return Served().HasNoDrawingContent(); }

void RkModelFileServer::SetModellerInformation(RkModellerInformation* information) {
    Served().ModellerInformationHolder() = information;
}

RkgOwnedPtr<RkModellerInformation>& RkModelFileServer::ModellerInformation() {
    return Served().ModellerInformationHolder();
}

void RkModelFileServer::SetDefaultProductInformation(const RkProductInformationGeneric& information) {
    Served().ProductInformation() = information;
}

RkProductInformationGeneric& RkModelFileServer::DefaultProductInformation() { return Served().ProductInformation(); }
