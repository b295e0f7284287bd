// What the PRC load asks of a model file: the product definitions without
// items. The model read itself is a stream form and is defined with the PRC
// model-file reader.

#include "model/RkModelFile.h"
#include "model/RkProductDefinition.h"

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
