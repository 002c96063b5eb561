// The hidden host linetype box behind a linetype combo box: its cargo per record and its samples.
#pragma once

#include <Host/AcUi.h>

#include <map>

class CKvDumbLinetypeComboBox : public CAcUiLineTypeComboBox {
 public:
  // The box's cargo for a linetype record; 0 for a record the box does not list.
  DWORD_PTR GetCargo(const AcDbObjectId& id);
  // Empties the box and lists the database's linetype records again.
  int Reload(AcDbDatabase* pDb);
  // Draws the sample of the cargo's linetype into the rectangle; FALSE for a value that is no cargo.
  BOOL DrawSample(CDC* dc, const RECT& rect, DWORD_PTR cargo) const { return DrawLineTypeSample(dc, rect, cargo); }

 private:
  // Rebuilds the map when the box's item count differs from its size.
  void RefreshMap();

  std::map<AcDbObjectId, DWORD_PTR> m_cargo;
};
