// The style classes' shared table helpers.
#include "Styles/StyleTables.h"

#include <KvsDebug.h>

namespace kvs::gate {

void TraceStyleTable(const WCHAR* text, const char* file, int line) {
  TraceToDebugMonitorW(text, KVS_CATEGORY_TRACE, KVS_COLOUR_WARNING, file, line);
}

KvsStringW SymbolRecordName(const AcDbObjectId& id) {
  AcDbObject* object = nullptr;
  if (id.isNull() || acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return KvsStringW();
  KvsStringW text;
  const ACHAR* name = nullptr;
  if (auto* record = AcDbSymbolTableRecord::cast(object); record && record->getName(name) == Acad::eOk && name)
    text = name;
  object->close();
  return text;
}

Acad::ErrorStatus AppendRecordNames(const AcDbSymbolTable& table, KvsArray<KvsStringW>& names,
                                    const std::function<bool(const AcDbSymbolTableRecord&)>& keep) {
  AcDbSymbolTableIterator* iterator = nullptr;
  const Acad::ErrorStatus es = table.newIterator(iterator);
  if (es != Acad::eOk || !iterator) {
    TraceStyleTable(u"Cant get Iterator", __FILE__, __LINE__);
    return es != Acad::eOk ? es : Acad::eInvalidInput;
  }
  for (; !iterator->done(); iterator->step()) {
    AcDbSymbolTableRecord* record = nullptr;
    if (iterator->getRecord(record, AcDb::kForRead) != Acad::eOk) continue;
    const ACHAR* name = nullptr;
    if (keep(*record) && record->getName(name) == Acad::eOk && name) names.Add(KvsStringW(name));
    record->close();
  }
  delete iterator;
  return Acad::eOk;
}

}  // namespace kvs::gate
