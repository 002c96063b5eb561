// Run-time classes: CObject, CRuntimeClass and the declaration and implementation macros that make a
// class known at run time and, with DYNCREATE, creatable from its run-time class.
//
// Implementation notes: a run-time class is a constant record (name, object size, schema, the
// creating function or null, the base's record); IsDerivedFrom walks the base chain by address, so each
// class has exactly one record, defined by its IMPLEMENT_ macro in one source file.
#pragma once

#include <Windows/Types.h>

#ifndef KVS_MFC_API
#define KVS_MFC_API __attribute__((visibility("default")))
#endif

class CObject;

struct KVS_MFC_API CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;  // 0xFFFF: not serialisable
  CObject* (*m_pfnCreateObject)();  // null: not dynamically creatable
  const CRuntimeClass* m_pBaseClass;  // null only for CObject

  // A new object of the class (operator new); null when the class is not dynamically creatable.
  CObject* CreateObject() const;
  // True for the class itself and every class it derives from; false for a null class.
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

class KVS_MFC_API CObject {
 public:
  virtual ~CObject();
  virtual CRuntimeClass* GetRuntimeClass() const;
  // True when the object's run-time class is the class or derives from it.
  BOOL IsKindOf(const CRuntimeClass* runtimeClass) const;

  static const CRuntimeClass classCObject;

 protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(name) (const_cast<CRuntimeClass*>(&name::class##name))

#define DECLARE_DYNAMIC(name)                \
 public:                                     \
  static const CRuntimeClass class##name;    \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(name) \
  DECLARE_DYNAMIC(name)         \
  static CObject* CreateObject();

#define KVS_IMPLEMENT_RUNTIMECLASS(name, base, schema, creator)                                  \
  const CRuntimeClass name::class##name = {#name, static_cast<int>(sizeof(name)), schema, creator, \
                                           RUNTIME_CLASS(base)};                                  \
  CRuntimeClass* name::GetRuntimeClass() const { return RUNTIME_CLASS(name); }

#define IMPLEMENT_DYNAMIC(name, base) KVS_IMPLEMENT_RUNTIMECLASS(name, base, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(name, base)                  \
  CObject* name::CreateObject() { return new name; }     \
  KVS_IMPLEMENT_RUNTIMECLASS(name, base, 0xFFFF, name::CreateObject)
