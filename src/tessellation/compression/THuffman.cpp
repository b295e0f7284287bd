#include "tessellation/compression/THuffman.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>
#include <type_traits>
#include <utility>

#include "base/util/ReservedPush.h"

namespace {

// The encoder's min-heap order: weight as signed 32-bit, then the symbol as a
// signed value of the node's width.
template <class T>
bool Precedes(const HuffmanNode<T>* x, const HuffmanNode<T>* y) {
    const auto wx = static_cast<std::int32_t>(x->weight);
    const auto wy = static_cast<std::int32_t>(y->weight);
    if (wx != wy) {
        return wx < wy;
    }
    return static_cast<T>(x->symbol) < static_cast<T>(y->symbol);
}

// 1-based binary heap, the push and sift rules of the format's encoder: the
// order of equal nodes decides the codes.
template <class T>
class NodeHeap {
public:
    explicit NodeHeap(std::size_t reserve) { slots.reserve(reserve + 1); slots.push_back(nullptr); }
    std::size_t Size() const { return slots.size() - 1; }
    void Push(HuffmanNode<T>* node) {
        slots.push_back(node);
        std::size_t n = Size();
        while (n > 1 && Precedes(node, slots[n / 2])) {
            std::swap(slots[n], slots[n / 2]);
            n /= 2;
        }
    }
    HuffmanNode<T>* Pop() {
        HuffmanNode<T>* top = slots[1];
        slots[1] = slots.back();
        slots.pop_back();
        const std::size_t n = Size();
        std::size_t i = 1;
        while (2 * i <= n) {
            std::size_t c = 2 * i;
            if (c + 1 <= n && !Precedes(slots[c], slots[c + 1])) {
                c = c + 1;
            }
            if (!Precedes(slots[c], slots[i])) {
                break;
            }
            std::swap(slots[i], slots[c]);
            i = c;
        }
        return top;
    }

private:
    std::vector<HuffmanNode<T>*> slots;
};

// A read cursor over the words of a bit buffer by bit position, for reading
// values several bits at a time; it takes the buffer's position and gives it
// back, so that the buffer's own reads go on where it stopped.
class WordCursor {
public:
    explicit WordCursor(const PrcWordBitStream& b) : words(&b.words), held(b.BitsHeld()) {
        position = b.bitPosition == 0 ? std::uint64_t{32} * b.readIndex
                                      : std::uint64_t{32} * (b.readIndex - 1) + b.bitPosition;
    }
    std::uint64_t Left() const { return position >= held ? 0 : held - position; }
    // The next k bits (k at most 32, all of them held), first read lowest.
    std::uint32_t Peek(std::uint32_t k) const {
        const auto w = static_cast<std::uint32_t>(position / 32);
        const auto offset = static_cast<std::uint32_t>(position % 32);
        std::uint64_t v = words->data[w] >> offset;
        if (offset + k > 32) {
            v |= std::uint64_t{words->data[w + 1]} << (32 - offset);
        }
        return static_cast<std::uint32_t>(v & ((std::uint64_t{1} << k) - 1));
    }
    void Skip(std::uint32_t k) { position += k; }
    std::uint64_t Position() const { return position; }
    std::uint64_t Held() const { return held; }
    void MoveTo(std::uint64_t bit) { position = bit; }
    void Store(PrcWordBitStream& b) const {
        b.bitPosition = static_cast<std::uint8_t>(position % 32);
        b.readIndex = static_cast<std::uint32_t>(position / 32) + (b.bitPosition != 0 ? 1 : 0);
        if (b.bitPosition != 0) {
            b.current = words->data[b.readIndex - 1];
        }
    }

private:
    const RkgArray<std::uint32_t>* words;
    std::uint64_t held;
    std::uint64_t position = 0;
};

// Bits looked at at once by the table decode: the marker and up to nine
// code bits, or, for a stream long enough to repay a larger table, up to
// kWidestTableBits, as many as its longest code takes: a code longer than
// the table goes on bit by bit through the tree.
constexpr std::uint32_t kTableBits = 10;
constexpr std::uint32_t kWidestTableBits = 14;
// Fewer values than this are decoded bit by bit: the table would cost more.
constexpr std::uint32_t kTableValues = 512;

using palvex::detail::Push;

}  // namespace

template <class T>
THuffman<T>::THuffman(std::uint8_t b, std::uint8_t unsignedValues, const PrcWordBitStream& source)
    : bits(source), tableSize(b < 32 ? std::uint32_t{1} << b : 0), symbolBits(b), isUnsigned(unsignedValues) {}

template <class T>
THuffman<T>::THuffman(std::uint8_t b, std::uint8_t unsignedValues, const RkgArray<T>& source)
    : values(source), tableSize(b < 32 ? std::uint32_t{1} << b : 0), symbolBits(b), isUnsigned(unsignedValues) {}

template <class T>
THuffman<T>::~THuffman() = default;

template <class T>
typename THuffman<T>::Node* THuffman<T>::NewNode() {
    if (nodesInBlock == nodeBlockSize) {
        nodeBlockSize = nodeBlockSize == 0 ? 16 : std::min<std::uint32_t>(2 * nodeBlockSize, 4096);
        nodes.push_back(std::make_unique<Node[]>(nodeBlockSize));
        nodesInBlock = 0;
    }
    return &nodes.back()[nodesInBlock++];
}

template <class T>
bool THuffman<T>::AllocateTable() {
    table.reset(new (std::nothrow) HuffmanCode[tableSize]());
    return table != nullptr;
}

template <class T>
std::uint32_t THuffman<T>::SymbolOf(T value) const noexcept {
    const std::int64_t v = value;
    const std::int64_t index = v < 0 ? v + tableSize : v;
    return index < 0 || index >= tableSize ? tableSize : static_cast<std::uint32_t>(index);
}

template <class T>
T THuffman<T>::ValueOf(std::uint32_t symbol) const noexcept {
    const T asSigned = static_cast<T>(symbol);
    if (isUnsigned == 0 && asSigned >= (std::int64_t{1} << (symbolBits - 1))) {
        return static_cast<T>(static_cast<std::int64_t>(symbol) - tableSize);
    }
    return asSigned;
}

template <class T>
bool THuffman<T>::CountFrequencies() {
    if (!WidthUsable() || !AllocateTable()) {
        return false;
    }
    if constexpr (sizeof(T) == 1) {
        // A byte has 256 values: each counted as it comes, then its symbol
        // once, without a symbol look-up per value.
        // Eight values a load, each byte counted from the register.
        std::uint32_t counts[256] = {};
        const T* in = values.data;
        const std::uint32_t total = values.size;
        std::uint32_t i = 0;
        for (; i + 8 <= total; i += 8) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, in + i, sizeof eight);
            for (int b = 0; b < 8; ++b) {
                ++counts[(eight >> (8 * b)) & 0xFFu];
            }
        }
        for (; i < total; ++i) {
            ++counts[static_cast<std::uint8_t>(in[i])];
        }
        for (std::uint32_t u = 0; u < 256; ++u) {
            if (counts[u] == 0) {
                continue;
            }
            const std::uint32_t s = SymbolOf(static_cast<T>(u));
            if (s >= tableSize) {
                return false;
            }
            table[s].frequency += counts[u];
        }
        return true;
    }
    // The values and the table in locals: a count stored could be the
    // array's size.
    const T* in = values.data;
    const std::uint32_t total = values.size;
    HuffmanCode* codes = table.get();
    for (std::uint32_t i = 0; i < total; ++i) {
        const std::uint32_t s = SymbolOf(in[i]);
        if (s >= tableSize) {
            return false;
        }
        ++codes[s].frequency;
    }
    return true;
}

template <class T>
bool THuffman<T>::BuildCodeTree() {
    NodeHeap<T> heap(64);
    for (std::uint32_t s = 0; s < tableSize; ++s) {
        if (table[s].frequency == 0) {
            continue;
        }
        Node* leaf = NewNode();
        leaf->symbol = static_cast<typename Node::Symbol>(s);
        leaf->weight = table[s].frequency;
        leaf->codeField = &table[s].code;
        leaf->lengthField = &table[s].length;
        heap.Push(leaf);
    }
    // The reader takes at most 65535 symbols (a 16-bit count).
    if (heap.Size() == 0 || heap.Size() > 0xFFFF) {
        return false;
    }
    symbolCount = static_cast<std::uint16_t>(heap.Size());
    while (heap.Size() >= 2) {
        Node* a = heap.Pop();
        Node* b = heap.Pop();
        Node* inner = NewNode();
        inner->weight = a->weight + b->weight;
        inner->child0 = a;
        inner->child1 = b;
        heap.Push(inner);
    }
    tree = heap.Pop();
    maxCodeLength = 0;
    return AssignCodes(tree, 1, 1);
}

template <class T>
bool THuffman<T>::AssignCodes(Node* node, std::uint32_t prefix, std::uint32_t depth) {
    if (node->codeField != nullptr) {
        *node->codeField = prefix;
        *node->lengthField = static_cast<std::uint8_t>(depth);
        if (depth > maxCodeLength) {
            maxCodeLength = static_cast<std::uint8_t>(depth);
        }
        return true;
    }
    if (depth + 1 > kHuffmanLongestCode) {
        return false;
    }
    if (node->child0 != nullptr && !AssignCodes(node->child0, prefix * 2, depth + 1)) {
        return false;
    }
    return node->child1 == nullptr || AssignCodes(node->child1, prefix * 2 + 1, depth + 1);
}

template <class T>
bool THuffman<T>::WriteCodeTable() {
    std::uint32_t w = 1;
    while ((std::uint32_t{1} << (w - 1)) < maxCodeLength) {
        ++w;
    }
    bits.WriteBits(symbolCount, symbolBits + 1u);
    bits.WriteBits(w, 8);
    for (std::uint32_t s = 0; s < tableSize; ++s) {
        if (table[s].frequency == 0) {
            continue;
        }
        bits.WriteBits(s, symbolBits);
        bits.WriteBits(table[s].length, w);
        bits.WriteBits(table[s].code, table[s].length);
    }
    return true;
}

template <class T>
bool THuffman<T>::Encode() {
    if (!WidthUsable()) {
        return false;
    }
    if (table == nullptr && !CountFrequencies()) {
        return false;
    }
    if (tree == nullptr && !BuildCodeTree()) {
        return false;
    }
    if (!WriteCodeTable()) {
        return false;
    }
    bits.WriteBits(values.size, 32);
    // Codes go most significant bit first into a stream that fills from bit
    // 0: each code reversed once, then written whole. Each symbol's entry is
    // its reversed code with its length in bits 32 up, 0 for a symbol
    // without code (which writes nothing): WriteBits takes no field wider
    // than a word.
    std::vector<std::uint64_t> codeEntries(tableSize, 0);
    for (std::uint32_t s = 0; s < tableSize; ++s) {
        const std::uint32_t n = table[s].length;
        if (n == 0 || n > 32) {
            continue;
        }
        std::uint32_t reversed = 0;
        for (std::uint32_t k = 0; k < n; ++k) {
            reversed |= ((table[s].code >> k) & 1u) << (n - 1 - k);
        }
        codeEntries[s] = std::uint64_t{reversed} | std::uint64_t{n} << 32;
    }
    // The codes go as WriteBits would put them one by one, gathered in a
    // local word and appended a word at a time, into room made once.
    std::uint64_t codeBits = 0;
    for (std::uint32_t s = 0; s < tableSize; ++s) {
        codeBits += std::uint64_t{table[s].frequency} * (table[s].length <= 32 ? table[s].length : 0);
    }
    const std::uint64_t words = bits.words.size + codeBits / 32 + 2;
    if (words <= 0xFFFFFFFFu) {
        bits.words.Reserve(static_cast<std::uint32_t>(words));
    }
    // A byte's 256 values map straight to their reversed code with its
    // length in bits 32 up (0: a symbol without code, which writes nothing),
    // a value outside the symbols to bit 63: one load a value.
    constexpr std::uint64_t kNotCodable = std::uint64_t{1} << 63;
    std::uint64_t byteEntries[sizeof(T) == 1 ? 256 : 1];
    // The longest code a byte value takes.
    std::uint32_t longest = 0;
    if constexpr (sizeof(T) == 1) {
        for (std::uint32_t u = 0; u < 256; ++u) {
            const std::uint32_t s = SymbolOf(static_cast<T>(u));
            byteEntries[u] = s >= tableSize ? kNotCodable : codeEntries[s];
            const auto n = static_cast<std::uint32_t>(byteEntries[u] >> 32);
            if (s < tableSize && n > longest) {
                longest = n;
            }
        }
    }
    std::uint64_t held = bits.current;
    std::uint32_t position = bits.bitPosition;
    std::uint32_t* out = bits.words.data;
    std::uint32_t count = bits.words.size;
    std::uint32_t room = bits.words.capacity;
    // The values in locals: a word stored could be the array's size.
    const T* in = values.data;
    const std::uint32_t total = values.size;
    const std::uint64_t* entries = codeEntries.data();
    const auto flush = [&]() {
        if (count < room) {
            out[count++] = static_cast<std::uint32_t>(held);
        } else {
            bits.words.size = count;
            bits.words.Append(static_cast<std::uint32_t>(held));
            out = bits.words.data;
            count = bits.words.size;
            room = bits.words.capacity;
        }
        held >>= 32;
        position -= 32;
    };
    bool coded = true;
    std::uint32_t i = 0;
    if constexpr (sizeof(T) == 1) {
        // Codes of at most 16 bits go two at a time: from a position below
        // 32 both fit the 64 held bits, and one word at most is then full.
        // A pair with a value outside the symbols is left to the loop below,
        // which stops where it always has.
        if (longest <= 16) {
            for (; i + 1 < total; i += 2) {
                const std::uint64_t a = byteEntries[static_cast<std::uint8_t>(in[i])];
                const std::uint64_t b = byteEntries[static_cast<std::uint8_t>(in[i + 1])];
                if (((a | b) & kNotCodable) != 0) {
                    break;
                }
                held |= (a & 0xFFFFFFFFu) << position;
                position += static_cast<std::uint32_t>(a >> 32);
                held |= (b & 0xFFFFFFFFu) << position;
                position += static_cast<std::uint32_t>(b >> 32);
                if (position >= 32) {
                    flush();
                }
            }
        }
    }
    for (; i < total; ++i) {
        std::uint64_t entry;
        if constexpr (sizeof(T) == 1) {
            entry = byteEntries[static_cast<std::uint8_t>(in[i])];
            if ((entry & kNotCodable) != 0) {
                coded = false;
                break;
            }
        } else {
            const std::uint32_t s = SymbolOf(in[i]);
            if (s >= tableSize) {
                coded = false;
                break;
            }
            entry = entries[s];
        }
        held |= (entry & 0xFFFFFFFFu) << position;
        position += static_cast<std::uint32_t>(entry >> 32);
        if (position >= 32) {
            flush();
        }
    }
    bits.words.size = count;
    bits.current = static_cast<std::uint32_t>(held);
    bits.bitPosition = static_cast<std::uint8_t>(position);
    if (!coded) {
        return false;
    }
    bits.FlushBits();
    return true;
}

template <class T>
bool THuffman<T>::ReadCodeTable() {
    if (!WidthUsable()) {
        return false;
    }
    std::uint32_t count = 0;
    std::uint32_t w = 0;
    if (bits.ReadBits(symbolBits + 1u, count) != 0 || count > 0xFFFF || bits.ReadBits(8, w) != 0 || w > 32) {
        return false;
    }
    // Each entry takes at least its symbol and a length: a count beyond the
    // bits left is damage, caught before anything is sized.
    if (std::uint64_t{count} * (symbolBits + w) > bits.BitsLeft()) {
        return false;
    }
    if (!AllocateTable()) {
        return false;
    }
    symbolCount = static_cast<std::uint16_t>(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t s = 0;
        std::uint32_t length = 0;
        std::uint32_t code = 0;
        if (bits.ReadBits(symbolBits, s) != 0 || bits.ReadBits(w, length) != 0 || length > kHuffmanLongestCode ||
            bits.ReadBits(length, code) != 0) {
            return false;
        }
        table[s].code = code;
        table[s].length = static_cast<std::uint8_t>(length);
        if (length > maxCodeLength) {
            maxCodeLength = static_cast<std::uint8_t>(length);
        }
    }
    return true;
}

template <class T>
bool THuffman<T>::BuildDecodeTree() {
    tree = NewNode();
    for (std::uint32_t s = 0; s < tableSize; ++s) {
        const HuffmanCode& c = table[s];
        if (c.length == 0) {
            continue;
        }
        Node* at = tree;
        std::uint32_t k = c.length - 1u;
        for (;;) {
            // k = 0 is the one-symbol code: its leaf is child 0 of the root.
            const bool one = k >= 1 && ((c.code >> (k - 1)) & 1u) != 0;
            Node*& child = one ? at->child1 : at->child0;
            if (k <= 1) {
                child = NewNode();
                child->symbol = static_cast<typename Node::Symbol>(s);
                break;
            }
            if (child == nullptr) {
                child = NewNode();
            }
            at = child;
            --k;
        }
    }
    return true;
}

template <class T>
bool THuffman<T>::Decode() {
    if (table == nullptr && !ReadCodeTable()) {
        return false;
    }
    if (tree == nullptr && !BuildDecodeTree()) {
        return false;
    }
    std::uint32_t n = 0;
    if (bits.ReadBits(32, n) != 0) {
        return false;
    }
    // Every value takes at least its marker bit.
    if (n > bits.BitsLeft()) {
        return false;
    }
    const Node* single = nullptr;
    if (n > 0) {
        // A table without a symbol cannot code a value.
        if (symbolCount == 0 || (tree->child0 == nullptr && tree->child1 == nullptr)) {
            return false;
        }
        if (symbolCount == 1) {
            single = tree->child1 != nullptr ? tree->child1 : tree->child0;
            if (single->child0 != nullptr || single->child1 != nullptr) {
                return false;
            }
        }
    }
    RkgArray<T> decoded;
    try {
        decoded.Reserve(n);
    } catch (...) {
        return false;
    }
    // For many values, a table over the next tableBits bits gives each
    // value whose marker and code fit in them with its length, the walk of
    // the tree bit by bit done once per pattern; a longer code goes on from
    // the node the table reached, a bit at a time from the cursor. Any
    // other value (a damaged code, or one the buffer's last bits cut short)
    // is read bit by bit as before, so both give the same values and the
    // same failures.
    struct Entry {
        const Node* node = nullptr;
        std::uint32_t length = 0;
        bool leaf = false;
        T value{};  // of a leaf
    };
    const auto isLeaf = [](const Node* at) { return at->child0 == nullptr && at->child1 == nullptr; };
    std::vector<Entry> table;
    // The leaves of the table again, eight bytes each, 0 where the pattern
    // reaches no leaf: the value in the low bits (a value's width each), the
    // bits it takes at kTaken and its code's length at kFirstLength. While
    // the bits after the codes taken hold a whole further one and the low
    // bits below kTaken room for its value, that value follows, kTaken
    // counts its code too and kFurther how many follow, so that a pattern of
    // short codes gives two values in one look-up, or five of a character;
    // each is the very leaf the table gives the pattern after the codes
    // before it. The decode stores the low kStored values' worth of the leaf
    // at once.
    std::vector<std::uint64_t> leaves;
    constexpr std::uint32_t kValueBits = 8 * sizeof(T);
    constexpr std::uint32_t kTaken = sizeof(T) == 1 ? 40 : 32;
    constexpr std::uint32_t kSlots = kTaken / kValueBits;
    constexpr std::uint32_t kStored = sizeof(T) == 1 ? 8 : 2;
    using StoredWord = std::conditional_t<sizeof(T) == 1, std::uint64_t, std::uint32_t>;
    static_assert(kStored * sizeof(T) == sizeof(StoredWord));
    constexpr std::uint64_t kValueMask = (std::uint64_t{1} << kValueBits) - 1;
    constexpr std::uint32_t kFurther = kTaken + 8;
    constexpr std::uint32_t kFirstLength = 56;
    // A code of L bits (marker included) stands for about 2^(1 - L) of the
    // values. Each bit past kTableBits doubles the table and its misses in
    // the cache, so it is taken only while the codes longer than the table
    // stand for a sixteenth of the values or more, and the values are eight
    // times the entries or more.
    std::uint32_t tableBits = kTableBits;
    if (single == nullptr && n >= kTableValues && maxCodeLength > kTableBits) {
        // The share of each length, in units of 2^-kHuffmanLongestCode.
        std::uint64_t share[kHuffmanLongestCode + 1] = {};
        for (std::uint32_t s = 0; s < tableSize; ++s) {
            const std::uint32_t length = this->table[s].length;
            if (length >= 1 && length <= kHuffmanLongestCode) {
                share[length] += std::uint64_t{1} << (kHuffmanLongestCode + 1 - length);
            }
        }
        const auto longer = [&](std::uint32_t bits) {
            std::uint64_t sum = 0;
            for (std::uint32_t length = bits + 1; length <= kHuffmanLongestCode; ++length) {
                sum += share[length];
            }
            return sum;
        };
        while (tableBits < maxCodeLength && tableBits < kWidestTableBits && (n >> (tableBits + 4)) != 0 &&
               longer(tableBits) >= (std::uint64_t{1} << (kHuffmanLongestCode - 4))) {
            ++tableBits;
        }
    }
    if (single == nullptr && n >= kTableValues) {
        table.resize(std::size_t{1} << tableBits);
        leaves.assign(std::size_t{1} << tableBits, 0);
        // A pattern walks from the root a bit at a time past its marker and
        // stops at a missing child, a leaf or the table's width. Every
        // pattern whose low `used` bits are a node's path stops there, so the
        // tree is walked once, to that width, each stop filling the patterns
        // that share its path. The pending nodes are held in an array: one
        // sibling per level, the width bounding the levels.
        struct Pending {
            const Node* node;
            std::uint32_t used;
            std::uint32_t path;
        };
        Pending pending[2 * kWidestTableBits + 2];
        std::uint32_t pendingCount = 0;
        if (tree->child0 != nullptr || tree->child1 != nullptr) {
            pending[pendingCount++] = {tree, 1, 1};
        }
        while (pendingCount > 0) {
            const Pending p = pending[--pendingCount];
            if (p.node != tree && (isLeaf(p.node) || p.used >= tableBits)) {
                const bool leaf = isLeaf(p.node);
                const Entry e{p.node, p.used, leaf, leaf ? ValueOf(p.node->symbol) : T{}};
                const std::uint64_t packed = leaf ? std::uint64_t{p.used} << kFirstLength |
                                                        std::uint64_t{p.used} << kTaken |
                                                        (static_cast<std::uint16_t>(e.value) & kValueMask)
                                                  : 0;
                for (std::size_t pattern = p.path; pattern < table.size(); pattern += std::size_t{1} << p.used) {
                    table[pattern] = e;
                    leaves[pattern] = packed;
                }
                continue;
            }
            if (p.node->child1 != nullptr) {
                pending[pendingCount++] = {p.node->child1, p.used + 1, p.path | 1u << p.used};
            }
            if (p.node->child0 != nullptr) {
                pending[pendingCount++] = {p.node->child0, p.used + 1, p.path};
            }
        }
        // The bits past a leaf's code, zero above the table's width, reach
        // the same leaf as the whole next pattern when its length fits in
        // them: the walk reads no bit past its length. A pattern below this
        // one may have values joined already; its first value and length
        // stay as they were.
        for (std::uint32_t pattern = 1; pattern < leaves.size(); pattern += 2) {
            const std::uint64_t first = leaves[pattern];
            if (first == 0) {
                continue;
            }
            std::uint64_t values = first & kValueMask;
            auto taken = static_cast<std::uint32_t>(first >> kFirstLength);
            std::uint32_t further = 0;
            while (further + 1 < kSlots && taken < tableBits) {
                const std::uint32_t rest = pattern >> taken;
                const std::uint64_t next = (rest & 1u) != 0 ? leaves[rest] : 0;
                const auto nextUsed = static_cast<std::uint32_t>(next >> kFirstLength);
                if (next == 0 || nextUsed > tableBits - taken) {
                    break;
                }
                ++further;
                values |= (next & kValueMask) << (kValueBits * further);
                taken += nextUsed;
            }
            leaves[pattern] = values | std::uint64_t{taken} << kTaken | std::uint64_t{further} << kFurther |
                              (first >> kFirstLength) << kFirstLength;
        }
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!table.empty()) {
            WordCursor cursor(bits);
            // Leaves go through a pointer of their own into the storage
            // reserved for all n values: appended one by one, a store of a
            // character could alias the array's size and make it be read
            // again.
            T* storage = decoded.data;
            std::uint32_t count = decoded.size;
            // Leaves come from the pair of words at the cursor, loaded again
            // only when the cursor passes into the next word: the second is
            // needed only when a pattern crosses into it, which the bits held
            // guarantee exists; at the last word, that word stands in for it,
            // its bits shifted out unused.
            const std::uint32_t* const words = bits.words.data;
            const std::uint32_t lastWord = bits.words.size - 1;
            const std::uint64_t held = cursor.Held();
            std::uint64_t position = cursor.Position();
            const auto pairAt = [&](std::uint32_t w) {
                return std::uint64_t{words[w < lastWord ? w + 1 : lastWord]} << 32 | words[w];
            };
            std::uint32_t pairWord = 0;
            std::uint64_t pair = 0;
            if (position + tableBits <= held) {
                pairWord = static_cast<std::uint32_t>(position >> 5);
                pair = pairAt(pairWord);
            }
            for (; i < n && position + tableBits <= held; ++i) {
                if (static_cast<std::uint32_t>(position >> 5) != pairWord) {
                    pairWord = static_cast<std::uint32_t>(position >> 5);
                    pair = pairAt(pairWord);
                }
                const std::uint32_t pattern =
                    static_cast<std::uint32_t>(pair >> (position & 31)) & ((1u << tableBits) - 1);
                const std::uint64_t leaf = leaves[pattern];
                if (leaf != 0) {
                    // While as many values are owed as the store writes,
                    // every slot is written and the count moves by what the
                    // pattern held: as good as random to a branch, so it is
                    // not one. A slot not held is overwritten by the next.
                    if (i + kStored - 1 < n) [[likely]] {
                        const auto further = static_cast<std::uint32_t>(leaf >> kFurther) & 7u;
                        const auto slots = static_cast<StoredWord>(leaf);
                        std::memcpy(storage + count, &slots, sizeof(slots));
                        count += 1 + further;
                        i += further;
                        position += (leaf >> kTaken) & 0xFFu;
                    } else {
                        storage[count++] = static_cast<T>(static_cast<std::uint16_t>(leaf & kValueMask));
                        position += leaf >> kFirstLength;
                    }
                    continue;
                }
                cursor.MoveTo(position);
                const Entry& e = table[pattern];
                if (e.node == nullptr) {
                    break;
                }
                decoded.size = count;
                WordCursor ahead = cursor;
                ahead.Skip(e.length);
                const Node* at = e.node;
                while (at != nullptr && !isLeaf(at) && ahead.Left() > 0) {
                    at = ahead.Peek(1) != 0 ? at->child1 : at->child0;
                    ahead.Skip(1);
                }
                if (at == nullptr || !isLeaf(at)) {
                    break;
                }
                cursor = ahead;
                position = cursor.Position();
                Push(decoded, ValueOf(at->symbol));
                storage = decoded.data;
                count = decoded.size;
            }
            decoded.size = count;
            cursor.MoveTo(position);
            cursor.Store(bits);
            if (i == n) {
                break;
            }
        }
        std::uint32_t bit = 0;
        if (bits.ReadBit(bit) != 0 || bit != 1) {
            return false;
        }
        const Node* at = single;
        if (at == nullptr) {
            at = tree;
            while (at->child0 != nullptr || at->child1 != nullptr) {
                if (bits.ReadBit(bit) != 0) {
                    return false;
                }
                at = bit != 0 ? at->child1 : at->child0;
                if (at == nullptr) {
                    return false;
                }
            }
            // A node reached without children is a leaf only when the table
            // put one there; the bare root is not.
            if (at == tree) {
                return false;
            }
        }
        Push(decoded, ValueOf(at->symbol));
    }
    std::swap(values.data, decoded.data);
    std::swap(values.size, decoded.size);
    std::swap(values.capacity, decoded.capacity);
    return true;
}

template class THuffman<char>;
template class THuffman<short>;
