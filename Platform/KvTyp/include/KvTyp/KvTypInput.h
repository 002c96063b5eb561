// The platform's interactive input service (the entity monitor), as the platform context hands it out
// (IKvContext::GetEntityMonitor, context slot 23).
#pragma once

#include <KT/KtObject.h>
#include <KVSTypes.h>
#include <KvGeL/KvGe.h>
#include <KvsArray.h>
#include <Windows/Types.h>

#include <cstdint>

// Slots 0-2 are IMObject's (destructor, AddRef, Release). Named slots: 7, 8 GetAngle; 9, 10
// GetDistance; 23 SelectEntity (one pick); 24 SelectEntities. The numbered slots answer E_NOTIMPL
// until the entity monitor's issue gives them their arguments. Angles are in radians.
struct IEntityMonitor : IMObject {
  virtual HRESULT _slot3() { return E_NOTIMPL; }
  virtual HRESULT _slot4() { return E_NOTIMPL; }
  virtual HRESULT _slot5() { return E_NOTIMPL; }
  virtual HRESULT _slot6() { return E_NOTIMPL; }
  // 7, 8: an angle (value in and out); 9, 10: a distance.
  virtual HRESULT GetAngle(const WCHAR* prompt, double& angle) = 0;
  virtual HRESULT GetAngle(const WCHAR* prompt, double& angle, const KvGePoint3d& basePoint) = 0;
  virtual HRESULT GetDistance(const WCHAR* prompt, double& distance) = 0;
  virtual HRESULT GetDistance(const WCHAR* prompt, double& distance, const KvGePoint3d& basePoint) = 0;
  virtual HRESULT _slot11() { return E_NOTIMPL; }
  virtual HRESULT _slot12() { return E_NOTIMPL; }
  virtual HRESULT _slot13() { return E_NOTIMPL; }
  virtual HRESULT _slot14() { return E_NOTIMPL; }
  virtual HRESULT _slot15() { return E_NOTIMPL; }
  virtual HRESULT _slot16() { return E_NOTIMPL; }
  virtual HRESULT _slot17() { return E_NOTIMPL; }
  virtual HRESULT _slot18() { return E_NOTIMPL; }
  virtual HRESULT _slot19() { return E_NOTIMPL; }
  virtual HRESULT _slot20() { return E_NOTIMPL; }
  virtual HRESULT _slot21() { return E_NOTIMPL; }
  virtual HRESULT _slot22() { return E_NOTIMPL; }
  // 23: one pick into id (null on failure); pickFilter and pickFlags are the caller's pick options,
  // passed through.
  virtual HRESULT SelectEntity(const WCHAR* prompt, kvsWorkID& id, const void* pickFilter, DWORD pickFlags) = 0;
  // 24: a selection appended to ids.
  virtual HRESULT SelectEntities(const WCHAR* prompt, KvsArray<kvsWorkID>& ids) = 0;
};
