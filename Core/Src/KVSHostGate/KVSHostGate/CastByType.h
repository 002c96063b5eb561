// A dynamic_cast answered from the last cast of the same dynamic type.
//
// Implementation notes: a cast through a hierarchy with virtual bases walks the object's whole type graph
// (about two thousand instructions for the platform's objects), and the filing paths make the same casts
// for every object they save or read. For one complete type, and one place of the source part in it, a
// cast always moves the pointer by the same offset or always fails: the first cast of a type is made by
// dynamic_cast and its answer kept (per thread, per pair of types), later casts of that type reuse it.
// Types are compared by the address of their type_info: one type seen at two addresses is only cast
// again, never taken for another.
#pragma once

#include <cstddef>
#include <type_traits>
#include <typeinfo>

// dynamic_cast<To*>(from); null for null.
template <class To, class From>
To* CastByType(From* from) {
  static_assert(std::is_polymorphic_v<From> && !std::is_const_v<From> && !std::is_const_v<To>);
  if (!from) return nullptr;
  struct Answer {
    const std::type_info* type = nullptr;
    std::ptrdiff_t top = 0;     // the source part's place in the complete object
    std::ptrdiff_t offset = 0;  // how far the cast moves the pointer
    bool cast = false;
  };
  thread_local Answer last;
  char* const source = reinterpret_cast<char*>(from);
  const std::type_info* const type = &typeid(*from);
  const std::ptrdiff_t top = source - static_cast<char*>(dynamic_cast<void*>(from));
  if (last.type == type && last.top == top) return last.cast ? reinterpret_cast<To*>(source + last.offset) : nullptr;
  To* const to = dynamic_cast<To*>(from);
  last = {type, top, to ? reinterpret_cast<char*>(to) - source : 0, to != nullptr};
  return to;
}
