// The platform's object model: the global manager pointers and the interfaces of the managers this
// layer supplies (object manager, context, default parameters).
#pragma once

#include <KT/KT.h>
#include <KvTyp/KvTypValues.h>
#include <KvTyp/KvTypStream.h>
#include <Windows/Types.h>

#include <cstdint>

#define KVS_KVTYP_API __attribute__((visibility("default")))

// ---- Managers this layer supplies ----------------------------------------------------------------
// Named virtual methods. The system's code numbers some of their slots; the map is:
//   IKvObjManager:      slot 36 → GetMode()           slot 47 → SetMode(mode)
//   IKvContext:         slot 21 → GetName(kind)
//   IKvDefParamManager: slot 7  → getDefParam(id, standard, value)
//                       slot 8  → GetDefParam(id, standard, defaultValue)

// The platform object manager.
struct IKvObjManager {
  // The current mode word.
  virtual DWORD GetMode() = 0;
  // Stores the mode word; answers the one it replaced.
  virtual DWORD SetMode(DWORD mode) = 0;

 protected:
  ~IKvObjManager() = default;
};

// The platform context.
struct IKvContext {
  // The name of a kind: 0 product, 5 application, 7 folder (ends with a separator), 54 help file,
  // 55 global and 56 local command prefix. An unknown kind gives the empty string.
  virtual KvsStringW GetName(std::int32_t kind) = 0;

 protected:
  ~IKvContext() = default;
};

// The platform's default parameters, by parameter id, under a standard (the system passes 0x8000).
struct IKvDefParamManager {
  // The 32-bit value of a parameter; 0 for an unknown id. value is passed through (callers give null).
  virtual std::int32_t getDefParam(std::int32_t id, std::int32_t standard, void* value) = 0;
  // A parameter read as a flag (non-zero is true); an unknown id gives defaultValue read the same way.
  virtual bool GetDefParam(std::int32_t id, std::int32_t standard, std::int32_t defaultValue) = 0;

 protected:
  ~IKvDefParamManager() = default;
};

// ---- The system's interfaces, declared with the core headers -----------------------------------
struct IKvNativeGate;
struct IKvDocumentsManager;
struct IKvStyleManager;
struct IKvsTransactionManager;
class m3dServer;

// ---- Global manager pointers -------------------------------------------------------------------
// The object manager, the context and the default-parameter manager start at this layer's own
// managers (in programs they answer their defaults and record nothing); the others start null. The
// gate installs its own managers and puts the previous values back when it leaves.
extern KVS_KVTYP_API IKvObjManager* gpKvObjManager;
extern KVS_KVTYP_API IKvContext* gpKvContext;
extern KVS_KVTYP_API IKvDefParamManager* gpKvDefParamManager;
extern KVS_KVTYP_API IKvNativeGate* gpKvNativeGate;
extern KVS_KVTYP_API IKvDocumentsManager* gpKvDocManager;
extern KVS_KVTYP_API IKvStyleManager* gpKvStyleManager;
extern KVS_KVTYP_API IKvsTransactionManager* gpKvTransManager;
extern KVS_KVTYP_API m3dServer* gp3dServer;
