// The host's value arrays: one template with a logical length, and the geometry arrays the host's
// curves, hatches and images take and give.
#pragma once

#include <Host/AcGe.h>

#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <string>
#include <vector>

template <class T>
class AcArray {
 public:
  AcArray() = default;
  // Room for physicalLength items; the logical length stays 0. growLength is accepted and ignored.
  explicit AcArray(int physicalLength, int growLength = 8) {
    (void)growLength;
    if (physicalLength > 0) m_items.reserve(static_cast<std::size_t>(physicalLength));
  }

  int length() const { return static_cast<int>(m_items.size()); }
  int logicalLength() const { return length(); }
  bool isEmpty() const { return m_items.empty(); }
  // An index outside the items is misuse.
  const T& at(int index) const { return m_items[Checked(index)]; }
  T& at(int index) { return m_items[Checked(index)]; }
  const T& operator[](int index) const { return at(index); }
  T& operator[](int index) { return at(index); }
  const T& first() const { return at(0); }
  const T& last() const { return at(length() - 1); }
  T* asArrayPtr() { return m_items.data(); }
  const T* asArrayPtr() const { return m_items.data(); }

  int append(const T& value) {
    m_items.push_back(value);
    return length() - 1;
  }
  AcArray& removeAt(int index) {
    m_items.erase(m_items.begin() + Checked(index));
    return *this;
  }
  AcArray& removeLast() { return removeAt(length() - 1); }
  AcArray& removeAll() {
    m_items.clear();
    return *this;
  }
  // Items beyond the old length are value-initialised; a negative length is misuse.
  AcArray& setLogicalLength(int length) {
    if (length < 0) {
      kvs::testing::misuse("AcArray::setLogicalLength " + std::to_string(length));
      return *this;
    }
    m_items.resize(static_cast<std::size_t>(length));
    return *this;
  }
  AcArray& reverse() {
    std::reverse(m_items.begin(), m_items.end());
    return *this;
  }

  // The stand-in's own view of the items.
  const std::vector<T>& items() const { return m_items; }
  bool operator==(const AcArray& other) const { return m_items == other.m_items; }

 private:
  std::size_t Checked(int index) const {
    if (index < 0 || index >= length()) {
      kvs::testing::misuse("AcArray index " + std::to_string(index) + " outside " + std::to_string(length()));
    }
    return static_cast<std::size_t>(index);
  }

  std::vector<T> m_items;
};

using AcGePoint2dArray = AcArray<AcGePoint2d>;
using AcGePoint3dArray = AcArray<AcGePoint3d>;
using AcGeVector2dArray = AcArray<AcGeVector2d>;
using AcGeVector3dArray = AcArray<AcGeVector3d>;
using AcGeDoubleArray = AcArray<double>;
using AcGeIntArray = AcArray<int>;
using AcGeVoidPointerArray = AcArray<void*>;
