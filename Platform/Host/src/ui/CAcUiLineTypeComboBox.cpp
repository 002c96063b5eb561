// The host's linetype combo box: items per linetype record with cargo, and the journaled sample.
#include <Host/AcUi.h>

#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Journal.h>

#include <memory>
#include <string>

namespace {

// The record's name, or false when it cannot be read.
bool RecordName(const AcDbSymbolTableIterator& iterator, std::u16string& name, AcDbObjectId& id) {
  AcDbSymbolTableRecord* record = nullptr;
  if (iterator.getRecord(record, AcDb::kForRead) != Acad::eOk) return false;
  const ACHAR* held = nullptr;
  const bool named = record->getName(held) == Acad::eOk && held;
  if (named) name = held;
  id = record->objectId();
  record->close();
  return named;
}

}  // namespace

CAcUiLineTypeComboBox::CAcUiLineTypeComboBox() = default;

CAcUiLineTypeComboBox::~CAcUiLineTypeComboBox() = default;

int CAcUiLineTypeComboBox::AddItems(AcDbDatabase* database) {
  if (!database) database = acdbHostApplicationServices()->workingDatabase();
  if (!m_hWnd || !database) return -1;
  AcDbLinetypeTable* table = nullptr;
  if (database->getLinetypeTable(table, AcDb::kForRead) != Acad::eOk) return -1;
  AcDbSymbolTableIterator* made = nullptr;
  const Acad::ErrorStatus status = table->newIterator(made);
  table->close();
  if (status != Acad::eOk) return -1;
  std::unique_ptr<AcDbSymbolTableIterator> iterator(made);
  int added = 0;
  for (; !iterator->done(); iterator->step()) {
    std::u16string name;
    AcDbObjectId id;
    if (!RecordName(*iterator, name, id)) continue;
    const int index = AddString(name.c_str());
    if (index < 0) continue;
    m_linetypes.push_back(id);
    SetItemData(index, m_linetypes.size());
    ++added;
  }
  return added;
}

AcDbObjectId CAcUiLineTypeComboBox::LineTypeOfCargo(DWORD_PTR cargo) const {
  if (cargo == 0 || cargo > m_linetypes.size()) return AcDbObjectId();
  return m_linetypes[cargo - 1];
}

AcDbObjectId CAcUiLineTypeComboBox::GetItemLineType(int index) const {
  if (index < 0 || index >= GetCount()) return AcDbObjectId();
  return LineTypeOfCargo(GetItemData(index));
}

BOOL CAcUiLineTypeComboBox::DrawLineTypeSample(CDC*, const RECT& rect, DWORD_PTR cargo) const {
  const AcDbObjectId id = LineTypeOfCargo(cargo);
  if (id.isNull()) return FALSE;
  const std::string text = std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                           std::to_string(rect.right) + "," + std::to_string(rect.bottom) + "|" +
                           kvs::testing::host::idName(id);
  kvs::testing::record("host.ui", "linetypeSample", text);
  return TRUE;
}
