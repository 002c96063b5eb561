// OLE drag and drop, headless: a data source with global blocks cached under clipboard formats, the
// drop source's continue test, drop targets registered with windows, and the data object a target
// reads. The drag itself answers from the script (DragScript, MFC/Testing/DragTesting.h).
//
// Implementation notes:
// - DoDragDrop takes the next DragScript and runs its steps. A move puts the cursor there (SetCursorPos)
//   and asks the drop source to go on; the target under the point is the registered target whose
//   window is visible and holds the point (the innermost such window; the one registered last among
//   equals). Entering a target's window calls OnDragEnter, each further move inside it OnDragOver (any
//   other target left gets OnDragLeave); the effect is the target's answer within the allowed effects,
//   DROPEFFECT_NONE over a window without a target. Escape asks the source with the escape flag;
//   DRAGDROP_S_CANCEL ends the drag with DROPEFFECT_NONE and no drop. A drop asks the source with the
//   button released; over a target whose last effect was not DROPEFFECT_NONE, OnDrop runs and the
//   drag answers that effect when it accepts (DROPEFFECT_NONE when it refuses); elsewhere the target
//   gets OnDragLeave. A script that ends without a drop or Escape is misuse.
// - Journal "mfc.drag" (test mode): "DoDragDrop <formats, hex, comma-separated> <allowed>",
//   "enter <window> <effect>", "over <window> <effect>", "leave <window>", "none <x>,<y>" (a point over
//   no target), "cancel", "drop <window> <effect>" ("drop none 0" when nothing is dropped); windows as
//   kvs::standin::WindowLabel names them.
// - In a program DoDragDrop answers DROPEFFECT_NONE at once.
// - A target is revoked when its object dies or its window is destroyed. The end check
//   "mfc.droptargets" fails a test that leaves one registered.
// - The data object hands out the source's own blocks: the source frees them when emptied or
//   destroyed; a reader must not free them.
#pragma once

#include <MFC/Afx.h>
#include <Windows/GlobalMemory.h>

#include <vector>

using DROPEFFECT = DWORD;
using SCODE = HRESULT;

inline constexpr DROPEFFECT DROPEFFECT_NONE = 0;
inline constexpr DROPEFFECT DROPEFFECT_COPY = 1;
inline constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
inline constexpr DROPEFFECT DROPEFFECT_LINK = 4;
inline constexpr SCODE DRAGDROP_S_DROP = 0x00040100;
inline constexpr SCODE DRAGDROP_S_CANCEL = 0x00040101;
inline constexpr SCODE DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;

class COleDataSource;

// What a drop target reads: the data of the source being dragged.
class KVS_MFC_API COleDataObject {
 public:
  COleDataObject() = default;
  explicit COleDataObject(const COleDataSource* source) : m_source(source) {}
  BOOL IsDataAvailable(CLIPFORMAT format) const;
  // The source's block under the format (see the notes); null when none.
  HGLOBAL GetGlobalData(CLIPFORMAT format) const;

 private:
  const COleDataSource* m_source = nullptr;
};

class KVS_MFC_API COleDropSource : public CObject {
 public:
  COleDropSource() = default;
  ~COleDropSource() override;
  // DRAGDROP_S_CANCEL with Escape pressed, DRAGDROP_S_DROP once the left button is up, else S_OK.
  virtual SCODE QueryContinueDrag(BOOL escapePressed, DWORD keyState);
  // DRAGDROP_S_USEDEFAULTCURSORS.
  virtual SCODE GiveFeedback(DROPEFFECT effect);
};

class KVS_MFC_API COleDataSource : public CObject {
 public:
  COleDataSource() = default;
  COleDataSource(const COleDataSource&) = delete;
  COleDataSource& operator=(const COleDataSource&) = delete;
  ~COleDataSource() override;

  // Keeps the block under the format (replacing and freeing an earlier one); the source owns it.
  void CacheGlobalData(CLIPFORMAT format, HGLOBAL block);
  // Frees every cached block.
  void Empty();
  // Runs the drag (see the notes) and answers the effect of the drop; a null source is a default
  // COleDropSource.
  DROPEFFECT DoDragDrop(DROPEFFECT allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                        const RECT* startRect = nullptr, COleDropSource* dropSource = nullptr);
  // A source made with new lives until its count (1 at the start) drops to 0.
  DWORD InternalAddRef() { return ++m_references; }
  DWORD InternalRelease();

 private:
  friend class COleDataObject;
  struct Entry {
    CLIPFORMAT format;
    HGLOBAL block;
  };
  std::vector<Entry> m_entries;
  DWORD m_references = 1;
};

class KVS_MFC_API COleDropTarget : public CObject {
 public:
  COleDropTarget() = default;
  COleDropTarget(const COleDropTarget&) = delete;
  COleDropTarget& operator=(const COleDropTarget&) = delete;
  ~COleDropTarget() override;

  // FALSE for a null or dead window, a window that has a target already, or a target registered
  // already.
  BOOL Register(CWnd* window);
  void Revoke();
  // The registered window; null when not registered.
  HWND GetRegisteredWindow() const { return m_hWnd; }

  // The point is in the window's client coordinates. The bases answer DROPEFFECT_NONE and FALSE.
  virtual DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point);
  virtual DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point);
  virtual BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT effect, CPoint point);
  virtual void OnDragLeave(CWnd* window);

 protected:
  HWND m_hWnd = nullptr;
};

// Nothing to start headless: TRUE.
KVS_MFC_API BOOL AfxOleInit();
