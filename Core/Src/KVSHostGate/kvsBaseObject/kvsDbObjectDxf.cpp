// kvsDbObject's DXF record: the host entity's groups, the subclass markers, the version and the platform
// object's properties as name/value pairs.
//
// Implementation notes: a property whose value has no group of its own is written as its name alone.
// On reading, a name followed at once by another name is such a property: the second name is pushed
// back and read as the next pair, and the valueless one is not set. The pairs are gathered first and
// set once the whole record has read, so a refused record leaves the platform object as it was.
#include "kvsBaseObject/kvsDbObject.h"

#include <IKvObjects.h>
#include <KvTyp/KvTypValues.h>
#include <KvsDebug.h>
#include <KvsStrings.h>

#include <Host/AcDbFiler.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

// The property family the DXF record lists, reads and sets.
constexpr DWORD kDxfProperties = 0x2000;
// The record's version; a reader takes any value up to it.
constexpr Adesk::Int32 kDxfVersion = 1;

// Value groups by the value's type.
constexpr int kGroupInteger = AcDb::kDxfInt32;    // 90
constexpr int kGroupReal = AcDb::kDxfReal;        // 40
constexpr int kGroupBool = AcDb::kDxfBool;        // 290
constexpr int kGroupString = AcDb::kDxfXTextString;  // 300
constexpr int kGroupName = AcDb::kDxfXTextString + 1;  // 301

const ACHAR* DxfNameOf(const AcRxClass* aClass) {
  const ACHAR* name = aClass ? aClass->dxfName() : nullptr;
  return name ? name : u"";
}

bool IsInvalidPtr(const void* pointer) { return pointer == nullptr; }

// Writes the value group of a property; a type without a group of its own writes nothing.
void WriteValue(AcDbDxfFiler* filer, const KVSVariant& value) {
  switch (value.GetType()) {
    case KVSVariant::kKvsInt: filer->writeInt32(kGroupInteger, static_cast<std::int32_t>(value)); break;
    case KVSVariant::kKvsReal: filer->writeDouble(kGroupReal, static_cast<double>(value)); break;
    case KVSVariant::kKvsBool: filer->writeBool(kGroupBool, static_cast<bool>(value)); break;
    case KVSVariant::kKvsString: filer->writeString(kGroupString, static_cast<const WCHAR*>(value)); break;
    default: break;
  }
}

// One pair as read: the name and its value (empty for a group without a value type of its own).
struct Pair {
  KvsStringW name;
  KVSVariant value;
};

}  // namespace

Acad::ErrorStatus kvsDbObject::dxfOutFields(AcDbDxfFiler* filer) const {
  assertReadEnabled();
  if (const Acad::ErrorStatus status = AcDbCurve::dxfOutFields(filer); status != Acad::eOk) return status;
  filer->writeString(AcDb::kDxfSubclass, DxfNameOf(kvsDbObject::isA()));
  filer->writeString(AcDb::kDxfSubclass, DxfNameOf(isA()));
  filer->writeInt32(AcDb::kDxfInt32, kDxfVersion);
  IKvDbObject* object = dbObject();
  if (!object) return filer->filerStatus();
  KvsArray<KvsStringW> names;
  if (FAILED(object->getProperties(names, kDxfProperties))) return filer->filerStatus();
  for (int i = 0; i < names.GetSize(); ++i) {
    KVSVariant value;
    if (FAILED(object->getProperty(names[i], kDxfProperties, value))) continue;
    filer->writeString(kGroupName, static_cast<const WCHAR*>(names[i]));
    WriteValue(filer, value);
  }
  return filer->filerStatus();
}

Acad::ErrorStatus kvsDbObject::dxfInFields(AcDbDxfFiler* filer) {
  assertWriteEnabled(true, true);
  IKvDbObject* object = dbObject();
  if (!object) {
    TraceToDebugMonitorW(u"ERROR: Attempt to read an object from DXF format failed", KVS_CATEGORY_TRACE,
                         KVS_COLOUR_ERROR, __FILE__, __LINE__);
    return Acad::eRecordNotReadable;
  }
  const std::function<void()> undo = kvsDxfFilingSnapshot();
  auto refuse = [&](Acad::ErrorStatus status) {
    undo();
    return status;
  };
  if (const Acad::ErrorStatus status = AcDbCurve::dxfInFields(filer); status != Acad::eOk) return refuse(status);
  for (const ACHAR* marker : {DxfNameOf(kvsDbObject::isA()), DxfNameOf(isA())}) {
    if (filer->atEndOfObject()) return refuse(Acad::eRecordNotReadable);
    if (!filer->atSubclassData(marker)) return refuse(Acad::eMissingSubclass);
  }
  resbuf rb{};
  if (filer->readItem(&rb) != Acad::eOk || rb.restype != AcDb::kDxfInt32 || rb.resval.rlong > kDxfVersion)
    return refuse(Acad::eRecordNotReadable);

  // The names of the texts the error macros report are the reader's own.
  AcDbDxfFiler* pFiler = filer;
  Acad::ErrorStatus es = Acad::eOk;
  std::vector<Pair> pairs;
  while (!pFiler->atEndOfObject()) {
    CONTINUEERRIF(Acad::eOk != (es = pFiler->readItem(&rb)), E_INVALIDARG);
    CONTINUEERRIF(rb.restype != AcDb::kDxfXTextString + 1, E_INVALIDARG);
    CONTINUEERRIF(IsInvalidPtr(rb.resval.rstring), E_INVALIDARG);
    Pair pair;
    pair.name = KvsStringW(rb.resval.rstring);
    if (pFiler->atEndOfObject()) break;
    CONTINUEERRIF(Acad::eOk != (es = pFiler->readItem(&rb)), E_INVALIDARG);
    switch (rb.restype) {
      case kGroupReal: pair.value = rb.resval.rreal; break;
      case kGroupInteger: pair.value = static_cast<std::int32_t>(rb.resval.rlong); break;
      case kGroupBool: pair.value = rb.resval.rint != 0; break;
      case kGroupString:
        CONTINUEERRIF(IsInvalidPtr(rb.resval.rstring), E_INVALIDARG);
        pair.value = rb.resval.rstring;
        break;
      case kGroupName:
        // The name had no value: its successor's name starts the next pair.
        pFiler->pushBackItem();
        continue;
      default: break;
    }
    pairs.push_back(std::move(pair));
  }
  // A filer that stays in error read nothing after its failure: the record is not taken.
  if (pFiler->filerStatus() != Acad::eOk) {
    LOGERR(E_FAIL);
    return refuse(Acad::eRecordNotReadable);
  }
  for (const Pair& pair : pairs) object->setProperty(pair.name, kDxfProperties, pair.value);
  object->update();
  return Acad::eOk;
}
