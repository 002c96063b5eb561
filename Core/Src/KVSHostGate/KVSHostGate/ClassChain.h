// The classes one object is of, found with one walk of the class hierarchy.
//
// Implementation notes: each kind test of an object (X::cast, isKindOf) walks from the object's class to
// the root again, and a failed one walks the whole way. Code that asks several kinds of one object (the
// event bridge, for every object the host appends, changes or erases) walks once here and answers each
// test from the list. Answers are those of AcRxObject::isKindOf at the time of the walk; a hierarchy
// deeper than the list is asked of the object itself.
#pragma once

#include <Host/AcRx.h>

class ClassChain {
 public:
  explicit ClassChain(const AcRxObject* object) : m_object(object) {
    for (const AcRxClass* cls = object ? object->isA() : nullptr; cls; cls = cls->myParent()) {
      if (m_count == kMaxDepth) {
        m_complete = false;
        return;
      }
      m_classes[m_count++] = cls;
    }
  }

  // Whether the object is of the class or of a class derived from it; false for a null class or object.
  bool IsKindOf(const AcRxClass* cls) const {
    if (!cls) return false;
    for (int i = 0; i < m_count; ++i)
      if (m_classes[i] == cls) return true;
    return !m_complete && m_object->isKindOf(cls);
  }

  // Whether the walk found every class of the object (the hierarchy was no deeper than the list).
  bool Complete() const { return m_complete; }
  // Whether both walks found the same classes in the same order, whatever the objects.
  bool SameClasses(const ClassChain& other) const {
    if (m_count != other.m_count || m_complete != other.m_complete) return false;
    for (int i = 0; i < m_count; ++i)
      if (m_classes[i] != other.m_classes[i]) return false;
    return true;
  }

  // The object as T when it is of T's class (T::cast), else null.
  template <class T>
  T* Cast() const {
    return IsKindOf(T::desc()) ? const_cast<T*>(static_cast<const T*>(m_object)) : nullptr;
  }

 private:
  static constexpr int kMaxDepth = 16;
  const AcRxObject* m_object;
  const AcRxClass* m_classes[kMaxDepth];
  int m_count = 0;
  bool m_complete = true;
};
