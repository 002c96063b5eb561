// The host's field dialog: builds a new field (insert mode) or changes a field's code (edit mode).
//
// Under the test main it journals "fieldDialog insert parent=<window> db=<database>" or "fieldDialog
// edit parent=<window> field=<field>" to "host.ui" (the window as its handle in hexadecimal, "null" for
// none; databases and fields by their journal names, a field not in a drawing as "new") and answers the
// script's kvs::testing::host::FieldDialogAnswer. In a program it answers 2 (cancel) and changes
// nothing.
#pragma once

#include <Host/AcDbField.h>
#include <Windows/Types.h>

class KVS_HOST_API AcFdUiFieldDialog {
 public:
  // The dialog's answers: 1 OK, 2 cancel; others pass through as the script gives them.
  static constexpr int kOk = 1;
  static constexpr int kCancel = 2;

  explicit AcFdUiFieldDialog(HWND parent = nullptr) : m_parent(parent) {}

  // Insert mode (editMode false): field is set to a new field with the code the user built (not
  // resident: the caller attaches or deletes it) when the answer is 1, else left null. Edit mode: field
  // (write-enabled) takes the code the user built when the answer is 1 and a code was given. A null
  // field in edit mode answers 2 without showing the dialog.
  int DoModal(AcDbField*& field, bool editMode, AcDbDatabase* database);

  HWND parent() const { return m_parent; }

 private:
  HWND m_parent;
};
