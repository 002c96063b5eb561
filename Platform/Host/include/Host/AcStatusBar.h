// The host's application status bar and its panes, headless.
//
// Implementation notes: the status bar is one object per process that lists the panes inserted into
// it, in order; it does not own them (whoever inserts a pane deletes it). Default pane numbers name
// host panes by their place in the bar; the stand-in has none until a test places one
// (kvs::testing::host::setDefaultPaneIndex). Journal "host.ui": "StatusBar.Insert <index> <name>
// <update 0|1>", "StatusBar.Remove <name> <update 0|1>" (a pane without a name as "-"). End check
// "host.statusBar": a pane left in the bar at the end of a test (the reset empties the bar).
#pragma once

#include <Host/AcBase.h>
#include <MFC/Afx.h>

#include <string>
#include <vector>

class KVS_HOST_API AcStatusBarItem {
 public:
  AcStatusBarItem() = default;
  AcStatusBarItem(const AcStatusBarItem&) = delete;
  AcStatusBarItem& operator=(const AcStatusBarItem&) = delete;
  virtual ~AcStatusBarItem();

  // The item's name (the host lists items by it).
  void SetName(const CString& name) { m_name = name; }
  CString GetName() const { return m_name; }
  // A left click on the item; point in the item's coordinates. The base does nothing.
  virtual void OnLButtonDown(UINT flags, CPoint point);

 private:
  CString m_name;
};

// A pane with a text and a style (the host's display flags, kept as given).
class KVS_HOST_API AcPane : public AcStatusBarItem {
 public:
  // The pane's text (the bar repaints it); TRUE.
  virtual BOOL SetText(const ACHAR* text);
  CString GetText() const { return m_text; }
  BOOL SetStyle(int style);
  int GetStyle() const { return m_style; }

 private:
  CString m_text;
  int m_style = 0;
};

class KVS_HOST_API AcApStatusBar {
 public:
  // The index of the host's default pane of that number; -1 when the bar has none.
  int GetIndex(int defaultPaneNumber) const;
  // Inserts the pane before the index (past the end or negative: appended); its index, -1 for a null
  // pane or one in the bar already.
  int Insert(int index, AcPane* pane, BOOL update = TRUE);
  // Takes the pane out; FALSE when it is not in the bar.
  BOOL Remove(AcPane* pane, BOOL update = TRUE);
  int GetPaneCount() const { return static_cast<int>(m_panes.size()); }
  AcPane* GetPane(int index) const;  // null out of range

 private:
  friend struct StatusBarAccess;
  std::vector<AcPane*> m_panes;
  std::vector<std::pair<int, int>> m_defaults;  // (default pane number, index)
};

// The application status bar; null under kvs::testing::host::setStatusBarAbsent.
KVS_HOST_API AcApStatusBar* acedGetApplicationStatusBar();

namespace kvs::testing::host {

// acedGetApplicationStatusBar answers null while absent (until the reset).
KVS_HOST_API void setStatusBarAbsent(bool absent);
// Places the host's default pane of the number at the index (-1: the bar has none), until the reset.
KVS_HOST_API void setDefaultPaneIndex(int defaultPaneNumber, int index);
// The panes of the bar in order, one line each: "<name>|<text>|<style>".
KVS_HOST_API std::vector<std::string> statusBarPanes();

}  // namespace kvs::testing::host
