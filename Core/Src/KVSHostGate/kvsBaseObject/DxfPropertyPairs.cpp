// The DXF property pairs of the custom objects carrying a platform object.
#include "kvsBaseObject/DxfPropertyPairs.h"

#include <IKvObjects.h>
#include <KvTyp/KvTypValues.h>
#include <KvsDebug.h>
#include <KvsStrings.h>

#include <Host/AcDbFiler.h>

#include <utility>
#include <vector>

namespace {

// Value groups by the value's type.
constexpr int kGroupInteger = AcDb::kDxfInt32;         // 90
constexpr int kGroupReal = AcDb::kDxfReal;             // 40
constexpr int kGroupBool = AcDb::kDxfBool;             // 290
constexpr int kGroupString = AcDb::kDxfXTextString;    // 300
constexpr int kGroupName = AcDb::kDxfXTextString + 1;  // 301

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

IKvDbObject* DxfReadTarget(IKvDbObject* object) {
  if (!object)
    TraceToDebugMonitorW(u"ERROR: Attempt to read an object from DXF format failed", KVS_CATEGORY_TRACE,
                         KVS_COLOUR_ERROR, __FILE__, __LINE__);
  return object;
}

Acad::ErrorStatus WriteDxfPropertyPairs(AcDbDxfFiler* filer, IKvDbObject* object) {
  KvsArray<KvsStringW> names;
  if (!object || FAILED(object->getProperties(names, KVS_DXF_PROPERTIES))) return filer->filerStatus();
  for (int i = 0; i < names.GetSize(); ++i) {
    KVSVariant value;
    if (FAILED(object->getProperty(names[i], KVS_DXF_PROPERTIES, value))) continue;
    filer->writeString(kGroupName, static_cast<const WCHAR*>(names[i]));
    WriteValue(filer, value);
  }
  return filer->filerStatus();
}

Acad::ErrorStatus ReadDxfPropertyPairs(AcDbDxfFiler* filer, IKvDbObject* object) {
  // The names of the texts the error macros report are the reader's own.
  AcDbDxfFiler* pFiler = filer;
  Acad::ErrorStatus es = Acad::eOk;
  resbuf rb{};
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
    return Acad::eRecordNotReadable;
  }
  for (const Pair& pair : pairs) object->setProperty(pair.name, KVS_DXF_PROPERTIES, pair.value);
  return Acad::eOk;
}
