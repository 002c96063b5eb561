// The element functions KT supplies for the common element types of the core's growable array: bytes,
// 32-bit and 64-bit integers, the 20-byte work-id record and KvsStringW.
//
// Each takes a pointer to the first element and a 64-bit count and does nothing for a count of 0 or
// less. Construction zero-fills the elements' bytes (strings are then built empty, work-id records get
// index -1); copying assigns element by element from the first upward; destruction destroys the
// elements (strings give back their text) and then, when KT's own "DefecateMem" switch is on, fills
// their bytes with 0xFC.
//
// These are plain overloads: where they are visible they take precedence over the core's element
// function templates, so an array of one of these types runs KT's code and follows KT's switch. The
// plain types are defined here, inline, so an append costs no call into KT; the string functions are
// KT's compiled ones.
#pragma once

#include <KT/KT.h>

#include <cstdint>
#include <cstring>

// The memory form of the platform's work id: a 16-byte GUID, then a 32-bit index (-1 when null).
// KT knows the work id only by this layout; a null record has a zero GUID and index -1.
struct KtWorkIdRecord {
  std::uint8_t guid[16];
  std::int32_t index;
};
static_assert(sizeof(KtWorkIdRecord) == 20 && alignof(KtWorkIdRecord) == 4);

// KT's "DefecateMem" switch, read once from section "kt" of the "kt.ini" beside KT's module (a missing
// file leaves it off).
KT_API bool KtDefecateMem();

namespace kvs::standin::kt {
template <class T>
inline void ZeroElements(T* elements, std::int64_t count) {
  if (count == 1)
    std::memset(static_cast<void*>(elements), 0, sizeof(T));
  else if (count > 0)
    std::memset(static_cast<void*>(elements), 0, sizeof(T) * static_cast<std::size_t>(count));
}
template <class T>
inline void AssignElements(T* target, const T* source, std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) target[i] = source[i];
}
template <class T>
inline void KillElements(T* elements, std::int64_t count) {
  if (count > 0 && KtDefecateMem())
    std::memset(static_cast<void*>(elements), 0xFC, sizeof(T) * static_cast<std::size_t>(count));
}
}  // namespace kvs::standin::kt

#define KT_PLAIN_ELEMENT_FUNCTIONS_(TYPE)                                             \
  inline void KvsConstructElements(TYPE* elements, std::int64_t count) {              \
    kvs::standin::kt::ZeroElements(elements, count);                                  \
  }                                                                                   \
  inline void KvsCopyElements(TYPE* target, const TYPE* source, std::int64_t count) { \
    kvs::standin::kt::AssignElements(target, source, count);                          \
  }                                                                                   \
  inline void KvsDestructElements(TYPE* elements, std::int64_t count) {               \
    kvs::standin::kt::KillElements(elements, count);                                  \
  }

KT_PLAIN_ELEMENT_FUNCTIONS_(std::uint8_t)
KT_PLAIN_ELEMENT_FUNCTIONS_(std::int32_t)
KT_PLAIN_ELEMENT_FUNCTIONS_(std::uint32_t)
KT_PLAIN_ELEMENT_FUNCTIONS_(std::int64_t)
KT_PLAIN_ELEMENT_FUNCTIONS_(std::uint64_t)

#undef KT_PLAIN_ELEMENT_FUNCTIONS_

inline void KvsConstructElements(KtWorkIdRecord* elements, std::int64_t count) {
  kvs::standin::kt::ZeroElements(elements, count);
  for (std::int64_t i = 0; i < count; ++i) elements[i].index = -1;
}
inline void KvsCopyElements(KtWorkIdRecord* target, const KtWorkIdRecord* source, std::int64_t count) {
  kvs::standin::kt::AssignElements(target, source, count);
}
inline void KvsDestructElements(KtWorkIdRecord* elements, std::int64_t count) {
  kvs::standin::kt::KillElements(elements, count);
}

KT_API void KvsConstructElements(KvsStringW* elements, std::int64_t count);
KT_API void KvsCopyElements(KvsStringW* target, const KvsStringW* source, std::int64_t count);
KT_API void KvsDestructElements(KvsStringW* elements, std::int64_t count);
