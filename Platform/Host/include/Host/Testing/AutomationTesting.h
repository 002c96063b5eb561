// Test control of the host's automation model (Host/AcAutomation.h): the application object's
// presence, the menu groups with their toolbars, and what the model holds after the code ran. The
// support path is set with kvs::testing::host::setSupportPath (Host/Testing/SupportPathTesting.h) and
// read back with supportPath(). The host reset gives an application object with no menu groups and an
// empty support path.
#pragma once

#include <Host/AcAp.h>
#include <Host/AcAutomation.h>

#include <string>
#include <vector>

namespace kvs::testing::host {

// Whether AcadGetIDispatch answers the application object (true after the reset).
KVS_HOST_API void setAutomationApplicationPresent(bool present);

// A toolbar as scripted and as the code left it.
struct AutomationToolbar {
  std::u16string name;
  std::u16string tagString;
  bool visible = false;
  bool floating = false;  // Float was called
  int left = 0, top = 0;  // the position Left and Top read; Float sets it
  int floatRows = 0;      // the rows of the last Float
};

// Adds a menu group after those there, with its toolbars in order; two groups may share a name.
// Answers the group's index.
KVS_HOST_API int addMenuGroup(const std::u16string& name, const std::vector<AutomationToolbar>& toolbars);
// The toolbars of the group at that index as they are now; a missing group is misuse.
KVS_HOST_API std::vector<AutomationToolbar> menuGroupToolbars(int groupIndex);
// The menu groups' names in order.
KVS_HOST_API std::vector<std::u16string> menuGroupNames();

// The support path as the model holds it now (after put_SupportPath).
KVS_HOST_API std::u16string supportPath();

// Whether the document answers an automation object (true for every document after the reset and
// for a new document).
KVS_HOST_API void setDocumentAutomationPresent(const AcApDocument* document, bool present);

// A new automation object of the entity, with one reference for the caller (IUnknown; it also answers
// IDispatch, whose members answer E_NOTIMPL, and IAcadBaseObjectIdentity); null when memory runs out. The id
// is not checked: a stale id is answered as it is.
KVS_HOST_API IUnknown* automationObject(const AcDbObjectId& id);

}  // namespace kvs::testing::host
