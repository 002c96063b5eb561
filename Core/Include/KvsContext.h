// Access to the platform context's names, to the default parameters (as a flag, a real, a 32-bit value
// or a value of any kind) and to the object manager's mode.
#pragma once

#include <KT/KT.h>
#include <KvTyp/KvTyp.h>
#include <Windows/Types.h>

#include <cstdint>

// The context's name of kind 55 + n: n = 0 gives the global, n = 1 the local command prefix.
inline KvsStringW GetContextString(int n) {
  return gpKvContext->GetName(55 + n);
}

// A default parameter read as a flag: the default-parameter manager's flag query, arguments unchanged
// (the system passes the parameter id, 0x8000 and 0).
inline bool GetDefParam(std::int32_t id, std::int32_t standard, std::int32_t defaultValue) {
  return gpKvDefParamManager->GetDefParam(id, standard, defaultValue);
}

// A default parameter read as a real: the manager's real query, arguments and result unchanged.
inline double GetDefParam(std::int32_t id, std::int32_t standard, double defaultValue) {
  return gpKvDefParamManager->GetDefParamReal(id, standard, defaultValue);
}

// The value of a default parameter of any kind (a text, a real, ...): the manager's value query with
// the arguments and a trailing 0; the value comes back by value (empty for an unknown id).
inline KVSVariant getDefParamValue(std::int32_t id, std::int32_t standard) {
  return gpKvDefParamManager->GetDefParamValue(id, standard, 0);
}

// The 32-bit value of a default parameter: the manager's value query, arguments and result unchanged
// (the system passes the parameter id, 0x8000 and null).
inline std::int32_t getDefParam(std::int32_t id, std::int32_t standard, void* value) {
  return gpKvDefParamManager->getDefParam(id, standard, value);
}

// Sets the object manager's mode for a scope: construction saves the current mode and sets the given
// one; destruction sets the saved mode again, also when an exception leaves the scope.
class ObjManagerModeGuard {
 public:
  explicit ObjManagerModeGuard(DWORD mode) : m_savedMode(gpKvObjManager->GetMode()) {
    gpKvObjManager->SetMode(mode);
  }
  ~ObjManagerModeGuard() { gpKvObjManager->SetMode(m_savedMode); }
  ObjManagerModeGuard(const ObjManagerModeGuard&) = delete;
  ObjManagerModeGuard& operator=(const ObjManagerModeGuard&) = delete;

 private:
  DWORD m_savedMode;
};

// The name other components give the same guard.
using KvsObjectLock = ObjManagerModeGuard;
