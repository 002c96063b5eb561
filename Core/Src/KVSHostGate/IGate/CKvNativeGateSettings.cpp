// The native gate's settings slots: host settings the platform reads and writes by code.
//
// Implementation notes: one table gives each code its variable (or a database accessor pair), the
// kind slot 58 answers and the kind slot 59 writes. Application-wide settings are system variables of
// the session; the drawing's own go through the variable table with the drawing made the working one
// (GateUtils/DrawingVariables.h). Codes 13, 14 and 24 are the database's own accessors of
// SAVEPROXYGRAPHICS, PSLTSCALE and LTSCALE (read-only). A write the host refuses is logged and answers
// E_FAIL, never S_OK.
#include <Host/AcAp.h>
#include <IKvDocuments.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypValues.h>
#include <KvsDebug.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "Documents/CKvDocument.h"
#include "GateUtils/DrawingVariables.h"
#include "IGate/CKvNativeGate.h"

namespace {

enum class Kind { kNone, kBool, kInt, kReal };

struct Setting {
  std::int32_t code;
  const ACHAR* variable;  // null: the accessor pair below
  Kind read;              // what slot 58 answers; kNone: slot 58 refuses the code
  Kind write;             // what slot 59 takes; kNone: slot 59 refuses the code
  int bit;                // non-zero: only this bit of the variable is read and set
  bool onlyWhenChanged;   // slot 59 leaves an equal value alone
  bool (*get)(AcDbDatabase&, KVSVariant&);
  bool (*set)(AcDbDatabase&, const KVSVariant&);
};

const Setting kSettings[] = {
    {1, u"LWDISPLAY", Kind::kBool, Kind::kInt, 0, false, nullptr, nullptr},
    {2, u"ORTHOMODE", Kind::kBool, Kind::kBool, 0, false, nullptr, nullptr},
    {3, u"DYNMODE", Kind::kInt, Kind::kInt, 0, false, nullptr, nullptr},
    {4, u"AUTOSNAP", Kind::kBool, Kind::kBool, 8, false, nullptr, nullptr},
    {5, u"HPGAPTOL", Kind::kReal, Kind::kReal, 0, true, nullptr, nullptr},
    {6, u"TEMPOVERRIDES", Kind::kBool, Kind::kInt, 0, false, nullptr, nullptr},
    {7, u"PROXYNOTICE", Kind::kBool, Kind::kInt, 0, false, nullptr, nullptr},
    {8, u"PDMODE", Kind::kInt, Kind::kNone, 0, false, nullptr, nullptr},
    {9, u"MEASUREMENT", Kind::kInt, Kind::kInt, 0, false, nullptr, nullptr},
    {10, u"LUNITS", Kind::kInt, Kind::kInt, 0, false, nullptr, nullptr},
    {11, u"AUNITS", Kind::kInt, Kind::kInt, 0, false, nullptr, nullptr},
    {12, u"UNITMODE", Kind::kInt, Kind::kInt, 0, false, nullptr, nullptr},
    {13, nullptr, Kind::kInt, Kind::kInt, 0, false,
     [](AcDbDatabase& db, KVSVariant& v) { return v = std::int32_t(db.saveproxygraphics()), true; },
     [](AcDbDatabase& db, const KVSVariant& v) {
       const std::int32_t value = v;
       return value >= 0 && value <= 1 &&
              db.setSaveproxygraphics(static_cast<Adesk::Int16>(value)) == Acad::eOk;
     }},
    {14, nullptr, Kind::kInt, Kind::kInt, 0, false,
     [](AcDbDatabase& db, KVSVariant& v) { return v = std::int32_t(db.psltscale() ? 1 : 0), true; },
     [](AcDbDatabase& db, const KVSVariant& v) {
       return db.setPsltscale(std::int32_t(v) != 0) == Acad::eOk;
     }},
    {15, u"ANGBASE", Kind::kReal, Kind::kReal, 0, false, nullptr, nullptr},
    {16, u"ANGDIR", Kind::kInt, Kind::kBool, 0, false, nullptr, nullptr},
    {17, u"LUPREC", Kind::kInt, Kind::kInt, 0, false, nullptr, nullptr},
    {18, u"AUPREC", Kind::kInt, Kind::kInt, 0, false, nullptr, nullptr},
    {19, u"INSUNITS", Kind::kInt, Kind::kInt, 0, false, nullptr, nullptr},
    {20, u"GRIPSIZE", Kind::kInt, Kind::kNone, 0, false, nullptr, nullptr},
    {24, nullptr, Kind::kReal, Kind::kNone, 0, false,
     [](AcDbDatabase& db, KVSVariant& v) { return v = db.ltscale(), true; }, nullptr},
    {25, u"GRIPOBJLIMIT", Kind::kInt, Kind::kNone, 0, false, nullptr, nullptr},
    {30, u"DWGCHECK", Kind::kNone, Kind::kInt, 0, false, nullptr, nullptr},
};

const Setting* FindSetting(std::int32_t code) {
  const auto found = std::find_if(std::begin(kSettings), std::end(kSettings),
                                  [code](const Setting& s) { return s.code == code; });
  return found == std::end(kSettings) ? nullptr : found;
}

// The database a setting is read from or written to: the given document's; without one, the current
// document's, else the working drawing.
AcDbDatabase* SettingsDatabase(IKvDocument* document) {
  if (document) {
    const CKvDocument* native = AsDocument(document);
    return native ? native->database() : nullptr;
  }
  if (gpKvDocManager) {
    IKvDocumentPtr current = gpKvDocManager->GetCurrentDocument();
    if (const CKvDocument* native = AsDocument(current.p); native && native->database())
      return native->database();
  }
  return acdbHostApplicationServices()->workingDatabase();
}

bool ReadVariable(AcDbDatabase& db, const Setting& s, KVSVariant& value) {
  resbuf buffer{};
  if (!KvGetDrawingVar(&db, s.variable, buffer)) return false;
  if (buffer.restype == RTREAL) {
    value = buffer.resval.rreal;
    return s.read == Kind::kReal;
  }
  if (buffer.restype != RTSHORT || s.read == Kind::kReal) return false;
  const int number = s.bit ? (buffer.resval.rint & s.bit) : buffer.resval.rint;
  if (s.read == Kind::kBool)
    value = number != 0;
  else
    value = std::int32_t(number);
  return true;
}

bool WriteVariable(AcDbDatabase& db, const Setting& s, const KVSVariant& value) {
  if (s.write == Kind::kReal) {
    resbuf buffer{};
    if (s.onlyWhenChanged && KvGetDrawingVar(&db, s.variable, buffer) && buffer.restype == RTREAL &&
        buffer.resval.rreal == double(value))
      return true;
    buffer.restype = RTREAL;
    buffer.resval.rreal = double(value);
    return KvSetDrawingVar(&db, s.variable, buffer);
  }
  if (!s.bit)
    return KvSetDrawingShort(&db, s.variable,
                             s.write == Kind::kBool ? (bool(value) ? 1 : 0) : std::int32_t(value));
  int flags = 0;
  if (!KvGetDrawingShort(&db, s.variable, flags)) return false;
  return KvSetDrawingShort(&db, s.variable, bool(value) ? (flags | s.bit) : (flags & ~s.bit));
}

}  // namespace

HRESULT CKvNativeGate::GetSetting(std::int32_t code, KVSVariant& value, IKvDocument* document) {
  AcDbDatabase* pDatabase = SettingsDatabase(document);
  RETERRIF(!pDatabase, E_FAIL);
  const Setting* setting = FindSetting(code);
  if (!setting || setting->read == Kind::kNone) return E_INVALIDARG;
  const bool read =
      setting->variable ? ReadVariable(*pDatabase, *setting, value) : setting->get(*pDatabase, value);
  RETERRIF(!read, E_FAIL);
  return S_OK;
}

HRESULT CKvNativeGate::SetSetting(std::int32_t code, const KVSVariant& value, IKvDocument* document) {
  AcDbDatabase* pDatabase = SettingsDatabase(document);
  RETERRIF(!pDatabase, E_FAIL);
  const Setting* setting = FindSetting(code);
  if (!setting || setting->write == Kind::kNone) return E_INVALIDARG;
  AcAxDocLock lock(pDatabase);
  const bool written =
      setting->variable ? WriteVariable(*pDatabase, *setting, value) : setting->set(*pDatabase, value);
  RETERRIF(!written, E_FAIL);
  return S_OK;
}
