// The owner-drawn linetype combo box: each linetype with its sample, drawn through a hidden host box.
#pragma once

#include "Styles/CKvDumbLinetypeComboBox.h"
#include "Styles/CKvLinetypeList.h"

#include <MFC/AfxWin.h>

class CKvLinetypeComboBox : public CComboBox, public CKvLinetypeList {
 public:
  CKvLinetypeComboBox();
  ~CKvLinetypeComboBox() override;

  // Makes a box and its hidden host box as children of the parent at (x, y) with the given size, fills
  // it from the database (null: the working one) and answers its window; null, with a log line, when
  // there is no database or the box cannot be made or filled. The box lives until
  // DestroyLinetypeComboBox.
  static HWND CreateBox(int x, int y, int width, int height, HWND parent, UINT iID, AcDbDatabase* pDb,
                        bool useByObject, bool themed);

  // Fills the box with the database's linetypes (see the notes in the source); 1 when nothing changed
  // since the last fill.
  HRESULT Fill(AcDbDatabase* pDb, bool useByObject, bool themed);

  // Draws one item: background, sample and fitted text.
  void DrawItem(LPDRAWITEMSTRUCT pDI) override;

  // The hidden host box.
  CKvDumbLinetypeComboBox* GetHostBox() const { return m_pDumb; }
  bool IsThemed() const { return m_themed; }

 private:
  void AddRecordItems();
  void AddTopItems(bool useByObject);
  void DrawItemText(HDC dc, const LPDRAWITEMSTRUCT pDI, RECT rect);

  CKvDumbLinetypeComboBox* m_pDumb = nullptr;
  bool m_themed = false;
};

namespace kvs::gate {
// The linetype combo box of a window; null for any other window.
CKvLinetypeComboBox* LinetypeComboBoxOf(HWND window);
// Refills the linetype combo box of a window; E_INVALIDARG for another window.
HRESULT FillLinetypeComboBox(HWND window, AcDbDatabase* pDb, bool useByObject, bool themed);
// Destroys the linetype combo box of a window with its hidden box; false, and nothing done, for
// another window.
bool DestroyLinetypeComboBox(HWND window);
// Draws the text into the rectangle, cut at its end and followed by "..." when it is wider: the text
// with DT_NOPREFIX alone, the "..." with format and DT_NOPREFIX after it.
void DrawFittedText(HDC dc, const WCHAR* text, const RECT& rect, UINT format);
}  // namespace kvs::gate
