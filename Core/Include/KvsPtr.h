// Smart interface pointers: the pointer primitives (AddRefPtr, ReleasePtr, QueryInterfacePtr,
// IsValidPtr) and the holders MObjPtr and MComQIPtr.
//
// Implementation notes: a holder is one field, the held interface pointer `p` (null when empty), and owns
// one reference to what it holds; its layout is shared with the platform libraries. A pointer whose type
// converts to the held type is kept with one AddRef; a pointer of another interface is queried for the
// holder's id (a template parameter: the address of an inline constexpr id object, so a holder over an
// interface is one type everywhere). Counting and querying go through the object's IUnknown part for
// platform interfaces (their virtual IUnknown base) and directly for plain COM interfaces, which is one
// and the same call in C++. The validity hook (IsValidPtr) accepts every pointer, so the alerts below
// never fire in the deliverables; the third template parameter lets a test plug in another hook.
#pragma once

#include <KvsPlatform.h>
#include <Windows/Com.h>
#include <Windows/Types.h>

#include <cstddef>
#include <type_traits>

// ---- Alerts ------------------------------------------------------------------------------------------
// Sends the text to the debug monitor (category KVS_CATEGORY_TRACE, colour KVS_COLOUR_ERROR, no file)
// and breaks into the debugger when one is attached to the process.
void KvsPtrAlert(const WCHAR* text);
// True when a debugger (a tracer) is attached to this process.
bool KvsIsDebuggerAttached();

// ---- Pointer primitives ------------------------------------------------------------------------------
// The IUnknown part of an interface pointer (null for null).
template <class T>
IUnknown* KvsUnknownPart(T* p) {
  return static_cast<IUnknown*>(p);
}

// AddRef; true, and nothing for null.
template <class T>
bool AddRefPtr(T* p) {
  if (p) p->AddRef();
  return true;
}

// Release; true, and nothing for null.
template <class T>
bool ReleasePtr(T* p) {
  if (p) p->Release();
  return true;
}

// QueryInterface for iid: the new pointer (one reference added) or null. The result code goes to *hr
// when hr is given; a null p answers null with E_POINTER.
template <class T>
void* QueryInterfacePtr(T* p, REFIID iid, HRESULT* hr = nullptr) {
  if (!p) {
    if (hr) *hr = E_POINTER;
    return nullptr;
  }
  void* answer = nullptr;
  const HRESULT result = KvsUnknownPart(p)->QueryInterface(iid, &answer);
  if (hr) *hr = result;
  return SUCCEEDED(result) ? answer : nullptr;
}

// The validity hook of the holders: accepts every pointer.
template <class T>
bool IsValidPtr(const T*) {
  return true;
}

// The default validity policy of the holders: IsValidPtr.
struct KvsPtrValidity {
  template <class T>
  static bool IsValid(const T* p) {
    return IsValidPtr(p);
  }
};

// ---- MObjPtr -----------------------------------------------------------------------------------------
// Whether a holder has an interface id. A specialisation rather than `piid != nullptr`: with the
// sanitizer's null checks GCC does not take the address of an inline id object as a constant.
template <const IID* piid>
inline constexpr bool KvsHasInterfaceId = true;
template <>
inline constexpr bool KvsHasInterfaceId<nullptr> = false;

// Owning holder of one interface pointer. An id (piid) is needed only to build or assign it from a
// pointer of another interface.
template <class T, const IID* piid = nullptr, class Validity = KvsPtrValidity>
class MObjPtr {
 public:
  using Interface = T;

  MObjPtr() : p(nullptr) {}
  MObjPtr(std::nullptr_t) : p(nullptr) {}
  // Holds q with one AddRef.
  MObjPtr(T* q) : p(q) { AddRefPtr(p); }
  MObjPtr(const MObjPtr& other) : p(other.p) { AddRefPtr(p); }
  // Holds the answer of q's query for the holder's id; empty when q is null or does not answer.
  template <class Q>
  requires(!std::is_convertible_v<Q*, T*>) MObjPtr(Q* q) : p(static_cast<T*>(QueryInterfacePtr(q, Id()))) {}
  // From another holder: as from its pointer.
  template <class Q, const IID* qiid, class QV>
  MObjPtr(const MObjPtr<Q, qiid, QV>& other) : MObjPtr(other.p) {}

  ~MObjPtr() { Release(); }

  // Releases the held pointer and empties the holder; true.
  bool Release() {
    ReleasePtr(p);
    p = nullptr;
    return true;
  }

  // Nothing when q is already held; otherwise empties the holder, holds q with one AddRef, then releases
  // the old pointer. Answers the held pointer.
  T* operator=(T* q) { return Assign(q); }
  T* operator=(std::nullptr_t) { return Assign(static_cast<T*>(nullptr)); }
  T* operator=(const MObjPtr& other) { return Assign(other.p); }
  // Nothing when q's IUnknown part is the held object's; otherwise empties the holder, holds the answer
  // of q's query for the holder's id (q itself with one AddRef when that id is IUnknown's), then releases
  // the old pointer. Answers the held pointer.
  template <class Q>
  requires(!std::is_convertible_v<Q*, T*>) T* operator=(Q* q) { return AssignQueried(q); }
  template <class Q, const IID* qiid, class QV>
  T* operator=(const MObjPtr<Q, qiid, QV>& other) {
    return *this = other.p;
  }

  // The held pointer; null, after an alert, when the validity hook rejects it.
  operator T*() const {
    if (Validity::IsValid(p)) return p;
    KvsPtrAlert(u"ALERT! MObjPtr::operator T*(), this->p is invalid");
    return nullptr;
  }
  T* operator->() const {
    if (Validity::IsValid(p)) return p;
    KvsPtrAlert(u"ALERT! MObjPtr::operator ->(), this->p is invalid");
    return nullptr;
  }
  // True when empty; a held pointer the validity hook rejects counts as empty, after an alert.
  bool operator!() const {
    if (Validity::IsValid(p)) return p == nullptr;
    KvsPtrAlert(u"ALERT! MObjPtr::operator bool(), this->p is invalid");
    return true;
  }

  // Releases and empties the holder, then holds q without adding a reference (the caller hands over its
  // reference); a pointer the validity hook rejects is not held, after an alert.
  void Attach(T* q) {
    Release();
    if (Validity::IsValid(q)) {
      p = q;
      return;
    }
    KvsPtrAlert(u"ALERT! MObjPtr::Attach(ptr), [ptr] is invalid");
  }
  // Empties the holder without releasing; the caller takes over the reference.
  T* Detach() {
    T* held = p;
    p = nullptr;
    return held;
  }
  bool IsSamePointer(const T* q) const { return p == q; }

  T* p;

 private:
  static const IID& Id() {
    static_assert(KvsHasInterfaceId<piid>, "querying another interface needs a holder with an interface id");
    return *piid;
  }
  T* Assign(T* q) {
    if (q == p) return p;
    T* old = p;
    p = nullptr;
    p = q;
    AddRefPtr(p);
    ReleasePtr(old);
    return p;
  }
  template <class Q>
  T* AssignQueried(Q* q) {
    if (KvsUnknownPart(q) == KvsUnknownPart(p)) return p;
    T* old = p;
    p = nullptr;
    if (Id() == IID_IUnknown) {
      p = reinterpret_cast<T*>(KvsUnknownPart(q));
      AddRefPtr(KvsUnknownPart(q));
    } else {
      p = static_cast<T*>(QueryInterfacePtr(q, Id()));
    }
    ReleasePtr(old);
    return p;
  }
};

// ---- MComQIPtr ---------------------------------------------------------------------------------------
// The holder over interface I with I's id: the type in which platform interfaces pass interfaces.
template <class I, const IID* piid>
class MComQIPtr : public MObjPtr<I, piid> {
  using Base = MObjPtr<I, piid>;

 public:
  using Base::Base;
  MComQIPtr() = default;
  MComQIPtr(const MComQIPtr& other) : Base(other) {}
  using Base::operator=;
  I* operator=(const MComQIPtr& other) { return Base::operator=(other.p); }
};

// Queries source for iid into out (which releases what it held); out is empty when the query fails.
// Answers the query's code, E_POINTER for a null source.
template <class Q, class T, const IID* piid, class V>
HRESULT KvsQueryInterface(Q* source, REFIID iid, MObjPtr<T, piid, V>& out) {
  HRESULT hr = S_OK;
  out.Attach(static_cast<T*>(QueryInterfacePtr(source, iid, &hr)));
  return hr;
}

static_assert(sizeof(MComQIPtr<IUnknown, &IID_IUnknown>) == sizeof(void*));
static_assert(sizeof(MObjPtr<IUnknown>) == sizeof(void*));

// Holders refer to nothing inside themselves: the containers may move them as raw bytes.
template <class T>
struct KvsIsRawMovable;
template <class T, const IID* piid, class V>
struct KvsIsRawMovable<MObjPtr<T, piid, V>> : std::true_type {};
template <class I, const IID* piid>
struct KvsIsRawMovable<MComQIPtr<I, piid>> : std::true_type {};
