// A palette line edited in a dialog: the platform's hatch-parameter editor (kind 46), or a dialog
// function the platform gives in the property's description (kind 47). Its value operations are the
// base's; a value typed into the palette's edit field is refused.
#pragma once

#include "PropManager2/CKVSProperty.h"

#include <Host/AcOpm.h>

class CKVSDialogProperty : public CKVSProperty, public IDynamicDialogProperty {
 public:
  BEGIN_COM_MAP(CKVSDialogProperty)
  COM_INTERFACE_ENTRY(IDynamicProperty)
  COM_INTERFACE_ENTRY_IID(IID_CKVSProperty, IDynamicProperty)
  COM_INTERFACE_ENTRY(ICategorizeProperties)
  COM_INTERFACE_ENTRY(IDynamicDialogProperty)
  END_COM_MAP()

  // ---- IDynamicDialogProperty ----
  // Makes this property the one whose dialog the host opens next (m_gpProp) and answers the module's
  // dialog procedure.
  HRESULT GetDialogProc(OpmDialogProc* procedure) override;
  HRESULT GetMacroName(BSTR* name) override;

 protected:
  // A property that goes while its dialog is pending takes the pending mark with it.
  ~CKVSDialogProperty();
};

// The dialog property whose dialog the host is about to open; null when none is pending.
extern CKVSDialogProperty* m_gpProp;

// The module's dialog procedure: runs the pending property's editor over the objects under edit and,
// when the user confirmed it, ends the edit with the object manager. TRUE when the editor answered 0.
BOOL KvsPropertyDialogProc();
