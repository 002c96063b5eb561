// The host's user-interface controls: the linetype combo box.
//
// Implementation notes: CAcUiLineTypeComboBox is a CComboBox (MFC/AfxWin.h) that lists linetype
// records. Each item's data is the box's cargo for its record: a number from 1 counting the records the
// box was given, in order, never a record id. The sample of a linetype is not drawn headless: the call
// is journaled to "host.ui" as "linetypeSample <left>,<top>,<right>,<bottom>|<id>" (the record's
// journal name, kvs::testing::host::idName).
#pragma once

#include <Host/AcDb.h>
#include <MFC/AfxWin.h>

#include <vector>

class KVS_HOST_API CAcUiLineTypeComboBox : public CComboBox {
 public:
  CAcUiLineTypeComboBox();
  ~CAcUiLineTypeComboBox() override;

  // Adds one item per linetype record of the database (null: the working database), in table order
  // and erased records left out: the record's name, with the record's cargo as data. Answers the items
  // added; -1 without a window, a database or a readable table (a record that cannot be read is
  // skipped).
  int AddItems(AcDbDatabase* database = nullptr);
  // The linetype record of a cargo; the null id for a value that is not a cargo of this box.
  AcDbObjectId LineTypeOfCargo(DWORD_PTR cargo) const;
  // The linetype record of an item (through its data); the null id for an index out of range.
  AcDbObjectId GetItemLineType(int index) const;
  // Draws the sample of the cargo's linetype into the rectangle (journaled, see the notes); FALSE, and
  // nothing journaled, for a value that is not a cargo of this box.
  BOOL DrawLineTypeSample(CDC* dc, const RECT& rect, DWORD_PTR cargo) const;

 private:
  std::vector<AcDbObjectId> m_linetypes;  // cargo n is m_linetypes[n - 1]
};
