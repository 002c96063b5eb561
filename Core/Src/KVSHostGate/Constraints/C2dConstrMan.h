// The 2D constraints manager C2dConstrMan as the gate uses it: made for a plane, initialised with a
// scope, reference counted. The constraints component supplies it through a replaceable hook.
#pragma once

#include <KVSTypes.h>
#include <KvGeL/KvGePlane.h>
#include <Windows/Types.h>

#include <cstdint>

struct IKvs2dConstraintsManager;

class C2dConstrMan {
 public:
  // Binds the manager to the scope; reserved is 0. A failure leaves the manager unusable.
  virtual HRESULT init(const kvsWorkID& scopeId, std::int32_t reserved) = 0;
  virtual ULONG AddRef() = 0;
  // Frees the manager with its last reference.
  virtual ULONG Release() = 0;
  // The manager as the platform's interface (no reference added).
  virtual IKvs2dConstraintsManager* Interface() = 0;

 protected:
  ~C2dConstrMan() = default;
};

using New2dConstrManHook = C2dConstrMan* (*)(const KvGePlane* plane);

// A new manager for the plane (null: none), holding one reference, from the installed hook; null when
// memory runs out. The default hook makes none.
C2dConstrMan* New2dConstrMan(const KvGePlane* plane);
// Installs a hook (null: the default) and answers the one it replaced.
New2dConstrManHook SetNew2dConstrManHook(New2dConstrManHook hook);
