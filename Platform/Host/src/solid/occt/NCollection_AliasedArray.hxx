// The one header OpenCASCADE 7.6.3's Debian packages leave out although their triangulation headers
// (Poly_ArrayOfNodes.hxx, Poly_ArrayOfUVNodes.hxx) include it. It restores the library's array of
// elements of one stride with the library's member layout (data, stride, size, ownership flag), which
// the compiled toolkits rely on; the solid folder reads the modeler's triangulations and shapes through
// it. A test reads a library-made triangulation back through these members.
#pragma once

#include <Standard.hxx>
#include <Standard_DefineAlloc.hxx>
#include <Standard_OutOfRange.hxx>
#include <Standard_TypeMismatch.hxx>

#include <cstring>
#include <utility>

// Holds a run of equally sized elements as raw bytes, so that one array type can carry elements
// whose size is known only at run time. An element sits at the data pointer plus stride times
// index, and the typed accessors reach it through value or changeValue after comparing the stride
// with the size of the requested type. The block is either owned, allocated with MyAlignSize and
// freed by the destructor, or merely viewed; myDeletable tells which. Copying makes an owner,
// while moving passes on the ownership as it stands. The order and types of the four data members
// are part of the binary contract.
template <int MyAlignSize = 16>
class NCollection_AliasedArray {
 public:
  DEFINE_STANDARD_ALLOC

  explicit NCollection_AliasedArray(Standard_Integer theStride)
      : myData(NULL), myStride(theStride), mySize(0), myDeletable(false) {
    if (theStride <= 0) throw Standard_RangeError("NCollection_AliasedArray, stride should be positive");
  }

  NCollection_AliasedArray(Standard_Integer theStride, Standard_Integer theLength)
      : myData(NULL), myStride(theStride), mySize(theLength), myDeletable(true) {
    if (theLength <= 0 || myStride <= 0) throw Standard_RangeError("NCollection_AliasedArray, stride and length");
    // The block stays raw: no element constructor runs here and no destructor later, so this suits
    // plain data that can be copied bytewise.
    myData = static_cast<Standard_Byte*>(Standard::AllocateAligned(SizeBytes(), MyAlignSize));
    if (!myData) throw Standard_OutOfMemory("NCollection_AliasedArray, allocation failed");
  }

  // A copy of a non-empty array owns its own block, even when theOther is only a view. An empty
  // source allocates nothing, and the copy stays without ownership.
  NCollection_AliasedArray(const NCollection_AliasedArray& theOther)
      : myData(NULL), myStride(theOther.myStride), mySize(theOther.mySize), myDeletable(false) {
    if (mySize != 0) {
      myDeletable = true;
      myData = static_cast<Standard_Byte*>(Standard::AllocateAligned(SizeBytes(), MyAlignSize));
      if (!myData) throw Standard_OutOfMemory("NCollection_AliasedArray, allocation failed");
      Assign(theOther);
    }
  }

  NCollection_AliasedArray(NCollection_AliasedArray&& theOther) noexcept
      : myData(theOther.myData), myStride(theOther.myStride), mySize(theOther.mySize),
        myDeletable(theOther.myDeletable) {
    // Only the ownership flag is cleared, which prevents a double free. The source keeps its
    // pointer and size and is from then on a view of a block that the new array frees.
    theOther.myDeletable = false;
  }

  // Wraps elements that belong to someone else: the first element gives the address and its type
  // the stride. Nothing is copied or freed, so the caller's storage must outlive this array.
  template <typename Type_t>
  NCollection_AliasedArray(const Type_t& theBegin, Standard_Integer theLength)
      : myData((Standard_Byte*)&theBegin), myStride((int)sizeof(Type_t)), mySize(theLength), myDeletable(false) {
    if (theLength <= 0) throw Standard_RangeError("NCollection_AliasedArray, length should be positive");
  }

  Standard_Integer Stride() const { return myStride; }
  Standard_Integer Size() const { return mySize; }
  Standard_Integer Length() const { return mySize; }
  Standard_Boolean IsEmpty() const { return mySize == 0; }
  Standard_Integer Lower() const { return 0; }
  // An empty array gives -1, so a loop from Lower to Upper does not run.
  Standard_Integer Upper() const { return mySize - 1; }
  Standard_Boolean IsDeletable() const { return myDeletable; }
  Standard_Boolean IsAllocated() const { return myDeletable; }
  // Both factors are widened before multiplying: 100,000,000 elements of stride 24 need
  // 2,400,000,000 bytes, more than a 32-bit int holds.
  Standard_Size SizeBytes() const { return size_t(myStride) * size_t(mySize); }

  // Copies contents between arrays of equal stride and byte size; it never reallocates. Assigning
  // into a view therefore writes into the storage it wraps.
  NCollection_AliasedArray& Assign(const NCollection_AliasedArray& theOther) {
    if (&theOther == this) return *this;
    if (myStride != theOther.myStride || theOther.SizeBytes() != SizeBytes())
      throw Standard_DimensionMismatch("NCollection_AliasedArray::Assign(), arrays have different size");
    if (myData != NULL) std::memcpy(myData, theOther.myData, SizeBytes());
    return *this;
  }

  NCollection_AliasedArray& Move(NCollection_AliasedArray& theOther) {
    if (&theOther == this) return *this;
    // The old block has to go before myData is overwritten, as no other pointer to it is kept. The
    // self-check above keeps this from freeing the block being moved.
    if (myDeletable) Standard::FreeAligned(myData);
    myStride = theOther.myStride;
    mySize = theOther.mySize;
    myDeletable = theOther.myDeletable;
    myData = theOther.myData;
    theOther.myDeletable = false;
    return *this;
  }

  NCollection_AliasedArray& operator=(const NCollection_AliasedArray& theOther) { return Assign(theOther); }
  NCollection_AliasedArray& operator=(NCollection_AliasedArray&& theOther) { return Move(theOther); }

  void Resize(Standard_Integer theLength, Standard_Boolean theToCopyData) {
    if (theLength <= 0) throw Standard_RangeError("NCollection_AliasedArray::Resize, bad range");
    // An unchanged length returns early, so a view stays a view here; any other length ends in an
    // owned block.
    if (mySize == theLength) return;
    const Standard_Integer anOldLen = mySize;
    const Standard_Byte* anOldData = myData;
    mySize = theLength;
    if (!theToCopyData && myDeletable) {
      Standard::FreeAligned(myData);
    }
    myData = static_cast<Standard_Byte*>(Standard::AllocateAligned(SizeBytes(), MyAlignSize));
    if (!myData) throw Standard_OutOfMemory("NCollection_AliasedArray, allocation failed");
    if (!theToCopyData) {
      myDeletable = true;
      return;
    }
    // The shorter length bounds the copy. At stride 24, going from 10 to 4 elements copies 96
    // bytes; going from 10 to 16 copies 240 and leaves the last 144 unset.
    const size_t aLenCopy = size_t(theLength < anOldLen ? theLength : anOldLen) * size_t(myStride);
    std::memcpy(myData, anOldData, aLenCopy);
    // The old block is freed only after the copy has read it, and only if owned; a wrapped buffer
    // stays with its owner.
    if (myDeletable) Standard::FreeAligned((Standard_Address)anOldData);
    myDeletable = true;
  }

  ~NCollection_AliasedArray() {
    if (myDeletable) Standard::FreeAligned(myData);
  }

  const Standard_Byte* value(Standard_Integer theIndex) const {
    Standard_OutOfRange_Raise_if(theIndex < 0 || theIndex >= mySize, "NCollection_AliasedArray::value(), out of range index");
    return myData + size_t(myStride) * size_t(theIndex);
  }
  Standard_Byte* changeValue(Standard_Integer theIndex) {
    Standard_OutOfRange_Raise_if(theIndex < 0 || theIndex >= mySize, "NCollection_AliasedArray::changeValue(), out of range index");
    return myData + size_t(myStride) * size_t(theIndex);
  }

  template <typename Type_t>
  const Type_t& Value(Standard_Integer theIndex) const {
    // Only sizes are compared, so another type of the same size passes; the caller must know the
    // real element type.
    Standard_TypeMismatch_Raise_if(size_t(myStride) != sizeof(Type_t), "NCollection_AliasedArray::Value(), wrong type");
    return *reinterpret_cast<const Type_t*>(value(theIndex));
  }
  template <typename Type_t>
  void Value(Standard_Integer theIndex, Type_t& theValue) const {
    theValue = Value<Type_t>(theIndex);
  }
  template <typename Type_t>
  Type_t& ChangeValue(Standard_Integer theIndex) {
    Standard_TypeMismatch_Raise_if(size_t(myStride) != sizeof(Type_t), "NCollection_AliasedArray::ChangeValue(), wrong type");
    return *reinterpret_cast<Type_t*>(changeValue(theIndex));
  }
  template <typename Type_t>
  void SetValue(Standard_Integer theIndex, const Type_t& theValue) {
    ChangeValue<Type_t>(theIndex) = theValue;
  }
  template <typename Type_t>
  const Type_t& First() const { return Value<Type_t>(0); }
  template <typename Type_t>
  const Type_t& Last() const { return Value<Type_t>(mySize - 1); }

 protected:
  Standard_Byte* myData;
  Standard_Integer myStride;
  Standard_Integer mySize;
  Standard_Boolean myDeletable;
};
