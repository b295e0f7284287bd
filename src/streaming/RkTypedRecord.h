#pragma once
// The stream form of a class whose record is its type id, then its data: the
// class's SerializeData, which writes its bases' data first. Stated once per
// class in the class's stream file.

#include "streaming/RkSerialization.h"

#define RK_DEFINE_TYPED_SERIALIZE(Class, typeId) \
    void Class::Serialize(RkSerialization& stream) {    \
        stream.WriteTypeId(typeId);                     \
        SerializeData(stream);                          \
    }
