#pragma once
// The dynamic class of an object, for comparing the classes of copies: the
// object is taken by reference, so that the type query evaluates no call.

#include <typeinfo>

namespace palvex::test {

template <class T>
const std::type_info& DynamicType(const T& object) {
    return typeid(object);
}

}  // namespace palvex::test
