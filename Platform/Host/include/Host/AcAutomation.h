// The host's automation model, as far as the application object, its menu groups with their toolbars,
// the support path of its preferences, the document's automation object with its object look-up, and
// the base-object interface of an entity's automation object.
//
// Implementation notes:
// - The application object is missing when a test says so (kvs::testing::host::setAutomationApplication
//   Present, Host/Testing/AutomationTesting.h); AcadGetIDispatch then answers null. Every object handed
//   out carries one reference for the caller and stays usable after the model changes (the objects
//   it reads are the model's records, kept for the test).
// - Menu groups and toolbars are what the test scripted (none by default), in order. Item takes a
//   VARIANT holding an integer index (VT_I2, VT_I4; 0-based) or, for menu groups, a name (VT_BSTR,
//   compared ignoring case); an index outside or a missing name answers E_INVALIDARG and null. Names
//   and tag strings come back as new BSTRs the caller frees.
// - Float(top, left, rows) makes a toolbar floating at that position; Left and Top read its position
//   (0, 0 until set).
// - Every member is the fault point "host.automation.<member>" (member without get_/put_: Application,
//   MenuGroups, Preferences, Files, SupportPath, Count, Item, Name, Toolbars, TagString, Visible, Left,
//   Top, Float), keyed by the interface's short name ("Application", "MenuGroups", "MenuGroup",
//   "Toolbars", "Toolbar", "Preferences", "Files"), with ".put" added for a write ("Toolbar.put",
//   "Files.put"). A firing point answers its status (0: E_FAIL) and leaves the out value null/zero.
// - Each call is journaled to "host.automation" as "<call> <object>[ <argument>]": the call as the
//   SDK spells it ("get_Count", "Item", "put_Visible"), the object as "Application", "MenuGroups",
//   "MenuGroup <name>", "Toolbars <group>", "Toolbar <group>/<name>", "Preferences", "Files", and the
//   argument as given (an index, a name, -1/0 for a VARIANT_BOOL, the path). A failed call is
//   journaled with " failed" added.
// - kvs::standin::host::readSupportPath (Host/AcSupportPath.h) reads through the same chain from the
//   preferences on.
#pragma once

#include <Host/AcBase.h>
#include <Host/AcDb.h>

#include <Windows/Variant.h>
#include <Windows/Com.h>

struct IAcadToolbar : IUnknown {
  virtual HRESULT get_Name(BSTR* name) = 0;
  virtual HRESULT get_TagString(BSTR* tag) = 0;
  virtual HRESULT get_Visible(VARIANT_BOOL* visible) = 0;
  virtual HRESULT put_Visible(VARIANT_BOOL visible) = 0;
  virtual HRESULT get_Left(int* left) = 0;
  virtual HRESULT get_Top(int* top) = 0;
  // Floats the toolbar at the screen position with that many rows of buttons.
  virtual HRESULT Float(int top, int left, int numberFloatRows) = 0;

 protected:
  ~IAcadToolbar() = default;
};

struct IAcadToolbars : IUnknown {
  virtual HRESULT get_Count(LONG* count) = 0;
  virtual HRESULT Item(VARIANT index, IAcadToolbar** toolbar) = 0;

 protected:
  ~IAcadToolbars() = default;
};

struct IAcadMenuGroup : IUnknown {
  virtual HRESULT get_Name(BSTR* name) = 0;
  virtual HRESULT get_Toolbars(IAcadToolbars** toolbars) = 0;

 protected:
  ~IAcadMenuGroup() = default;
};

struct IAcadMenuGroups : IUnknown {
  virtual HRESULT get_Count(LONG* count) = 0;
  virtual HRESULT Item(VARIANT index, IAcadMenuGroup** group) = 0;

 protected:
  ~IAcadMenuGroups() = default;
};

struct IAcadPreferencesFiles : IUnknown {
  virtual HRESULT get_SupportPath(BSTR* path) = 0;
  // Stores the support path as given (a null BSTR stores the empty path).
  virtual HRESULT put_SupportPath(BSTR path) = 0;

 protected:
  ~IAcadPreferencesFiles() = default;
};

struct IAcadPreferences : IUnknown {
  virtual HRESULT get_Files(IAcadPreferencesFiles** files) = 0;

 protected:
  ~IAcadPreferences() = default;
};

struct IAcadApplication : IUnknown {
  virtual HRESULT get_MenuGroups(IAcadMenuGroups** groups) = 0;
  virtual HRESULT get_Preferences(IAcadPreferences** preferences) = 0;

 protected:
  ~IAcadApplication() = default;
};

// {E4F5BF06-0000-4000-8000-000000000001}, {...0002}, ...: the model's interface ids (ours).
inline constexpr IID IID_IAcadApplication = {0xE4F5BF06, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
inline constexpr IID IID_IAcadMenuGroups = {0xE4F5BF06, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x02}};
inline constexpr IID IID_IAcadMenuGroup = {0xE4F5BF06, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x03}};
inline constexpr IID IID_IAcadToolbars = {0xE4F5BF06, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x04}};
inline constexpr IID IID_IAcadToolbar = {0xE4F5BF06, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x05}};
inline constexpr IID IID_IAcadPreferences = {0xE4F5BF06, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x06}};
inline constexpr IID IID_IAcadPreferencesFiles = {0xE4F5BF06, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x07}};

// The host's application object with one reference for the caller, or null when it is missing. The
// host is never asked to show itself headless (bringToTop is ignored). Fault point
// "host.automation.Application" (key "Application") answers null.
KVS_HOST_API IAcadApplication* AcadGetIDispatch(BOOL bringToTop);

// {5F3C54C0-49E1-11CF-93D5-0800099EB3B7}
inline constexpr IID IID_IAcadBaseObjectIdentity = {
    0x5F3C54C0, 0x49E1, 0x11CF, {0x93, 0xD5, 0x08, 0x00, 0x09, 0x9E, 0xB3, 0xB7}};

// The base-object interface of an entity's automation object. The object is made for one id and keeps
// it; it answers IUnknown, IDispatch (whose four members answer E_NOTIMPL) and this interface. GetObjectId is
// the fault point "host.automation.GetObjectId" (key "BaseObject"): a firing point answers its status (0:
// E_FAIL) and the null id. Calls are journaled to "host.automation" as "GetObjectId BaseObject <id name>".
struct IAcadBaseObjectIdentity : IDispatch {
  // The entity's id; E_POINTER for a null out pointer.
  virtual HRESULT GetObjectId(AcDbObjectId* id) = 0;

 protected:
  ~IAcadBaseObjectIdentity() = default;
};

// {E4F5BF06-0000-4000-8000-000000000008}: the document automation interface (ours).
inline constexpr IID IID_IAcadDocument = {0xE4F5BF06, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x08}};

// The automation object of a document (AcApDocument::GetIDispatch). It answers IUnknown, IDispatch
// (whose four members answer E_NOTIMPL: nothing calls by name) and this interface.
struct IAcadDocument : IDispatch {
  // The automation object of the object whose id has that old form, with one reference for the caller
  // (an entity's object, kvs::testing::host::automationObject, as IDispatch). E_POINTER for a null out
  // pointer; E_INVALIDARG (null) for the null id. The fault point "host.automation.ObjectIdToObject"
  // (key "Document") answers its status (0: E_FAIL) and null. Journaled to "host.automation" as
  // "ObjectIdToObject Document <id name>[ failed]".
  virtual HRESULT ObjectIdToObject(LONG_PTR objectId, IDispatch** object) = 0;

 protected:
  ~IAcadDocument() = default;
};
