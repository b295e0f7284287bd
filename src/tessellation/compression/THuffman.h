#pragma once
// Static Huffman coder of the compressed 3D tessellation over symbols of a
// fixed width b. The code table travels in front of the coded values; codes
// are written most significant bit first behind a marker bit 1. A coder is
// used once: built over values and encoded, or built over bits and decoded.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/compression/PrcWordBitStream.h"

struct HuffmanCode {
    std::uint32_t frequency = 0;
    // Right-aligned; its top bit is the marker.
    std::uint32_t code = 0;
    // Marker included; 0: the symbol has no code.
    std::uint8_t length = 0;
};

template <class T>
struct HuffmanNode {
    using Symbol = std::make_unsigned_t<T>;
    Symbol symbol = 0;
    std::uint32_t weight = 0;
    std::uint32_t* codeField = nullptr;
    std::uint8_t* lengthField = nullptr;
    HuffmanNode* child0 = nullptr;
    HuffmanNode* child1 = nullptr;
};

// The code field is 32 bits wide: longer codes are refused both ways.
constexpr std::uint32_t kHuffmanLongestCode = 32;

template <class T>
class PALVEX_API THuffman {
public:
    using Node = HuffmanNode<T>;

    // Decoder over a copy of the source bits.
    THuffman(std::uint8_t b, std::uint8_t isUnsigned, const PrcWordBitStream& source);
    // Encoder over a copy of the source values.
    THuffman(std::uint8_t b, std::uint8_t isUnsigned, const RkgArray<T>& source);
    THuffman(const THuffman&) = delete;
    THuffman& operator=(const THuffman&) = delete;

    virtual bool WriteCodeTable();
    virtual bool ReadCodeTable();
    virtual ~THuffman();
    virtual bool CountFrequencies();

    // Fill bits from values (flushed), or values from bits.
    bool Encode();
    bool Decode();

    bool BuildCodeTree();
    bool AssignCodes(Node* node, std::uint32_t prefix, std::uint32_t depth);
    bool BuildDecodeTree();

    // Symbol index of a value (tableSize or more when not codable) and back.
    std::uint32_t SymbolOf(T value) const noexcept;
    T ValueOf(std::uint32_t symbol) const noexcept;

    RkgArray<T> values;
    PrcWordBitStream bits;
    Node* tree = nullptr;
    std::unique_ptr<HuffmanCode[]> table;
    std::uint32_t tableSize = 0;
    std::uint16_t symbolCount = 0;
    std::uint8_t symbolBits = 0;
    std::uint8_t maxCodeLength = 0;
    std::uint8_t isUnsigned = 0;

private:
    Node* NewNode();
    bool AllocateTable();
    bool WidthUsable() const noexcept { return symbolBits >= 1 && symbolBits <= 8 * sizeof(T); }

    // Every node of the tree, so that a damaged table that replaces a subtree
    // frees it all the same. They come in blocks, each twice the last: a
    // table of a thousand symbols makes two thousand nodes, and an
    // allocation each costs more than decoding a small block.
    std::vector<std::unique_ptr<Node[]>> nodes;
    std::uint32_t nodesInBlock = 0;
    std::uint32_t nodeBlockSize = 0;
};

extern template class THuffman<char>;
extern template class THuffman<short>;
