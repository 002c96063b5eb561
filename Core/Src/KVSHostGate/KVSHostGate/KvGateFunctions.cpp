// Small helpers of the gate: GUID text, plot style names, angles and the ZEVove vector exports.
#include "KVSHostGate/KvGateFunctions.h"

#include <Host/AcDbXdata.h>
#include <Windows/ComTask.h>
#include <Windows/Kernel.h>

#include <cmath>

namespace {

// Gathers conversions between host, Windows and module values. The angle helpers work in degrees
// and share one tolerance; atan2 yields -180 to 180, so a single normalising step is enough for
// KvAngleDeg. The vector calls look their export up afresh each time and keep no pointer, so they
// follow the module being loaded or unloaded between calls.
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kAngleTolerance = 1e-5;

// The export of the loaded module ZEVove, or null when the module or the export is missing.
template <class Proc>
Proc LoadedMVExport(const char* name) {
  HMODULE module = GetModuleHandleW(KVS_MV_MODULE);
  if (!module) return nullptr;
  // A missing export stays null through both casts, so callers need one test for a missing module
  // or export.
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

bool KvGuidToString(const GUID& guid, KvsStringW& text) {
  text.Empty();
  LPWSTR formatted = nullptr;
  if (FAILED(StringFromCLSID(guid, &formatted)) || !formatted) return false;
  text = formatted;
  // StringFromCLSID allocates with the COM task allocator, so the text must be released through
  // it.
  CoTaskMemFree(formatted);
  return true;
}

KvsStringW KvGetPlotStyleName(const AcDbEntity* entity) {
  KvsStringW name;
  if (!entity) return name;
  ACHAR* hostName = entity->plotStyleName();
  if (hostName) name = hostName;
  acutDelString(hostName);
  return name;
}

double KvDegToRad(double degrees) { return degrees / kDegreesPerRadian; }

double KvNormalizeAngleDeg(double degrees) {
  // For example -90 becomes 270, and 359.999995 becomes -0.000005, so a result can lie just below
  // zero.
  if (degrees < -kAngleTolerance) degrees += 360.0;
  if (degrees >= 360.0 - kAngleTolerance) degrees -= 360.0;
  return degrees;
}

double KvAngleDeg(const AcGePoint2d& p, const AcGePoint2d& q) {
  return KvNormalizeAngleDeg(std::atan2(q.y - p.y, q.x - p.x) * kDegreesPerRadian);
}

bool KvIsAngleBetween(double a, double s, double e) {
  const bool afterStart = a >= s - kAngleTolerance;
  const bool beforeEnd = a - kAngleTolerance <= e;
  // With s = 350 and e = 10 the range wraps, and one side is enough: 5 passes as before the end,
  // 180 fails both.
  if (s - kAngleTolerance > e) return afterStart || beforeEnd;
  return afterStart && beforeEnd;
}

std::int32_t KvMvCreateVector(CVector** vector) {
  const auto create = LoadedMVExport<KvMVCreateVectorProc>(KVS_MV_CREATE_VECTOR_EXPORT);
  if (!create) {
    if (vector) *vector = nullptr;
    return -1;
  }
  return create(vector);
}

std::int64_t KvMvGetHandleByID(const kvsWorkID& id) {
  const auto getHandle = LoadedMVExport<KvMVGetHandleByIDProc>(KVS_MV_GET_HANDLE_BY_ID_EXPORT);
  return getHandle ? getHandle(id) : 0;
}

std::int32_t KvMvSetVectorText(CVector* vector, const WCHAR* text) {
  const auto setText = LoadedMVExport<KvMVSetVectorTextProc>(KVS_MV_SET_VECTOR_TEXT_EXPORT);
  return setText ? setText(vector, text) : -1;
}
