#include "base/output/MessageFileScrambler.h"

#include <cstdlib>

namespace {

// The one process-wide square and its order.
std::uint8_t* globalSquare = nullptr;
int globalSize = 0;

std::size_t Cells(int n) { return static_cast<std::size_t>(n) * static_cast<std::size_t>(n); }

// A square of order n in the global slot, or null when it cannot be had.
std::uint8_t* GlobalSquareOfOrder(int n) {
    if (n <= 0) {
        return nullptr;
    }
    if (n != globalSize || globalSquare == nullptr) {
        std::free(globalSquare);
        globalSquare = static_cast<std::uint8_t*>(std::malloc(Cells(n)));
        globalSize = globalSquare != nullptr ? n : 0;
    }
    return globalSquare;
}

}  // namespace

void EncodeSquare(std::uint8_t* square, const std::uint8_t* key, int n) {
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            square[r * n + c] = key[(r + c) % n];
        }
    }
}

void DecodeSquare(std::uint8_t* square, const std::uint8_t* key, int n) {
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            square[key[(r + c) % n] * n + r] = static_cast<std::uint8_t>(c);
        }
    }
}

std::uint8_t* NewEncodeSquare(const std::uint8_t* key, int n) {
    auto* square = n > 0 ? static_cast<std::uint8_t*>(std::malloc(Cells(n))) : nullptr;
    if (square != nullptr) {
        EncodeSquare(square, key, n);
    }
    return square;
}

std::uint8_t* NewDecodeSquare(const std::uint8_t* key, int n) {
    auto* square = n > 0 ? static_cast<std::uint8_t*>(std::malloc(Cells(n))) : nullptr;
    if (square != nullptr) {
        DecodeSquare(square, key, n);
    }
    return square;
}

void SetEncodeSquare(const std::uint8_t* key, int n) {
    if (std::uint8_t* square = GlobalSquareOfOrder(n)) {
        EncodeSquare(square, key, n);
    }
}

void SetDecodeSquare(const std::uint8_t* key, int n) {
    if (std::uint8_t* square = GlobalSquareOfOrder(n)) {
        DecodeSquare(square, key, n);
    }
}

void FreeGlobalSquare() {
    std::free(globalSquare);
    globalSquare = nullptr;
    globalSize = 0;
}

void FreeGlobalSquare(std::uint8_t* square) {
    if (square == nullptr) {
        return;
    }
    if (square == globalSquare) {
        globalSquare = nullptr;
        globalSize = 0;
    }
    std::free(square);
}

void ScrambleBlock(const std::uint8_t* input, int length, const std::uint8_t* square, int n, std::uint8_t* output) {
    if (square == nullptr || length <= 0 || n <= 0) {
        return;
    }
    output[0] = input[0];
    std::uint8_t previous = output[0];
    for (int i = 1; i < length; ++i) {
        output[i] = square[(input[i] % n) * n + previous % n];
        previous = output[i];
    }
}

void UnscrambleBlock(const std::uint8_t* input, int length, const std::uint8_t* square, int n,
                     std::uint8_t* output) {
    if (square == nullptr || length <= 0 || n <= 0) {
        return;
    }
    for (int i = length - 1; i > 0; --i) {
        output[i] = square[(input[i] % n) * n + input[i - 1] % n];
    }
    output[0] = input[0];
}

void ScrambleWithGlobalSquare(const std::uint8_t* input, int length, std::uint8_t* output) {
    ScrambleBlock(input, length, globalSquare, globalSize, output);
}

void UnscrambleWithGlobalSquare(const std::uint8_t* input, int length, std::uint8_t* output) {
    UnscrambleBlock(input, length, globalSquare, globalSize, output);
}
