// The hidden host linetype box behind a linetype combo box.
#include "Styles/CKvDumbLinetypeComboBox.h"

// Looks up the cargo of a linetype record in a map that is rebuilt from the box's items on demand,
// when their counts differ.
DWORD_PTR CKvDumbLinetypeComboBox::GetCargo(const AcDbObjectId& id) {
  RefreshMap();
  const auto found = m_cargo.find(id);
  return found == m_cargo.end() ? 0 : found->second;
}

int CKvDumbLinetypeComboBox::Reload(AcDbDatabase* pDb) {
  ResetContent();
  // RefreshMap compares counts alone, so without this a new list of equal length would keep the
  // old cargo.
  m_cargo.clear();
  return AddItems(pDb);
}

void CKvDumbLinetypeComboBox::RefreshMap() {
  const int count = GetCount();
  if (count < 0 || static_cast<std::size_t>(count) == m_cargo.size()) return;
  m_cargo.clear();
  for (int i = 0; i < count; ++i) {
    const DWORD_PTR cargo = GetItemData(i);
    const AcDbObjectId id = LineTypeOfCargo(cargo);
    if (!id.isNull()) m_cargo[id] = cargo;
  }
}
