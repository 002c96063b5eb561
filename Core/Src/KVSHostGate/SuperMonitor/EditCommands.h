// The commands that edit platform objects: "DEdit" and "REdit" for the object of the double-click
// monitor's last double click or right click, "Edit" and "FEdit" for a selected object (or the one the
// direct edit handed over), "GEdit" for the overrides editor and "InEdit" for the in-place editor.
#pragma once

#include <IKvObjects.h>
#include <KVSTypes.h>
#include <KvGeL/KvGe.h>

inline constexpr DWORD kDEditFlags = 4;
inline constexpr DWORD kREditFlags = 4;
inline constexpr DWORD kEditFlags = 4;
inline constexpr DWORD kFEditFlags = 4;
inline constexpr DWORD kGEditFlags = 0;
inline constexpr DWORD kInEditFlags = 4;

// The edit modes onEdit gets: a gesture of the monitor, a forced edit.
inline constexpr DWORD kEditModeGesture = 0x200;
inline constexpr DWORD kEditModeForced = 0x400;

// The report of the first selected object's missing parts (the error reports' source and lines).
inline constexpr char kEditReportSource[] = "SuperMonitor";
inline constexpr int kEditReportNoEntityLine = 582;
inline constexpr int kEditReportNoDocumentLine = 584;

// "DEdit": the native text edit of the picked entity, else its platform object's onEdit at the click
// point with 0x200 (the picked entity forgotten, the pick-first set cleared).
void DEditCommand(void* argument);
// "REdit": the native text edit, else the arrow choice at the click point, else (with Alt) the
// overrides editor or onEdit with 0x200; the beep is off meanwhile.
void REditCommand(void* argument);
// "Edit" and "FEdit": EditPickedObject with mode 0 and 0x400.
void EditCommand(void* argument);
void FEditCommand(void* argument);
// "GEdit": the overrides editor of one selected object at the selection's point.
void GEditCommand(void* argument);
// "InEdit": KvxCtl's in-place editor on the monitor's in-place object at the cursor point; the
// in-place object is cleared.
void InEditCommand(void* argument);

// Edits the handed-over object (the direct edit's request, which is cleared) or the selected ones:
// E_FAIL for none; one object tries the native text edit first, several the platform's group edit;
// otherwise the first object's onEdit at the point with mode. E_ACCESSDENIED on a locked layer.
HRESULT EditPickedObject(DWORD mode);

// The platform's overrides editor (KvxCtl's KvEditOverrides) for the object at the point: the object
// must answer the platform implementation (a CKvDbEntity), whose prototype part is edited and keeps the
// overrides record, made on first use. Nothing when KvxCtl or the export is missing.
void RunOverridesEditor(IKvObject* object, const KvGePoint3d& point);
