/*
 * Gives triangles like the plain point and normal walk, but marks those with a single normal
 * instead of repeating it. Every GetNext form goes through Take, which fills current, the marked
 * flag and, when asked, texture positions and colours. The pointer forms then resolve these
 * through ToPointers and ToTexturePointers, so they must run after a successful Take and before
 * the next one.
 */
#include "tessellation/stored/iterators/RkAnyIteratorTriangleNormalSimple.h"

RkAnyIteratorTriangleNormalSimple::~RkAnyIteratorTriangleNormalSimple() = default;

std::uint32_t RkAnyIteratorTriangleNormalSimple::Take(std::int32_t* triangle, std::int32_t* textures,
                                                      const std::uint8_t** colours, bool textureForm) {
    if (!Seek(&RkAnySolidFaceTessDataIterator::AllTrianglesDone, true)) {
        return kEnd;
    }
    const auto k = static_cast<std::uint32_t>(step);
    std::uint32_t v[3];
    TriangleCorners(k, v);
    // Which normal marks the triangle, if one does: the entity's one normal,
    // or in a one-normal fan or strip without the flag the normal stored
    // with vertex k (the 0x4000 fans, and the 0x8000 strips in the texture
    // forms, give their corners' own normals instead).
    const std::uint32_t* mark = nullptr;
    const std::uint16_t kind = CurrentKind();
    if (HasEntityNormal()) {
        mark = NormalEntry(0);
    } else if (kind == 0x0040 || kind == 0x0080 || (kind == 0x8000 && !textureForm)) {
        mark = NormalEntry(k);
    }
    // Kept for ToPointers, which must not use the -1 entries of a marked triangle as normal
    // indices.
    marked = mark != nullptr;
    // A marked triangle with points 0, 3, 6 and normal 9 becomes 0, 9, 3, -1, 6, -1; an unmarked
    // one has a normal index in each odd slot.
    for (int i = 0; i < 3; ++i) {
        current[2 * i] = static_cast<std::int32_t>(*PointEntry(v[i]));
        current[2 * i + 1] = mark != nullptr ? (i == 0 ? static_cast<std::int32_t>(*mark) : kNoNormal)
                                             : static_cast<std::int32_t>(*NormalEntry(v[i]));
        if (colours != nullptr) {
            colours[i] = VertexColour(v[i]);
        }
    }
    // Each corner owns a block of textureCount slots: with 2 textures, corner 1 fills slots 2 and
    // 3. An untextured kind still writes its blocks, all -1, so no positions of an earlier
    // triangle remain.
    if (textures != nullptr && textureCount != 0) {
        const bool textured = IsTexturedKind();
        for (std::uint32_t i = 0; i < 3; ++i) {
            std::int32_t* const block = textures + static_cast<std::size_t>(i) * textureCount;
            const std::uint32_t* const source = textured ? TextureEntries(v[i]) : nullptr;
            for (std::uint32_t t = 0; t < textureCount; ++t) {
                block[t] = source != nullptr ? static_cast<std::int32_t>(source[t]) : kNoNormal;
            }
        }
    }
    // Everything above reads the current entity, so the step comes last.
    StepTriangle();
    if (triangle != nullptr && triangle != current) {
        for (int i = 0; i < 6; ++i) {
            triangle[i] = current[i];
        }
    }
    return 0;
}

void RkAnyIteratorTriangleNormalSimple::ToPointers(const float** pointers) const {
    for (int i = 0; i < 3; ++i) {
        // The one normal of a marked triangle is in current[1] and serves all three corners.
        const std::int32_t normal = marked ? current[1] : current[2 * i + 1];
        pointers[2 * i] = At(coordinates, static_cast<std::uint32_t>(current[2 * i]));
        pointers[2 * i + 1] = At(normals, static_cast<std::uint32_t>(normal));
    }
}

// Reads what Take has just put in textureBuffer; with no textures the loop does not run, and the
// buffer may be null.
void RkAnyIteratorTriangleNormalSimple::ToTexturePointers(const float** textures) const {
    for (std::uint32_t i = 0; i < 3 * textureCount; ++i) {
        const std::int32_t position = textureBuffer[i];
        textures[i] = position == kNoNormal ? nullptr : At(textureCoordinates, static_cast<std::uint32_t>(position));
    }
}

std::uint32_t RkAnyIteratorTriangleNormalSimple::GetNext(std::int32_t* triangle) {
    return Take(triangle, nullptr, nullptr, false);
}

std::uint32_t RkAnyIteratorTriangleNormalSimple::GetNext(const float** pointers) {
    if (Take(current, nullptr, nullptr, false) != 0) {
        return kEnd;
    }
    ToPointers(pointers);
    return 0;
}

std::uint32_t RkAnyIteratorTriangleNormalSimple::GetNext(const float** pointers, const std::uint8_t** colours) {
    if (Take(current, nullptr, colours, false) != 0) {
        return kEnd;
    }
    ToPointers(pointers);
    return 0;
}

std::uint32_t RkAnyIteratorTriangleNormalSimple::GetNext(std::int32_t* triangle, std::int32_t* textures) {
    return Take(triangle, textures, nullptr, true);
}

std::uint32_t RkAnyIteratorTriangleNormalSimple::GetNext(std::int32_t* triangle, std::int32_t* textures,
                                                         const std::uint8_t** colours) {
    return Take(triangle, textures, colours, true);
}

// Passes false for the texture form, so a 0x8000 strip without the flag comes marked here, while
// the forms with textures give its corners' own normals.
std::uint32_t RkAnyIteratorTriangleNormalSimple::GetNext(std::int32_t* triangle, const std::uint8_t** colours) {
    return Take(triangle, nullptr, colours, false);
}

std::uint32_t RkAnyIteratorTriangleNormalSimple::GetNext(const float** pointers, const float** textures) {
    // The positions go to the iterator's own buffer, which Reset sizes to three corners of
    // textureCount entries.
    if (Take(current, textureBuffer.get(), nullptr, true) != 0) {
        return kEnd;
    }
    ToPointers(pointers);
    ToTexturePointers(textures);
    return 0;
}

std::uint32_t RkAnyIteratorTriangleNormalSimple::GetNext(const float** pointers, const float** textures,
                                                         const std::uint8_t** colours) {
    if (Take(current, textureBuffer.get(), colours, true) != 0) {
        return kEnd;
    }
    ToPointers(pointers);
    ToTexturePointers(textures);
    return 0;
}
