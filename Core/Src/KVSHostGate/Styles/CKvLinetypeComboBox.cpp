// The owner-drawn linetype combo box.
//
// Filling lists every non-dependent linetype record but the three standard ones by name (the box sorts),
// each with the hidden host box's cargo as data, then puts "ByLayer", "ByBlock", "Continuous" (and the
// empty item for "ByObject") on top unsorted. A fill after the list was rebuilt empties both boxes
// first, so a refill never lists an item twice.
#include "Styles/CKvLinetypeComboBox.h"

#include "EntCvt/EntCvtStyleNames.h"

#include <IKvNativeGate.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>

#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>
#include <Windows/Controls.h>

#include <memory>

namespace {
// Pairs a visible combo box with a hidden one under the same parent and keeps them in step.
// CreateBox makes both windows; Fill lets the inherited CKvLinetypeList::Init decide whether
// anything changed, then reloads the hidden box before adding items, because the data of a
// linetype item is the cargo the hidden box gives for its id. DrawItem hands that data back to the
// hidden box to paint the sample and writes the text beside it. The free functions at the end
// start from a window handle and refuse windows of another class.
constexpr DWORD kBoxStyle = WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT | WS_VISIBLE |
                            CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
constexpr UINT kHostBoxId = 31787;
constexpr int kSampleWidth = 60;
constexpr UINT kTextFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;

int TextWidth(HDC dc, const WCHAR* text, int count) {
  SIZE size{};
  return ::GetTextExtentPoint32W(dc, text, count, &size) ? size.cx : 0;
}
}  // namespace

CKvLinetypeComboBox::CKvLinetypeComboBox() : m_pDumb(new CKvDumbLinetypeComboBox) {}

// The hidden box belongs to this object from construction on, so a CreateBox that gives up half
// way frees it through its unique_ptr too.
CKvLinetypeComboBox::~CKvLinetypeComboBox() { delete m_pDumb; }

HWND CKvLinetypeComboBox::CreateBox(int x, int y, int width, int height, HWND parent, UINT iID,
                                    AcDbDatabase* pDb, bool useByObject, bool themed) {
  if (!pDb) pDb = acdbHostApplicationServices()->workingDatabase();
  RETERRIF3(!pDb, E_FAIL, nullptr);
  CWnd parentWnd;  // borrowed handle: the wrapper does not destroy it
  parentWnd.m_hWnd = parent;
  CWnd* pParent = &parentWnd;
  const CRect rect(CPoint(x, y), CSize(width, height));
  auto pLTCB = std::make_unique<CKvLinetypeComboBox>();
  const bool made = pLTCB->Create(kBoxStyle, rect, pParent, iID);
  // The hidden box is tried only once the visible one exists, and goes without CBS_SORT.
  const bool madeHidden = made && pLTCB->m_pDumb->Create(kBoxStyle & ~CBS_SORT, rect, pParent, kHostBoxId);
  // The CWnd destructor destroys the window it still holds, so the caller's parent handle must be
  // taken out before any return below.
  parentWnd.m_hWnd = nullptr;
  if (!made) {
    ReportError(
        E_FAIL,
        u"RETERRIF3 marco, expr: !pLTCB->Create(WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | "
        u"CBS_SORT | WS_VISIBLE | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, CRect(CPoint(x, y), CSize(width, "
        u"height)), pParent, iID) ",
        __FILE__, __LINE__);
    return nullptr;
  }
  RETERRIF3(!madeHidden, E_FAIL, nullptr);
  // kBoxStyle contains WS_VISIBLE, so the second box appears on creation and has to be hidden
  // explicitly.
  pLTCB->m_pDumb->ShowWindow(SW_HIDE);
  pLTCB->m_pDumb->AddItems(pDb);
  ::SendMessageW(pLTCB->GetSafeHwnd(), WM_SETFONT, static_cast<WPARAM>(::SendMessageW(parent, WM_GETFONT, 0, 0)),
                 TRUE);
  // A new box has a null m_pDb, so Init cannot answer 1 here and the first Fill does build the
  // list.
  if (FAILED(pLTCB->Fill(pDb, useByObject, themed))) {
    LOGERR(E_FAIL);
    return nullptr;
  }
  // From here the caller holds only the window handle; DestroyLinetypeComboBox finds the object
  // again through it and deletes it.
  return pLTCB.release()->GetSafeHwnd();
}

HRESULT CKvLinetypeComboBox::Fill(AcDbDatabase* pDb, bool useByObject, bool themed) {
  const HRESULT hr = CKvLinetypeList::Init(pDb, useByObject);
  // 1 is a success code that FAILED lets through, so it is caught first; the items and their cargo
  // then stay as they are.
  if (hr == 1) return 1;
  if (FAILED(hr)) {
    ReportError(hr, u"ERRRET2 marco, expr:CKvLinetypeList::Init(pDb, useByObject) ", __FILE__, __LINE__);
    return hr;
  }
  RETERRIF(!m_pDb, E_FAIL);
  // The list was rebuilt: start both boxes again, sorting as at the first fill.
  ResetContent();
  m_pDumb->Reload(m_pDb);
  ModifyStyle(0, CBS_SORT);
  AddRecordItems();
  ModifyStyle(CBS_SORT, 0);
  AddTopItems(useByObject);
  m_themed = themed;
  return S_OK;
}

void CKvLinetypeComboBox::AddRecordItems() {
  AcDbLinetypeTable* pLTT = nullptr;
  if (Acad::eOk != m_pDb->getLinetypeTable(pLTT, AcDb::kForRead)) return;
  AcDbSymbolTableIterator* made = nullptr;
  const Acad::ErrorStatus status = pLTT->newIterator(made);
  // The table is closed before the status is tested, so neither the early return nor the loop
  // leaves it open.
  pLTT->close();
  if (Acad::eOk != status) return;
  std::unique_ptr<AcDbSymbolTableIterator> pLTI(made);
  // The standard three are recognised by object id, so the spelling of their names plays no part.
  const AcDbObjectId standard[] = {m_pDb->byBlockLinetype(), m_pDb->byLayerLinetype(),
                                   m_pDb->continuousLinetype()};
  for (; !pLTI->done(); pLTI->step()) {
    AcDbLinetypeTableRecord* pLTR = nullptr;
    CONTINUEERRIF(Acad::eOk != pLTI->getRecord(pLTR, AcDb::kForRead), E_FAIL);
    const AcDbObjectId id = pLTR->objectId();
    const ACHAR* name = nullptr;
    const bool listed = !pLTR->isDependent() && id != standard[0] && id != standard[1] && id != standard[2] &&
                        pLTR->getName(name) == Acad::eOk;
    pLTR->close();
    if (!listed) continue;
    const int index = AddString(name);
    // In a sorted box AddString answers the place the item landed, not the end of the list; a
    // negative answer is an error with no item to carry the cargo.
    if (index >= 0) SetItemData(index, m_pDumb->GetCargo(id));
  }
}

// Each insertion at index 0 pushes the earlier ones down, so the array runs backwards: Continuous,
// ByBlock, ByLayer end up as items 2, 1 and 0, or 3, 2 and 1 once the empty item is put before
// them.
void CKvLinetypeComboBox::AddTopItems(bool useByObject) {
  const kvs::gate::StandardNames& names = kvs::gate::GetStandardNames();
  const std::pair<std::size_t, AcDbObjectId> top[] = {{kvs::gate::kStdContinuous, m_pDb->continuousLinetype()},
                                                      {kvs::gate::kStdByBlock, m_pDb->byBlockLinetype()},
                                                      {kvs::gate::kStdByLayer, m_pDb->byLayerLinetype()}};
  for (const auto& [name, id] : top) {
    InsertString(0, names[name].c_str());
    SetItemData(0, m_pDumb->GetCargo(id));
  }
  // No linetype id stands behind this item, so it gets no cargo; its text stays empty in the box
  // and becomes "ByObject" only when drawn.
  if (useByObject) InsertString(0, u"");
}

void CKvLinetypeComboBox::DrawItem(LPDRAWITEMSTRUCT pDI) {
  RETERRIF3VOID(!m_pDb, E_FAIL);
  // A box without items asks for itemID -1, which as a UINT is the largest value and fails this
  // test like an index past the end.
  RETERRIF3VOID(pDI->itemID >= (UINT)::SendMessageW(pDI->hwndItem, CB_GETCOUNT, 0, 0), E_FAIL);
  const HDC dc = pDI->hDC;
  const int saved = ::SaveDC(dc);
  const bool disabled = (pDI->itemState & ODS_DISABLED) != 0;
  IKvTheme* theme = m_themed && gpKvNativeGate ? gpKvNativeGate->GetTheme() : nullptr;
  if (theme)
    theme->FillBackground(dc, pDI->rcItem);
  else
    ::FillRect(dc, &pDI->rcItem, ::GetSysColorBrush(disabled ? COLOR_BTNFACE : COLOR_WINDOW));
  if (pDI->itemState & ODS_SELECTED) {
    ::FillRect(dc, &pDI->rcItem, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    ::SetTextColor(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    ::SetBkColor(dc, ::GetSysColor(COLOR_HIGHLIGHT));
  }
  // Set after the selection colours, so a disabled item that is also selected gets grey text on
  // the highlight.
  if (disabled) ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));

  // For an item from (0, 0) to (200, 20) the sample covers 2 to 62 across and 2 to 18 down, and
  // the text starts at 64.
  RECT sample = pDI->rcItem;
  sample.left += 2;
  sample.top += 2;
  sample.right = sample.left + kSampleWidth;
  sample.bottom -= 2;
  m_pDumb->DrawSample(CDC::FromHandle(dc), sample, pDI->itemData);
  RECT text = pDI->rcItem;
  text.left = sample.right + 2;
  DrawItemText(dc, pDI, text);
  ::RestoreDC(dc, saved);
}

void CKvLinetypeComboBox::DrawItemText(HDC dc, const LPDRAWITEMSTRUCT pDI, RECT rect) {
  CString name;
  GetLBText(static_cast<int>(pDI->itemID), name);
  const KvsStringW shown = kvs::gate::LinetypeDisplayName(name.GetString());
  kvs::gate::DrawFittedText(dc, shown, rect, kTextFormat);
}

void kvs::gate::DrawFittedText(HDC dc, const WCHAR* text, const RECT& rect, UINT format) {
  const int length = text ? lstrlenW(text) : 0;
  const int width = rect.right - rect.left;
  int kept = length;
  const bool cut = TextWidth(dc, text, length) > width;
  // In a width of 100 with dots of 12, a text of 130 loses characters from its end until 88 or
  // less remains. If nothing fits, kept reaches 0 and the dots are drawn alone.
  if (cut) {
    const int dots = TextWidth(dc, u"...", 3);
    while (kept > 0 && TextWidth(dc, text, kept) + dots > width) --kept;
  }
  RECT at = rect;
  ::DrawTextW(dc, text ? text : u"", kept, &at, DT_NOPREFIX);
  if (!cut) return;
  RECT after = rect;
  after.left += TextWidth(dc, text, kept);
  ::DrawTextW(dc, u"...", 3, &after, format | DT_NOPREFIX);
}

CKvLinetypeComboBox* kvs::gate::LinetypeComboBoxOf(HWND window) {
  // The permanent map holds only windows with a lasting C++ object, so a foreign handle gives
  // null, and the cast turns away other window classes.
  return dynamic_cast<CKvLinetypeComboBox*>(CWnd::FromHandlePermanent(window));
}

HRESULT kvs::gate::FillLinetypeComboBox(HWND window, AcDbDatabase* pDb, bool useByObject, bool themed) {
  CKvLinetypeComboBox* box = LinetypeComboBoxOf(window);
  if (!box) return E_INVALIDARG;
  return box->Fill(pDb, useByObject, themed);
}

bool kvs::gate::DestroyLinetypeComboBox(HWND window) {
  CKvLinetypeComboBox* box = LinetypeComboBoxOf(window);
  if (!box) return false;
  delete box;
  return true;
}
