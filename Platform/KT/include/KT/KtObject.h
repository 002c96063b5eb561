// KT's counted base objects: IKvObject, the base of every platform interface (over a virtual
// IUnknown, with the object's table of interface parts), and IMObject, the counted base whose
// storage comes from KT's allocator.
#pragma once

#include <KT/KT.h>
#include <Windows/Com.h>

#include <cstddef>
#include <cstdint>

// The platform work id; its layout belongs to the core headers (KVSTypes.h: a 16-byte GUID and a 32-bit
// index, 20 bytes). KT only passes it by reference.
struct kvsWorkID;

// ---- IKvObject -----------------------------------------------------------------------------------
// IKvObject's interface id, {00000001-0001-AAAA-AAAA-050B00000000} (the core headers name the same
// value IID_IKvObject).
inline constexpr IID KT_IID_IKvObject = {
    0x00000001, 0x0001, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0x00, 0x00, 0x00, 0x00}};

// Bits of the status word KT keeps in each IKvObject part.
// 0x40: a re-entrant operation on the object is under way: a query passed on to another object
// (QueryOwner) or the final release. While it is set the object passes no query on and is not
// destroyed a second time.
inline constexpr DWORD KT_STATUS_REENTRY_GUARD = 0x40;

// One entry of an object's interface table: an interface id and the distance in bytes from the
// object's IKvObject part to the interface part that answers it.
struct KtInterfaceEntry {
  KtInterfaceEntry(REFIID interfaceId, std::ptrdiff_t partOffset) : iid(interfaceId), offset(partOffset) {}

  IID iid;
  std::ptrdiff_t offset;
};

// One object's interface table: the entries in the order they were added. Tables are shared and never
// change once made (see IKvObject's implementation notes).
struct KtInterfaceTable;

// Implementation notes: every platform interface derives virtually from IKvObject, so an object that
// implements several interfaces holds one IKvObject part (its reference count, status word and
// interface table). The entries' offsets depend only on the object's class, so every object of a class
// builds the same sequence of tables: each table is made once, from the C heap (not accounted), and
// kept for the process as the follower of the table one entry shorter; an object points at the table
// it has reached, and adding an entry mostly finds the follower already made. Running out of memory
// throws std::bad_alloc. The count starts at 0: whoever makes the object takes
// the first reference (AddRef, or by holding it in a smart pointer). The object is destroyed through
// its virtual (deleting) destructor when the count returns to 0; its class's operator delete frees the
// memory. Objects are not copied.
//
// Slots, in declaration order: 0 QueryInterface, 1 AddRef, 2 Release, 3 getTypeID, 4 _onResetGrpPtrs,
// 5 _onAppendGrpObjPtrs, 6-11 KT's own (placeholders), 12 getWorkID, 13 isKindOf, 14 KT's own,
// 15 invalidate, 16 the destructor.
class IKvObject;
namespace kvs::testing::kt {
// Test control (KT/Testing/KtTesting.h): takes an id's entries out of an object's interface table.
KT_API void forgetInterface(IKvObject& object, REFIID iid);
}  // namespace kvs::testing::kt

class KT_API IKvObject : public virtual IUnknown {
 public:
  IKvObject();
  IKvObject(const IKvObject&) = delete;
  IKvObject& operator=(const IKvObject&) = delete;

  // Sets *ppv to null first (a null ppv answers E_POINTER). The ids of IKvObject and IUnknown answer
  // the object (its IKvObject part, its IUnknown part); then the interface table is walked in the
  // order of AddInterface and the first entry of the id answers its part. An answer adds one
  // reference (AddRef) and gives S_OK; any other id gives E_NOINTERFACE.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  // At 0 the object is destroyed. Releasing an object whose count is already 0 is misuse in tests and
  // ignored in programs.
  ULONG Release() override;

  // The id of the object's main interface; IKvObject's own id by default.
  virtual const IID* getTypeID();
  virtual HRESULT _onResetGrpPtrs();  // E_NOTIMPL
  // objPtrMap: the caller's KvsMapEx of object pointers. E_NOTIMPL.
  virtual HRESULT _onAppendGrpObjPtrs(void* objPtrMap, bool flag);
  virtual HRESULT _ktSlot6();  // KT's own operations 6-11: E_NOTIMPL
  virtual HRESULT _ktSlot7();
  virtual HRESULT _ktSlot8();
  virtual HRESULT _ktSlot9();
  virtual HRESULT _ktSlot10();
  virtual HRESULT _ktSlot11();
  // The object's platform work id; a null id (zero GUID, index -1) by default, which lives as long as
  // KT is loaded.
  virtual const kvsWorkID& getWorkID();
  // True for the ids the object's own query answers (IKvObject, IUnknown, its interface table) and for
  // its getTypeID.
  virtual bool isKindOf(REFIID id);
  virtual HRESULT _ktSlot14();  // KT's own operation: E_NOTIMPL
  virtual void invalidate();    // nothing by default
  virtual ~IKvObject();

  // Adds an entry to the object's interface table; interface constructors call it once each. A later
  // entry of an id already present is kept but never answers.
  void AddInterface(const KtInterfaceEntry& entry);
  // The entry of an interface part of this object.
  template <class Part>
  void AddInterface(REFIID iid, Part* part) {
    AddInterface(
        KtInterfaceEntry(iid, reinterpret_cast<const char*>(part) - reinterpret_cast<const char*>(this)));
  }
  int GetInterfaceCount() const;

  LONG GetKtRefCount() const { return m_ktRefs; }
  DWORD GetKtStatus() const { return m_ktStatus; }
  void SetKtStatusBits(DWORD bits) { m_ktStatus |= bits; }
  void ClearKtStatusBits(DWORD bits) { m_ktStatus &= ~bits; }

 protected:
  // Passes a query on to another object (an owner) under the re-entry guard: E_NOINTERFACE (with *ppv
  // null) when there is no owner or when either object has KT_STATUS_REENTRY_GUARD set; otherwise sets
  // this object's guard bit, asks the owner's QueryInterface with the same id and out pointer, and
  // clears the bit again. An exception thrown by the owner counts as no answer (E_NOINTERFACE).
  HRESULT QueryOwner(IKvObject* owner, REFIID riid, void** ppv);

 private:
  friend void kvs::testing::kt::forgetInterface(IKvObject& object, REFIID iid);

  LONG m_ktRefs = 0;
  DWORD m_ktStatus = 0;
  const KtInterfaceTable* m_ktTable = nullptr;  // null while the object has no entry
};

// ---- IMObject ------------------------------------------------------------------------------------
// The file name and line IMObject blocks are accounted with in KT's allocator (the core header that
// declares the platform's use of this base).
inline constexpr const char* KT_IMOBJECT_ALLOC_FILE = "KVSTypes.h";
inline constexpr std::int32_t KT_IMOBJECT_ALLOC_LINE = 1360;

// A reference-counted object: a table pointer and a 32-bit count that is 1 when the object is made.
// Slots: 0 the destructor, 1 AddRef, 2 Release. Its storage is a KT block (kind 0); when the allocator
// fails, a new-expression answers null and runs no constructor.
class KT_API IMObject {
 public:
  IMObject() = default;
  IMObject(const IMObject&) = delete;
  IMObject& operator=(const IMObject&) = delete;
  virtual ~IMObject();

  virtual ULONG AddRef();
  // At 0 the object is deleted. Releasing an object whose count is already 0 is misuse in tests and
  // ignored in programs.
  virtual ULONG Release();

  LONG GetRefCount() const { return m_refs; }

  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* block) noexcept;

 private:
  LONG m_refs = 1;
};
static_assert(sizeof(IMObject) == 16);
