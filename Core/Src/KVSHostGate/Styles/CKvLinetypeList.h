// The display names of a drawing's linetypes, as the linetype combo box lists them.
#pragma once

#include <KT/KT.h>
#include <KvsArray.h>
#include <Windows/Types.h>

#include <cstdint>

class AcDbDatabase;

class CKvLinetypeList {
 public:
  virtual ~CKvLinetypeList() = default;

  // Builds the list: the empty-item text (with useByObject), "ByLayer", "ByBlock", "Continuous" as
  // displayed, then the sorted names of the non-dependent linetype records. 1 when the database, the
  // flag and the change stamp are those of the last build (nothing done); E_FAIL without a database or
  // a readable table.
  HRESULT Init(AcDbDatabase* pDb, bool useByObject);

  // The names of the last build.
  const KvsArray<KvsStringW>& GetNames() const { return m_names; }
  // The database of the last build, null before one.
  AcDbDatabase* GetDatabase() const { return m_pDb; }

 protected:
  KvsArray<KvsStringW> m_names;
  AcDbDatabase* m_pDb = nullptr;
  bool m_useByObject = false;
  std::int32_t m_stamp = -1;
};

namespace kvs::gate {
// The text shown for a linetype item: the local texts of the three standard names, the local "ByObject"
// for the empty text, any other name unchanged.
KvsStringW LinetypeDisplayName(const WCHAR* name);
}  // namespace kvs::gate
