// What the PRC load asks of a model file: its model read and the product
// definitions without items.

#include "model/RkModelFile.h"
#include "model/RkProductDefinition.h"

std::uint32_t RkModelFile::Deserialize(RkDeserialization& /*stream*/) { return 0; }

void RkModelFile::CollectProductDefinitionsWithoutItems(RkgArray<RkProductDefinition*>& out) {
    out.size = 0;
    const DefinitionList& definitions = ProductDefinitions();
    for (std::uint32_t i = 0; i < definitions.size; ++i) {
        RkProductDefinition* const definition = definitions.data[i].GetPointer();
        if (definition != nullptr && definition->RepresentationItems().size == 0) {
            out.Append(definition);
        }
    }
}
