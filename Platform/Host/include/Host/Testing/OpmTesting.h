// Test control of the host's property palette: the palette set's state, the property sources a class
// reads, and the inspector that plays the palette over COM.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcOpm.h>

#include <functional>
#include <string>
#include <vector>

// The eleven operations of IDynamicProperty answering E_NOTIMPL, for a test's property class that needs
// only IUnknown's.
// clang-format off
#define KVS_DYNAMIC_PROPERTY_NOT_IMPLEMENTED                                        \
  HRESULT GetIdentifier(GUID*) override { return E_NOTIMPL; }                      \
  HRESULT GetDisplayName(BSTR*) override { return E_NOTIMPL; }                     \
  HRESULT GetEnabled(LONG_PTR, BOOL*) override { return E_NOTIMPL; }               \
  HRESULT GetReadOnly(BOOL*) override { return E_NOTIMPL; }                        \
  HRESULT GetDescription(BSTR*) override { return E_NOTIMPL; }                     \
  HRESULT GetValueName(BSTR*) override { return E_NOTIMPL; }                       \
  HRESULT GetValueType(VARTYPE*) override { return E_NOTIMPL; }                    \
  HRESULT GetValue(LONG_PTR, VARIANT*) override { return E_NOTIMPL; }              \
  HRESULT SetValue(LONG_PTR, const VARIANT) override { return E_NOTIMPL; }         \
  HRESULT ConnectSink(IDynamicPropertyNotify*) override { return E_NOTIMPL; }      \
  HRESULT DisconnectSink() override { return E_NOTIMPL; }
// clang-format on

namespace kvs::testing::host {

// ---- The palette set (Host/AcOpm.h) --------------------------------------------------------------
// The index the set answers as current (-1 after the reset).
KVS_HOST_API void setCurrentPaletteIndex(LONG index);
// Whether the set has a palette at the current index, and the palette its inner object (both true
// after the reset).
KVS_HOST_API void setPalettePresent(bool present);
KVS_HOST_API void setPaletteGridPresent(bool present);
// The palette sets, palettes and inner objects alive now.
KVS_HOST_API int livePaletteObjects();

// ---- Property sources -----------------------------------------------------------------------------
// What OPMPerInstancePropertyExtension::GetObjectPropertySourceNames answers: the class's names (after
// the reset), false with an empty value, or true with a VT_I4 value 0 instead of an array.
enum class ObjectSourceNamesAnswer { Names, Refuse, NotAnArray };
KVS_HOST_API void setObjectSourceNamesAnswer(ObjectSourceNamesAnswer answer);

// The registered per-instance sources an object of the class reads: the source names listed for the
// class, then for each parent up to the root, in list order, each source once; a name without a
// registered source is skipped. No reference is added.
KVS_HOST_API std::vector<IPropertySource*> classPropertySources(const AcRxClass* aClass);

// ---- The inspector --------------------------------------------------------------------------------
// One property object as the palette shows it. A query that fails leaves its field at the default.
struct InspectorRow {
  AcDbObjectId object;   // the selected object it was listed for
  PROPCAT category = 0;  // 0 without the categorising interface
  std::u16string categoryName;
  std::u16string name;  // the display name
  std::u16string description;
  VARTYPE type = VT_EMPTY;  // what the value-type query answered
  HRESULT typeStatus = S_OK;
  std::u16string value;  // the value read, as text (below)
  HRESULT valueStatus = S_OK;
  bool readOnly = false;
  bool enabled = false;
  std::u16string valueName;  // what the value-name query answered
  HRESULT valueNameStatus = S_OK;
  std::vector<std::u16string> choices;       // entry names of a list property
  std::vector<std::u16string> choiceValues;  // their entry values, as text (valueText)
  bool dialog = false;                  // answers the dialog interface
};

// The text of a value: VT_I4 in decimal, VT_R8 and VT_R4 as "%.6g", VT_BOOL "true"/"false", VT_BSTR
// its text, VT_USERDEFINED "#<integer>", VT_EMPTY "", anything else "<vt N>".
KVS_HOST_API std::u16string valueText(const VARIANT& value);

// Plays the property palette over COM only, as the host does for the pick-first set.
//
// Implementation notes: the inspector keeps every array GetProperties answered (with the property
// objects in it) until clear() or its destruction; clear() checks that the ATL module's lock count is
// back at what it was when the inspector was made, and reports misuse when it is not. set() and
// preview() register a command group "KVS_INSPECTOR" for the time of the call and run the command
// through the command stack, so editor reactors see commandWillStart and commandEnded.
class KVS_HOST_API Inspector {
 public:
  Inspector();
  ~Inspector();
  Inspector(const Inspector&) = delete;
  Inspector& operator=(const Inspector&) = delete;

  // Sets the pick-first set to the objects, in order, and forgets earlier rows (as clear()).
  void select(const std::vector<AcDbObjectId>& ids);
  const std::vector<AcDbObjectId>& selection() const { return m_selection; }

  // Lists the selected objects' properties: for each object in selection order, its automation object
  // is handed to each source its class reads; an answer other than S_OK with a VT_ARRAY | VT_UNKNOWN
  // variant gives no rows. The rows of earlier calls are cleared first.
  std::vector<InspectorRow> rows();

  // Writes the value to the property of that display name of every selected object, in selection
  // order, each with its object's id, inside the host command "OPM_CHGPROP" (set) or
  // "OPM_CHGPROP_PREVIEW" (preview). Lists the rows first when none are kept. Answers the write's
  // result per object (E_FAIL for an object without such a property).
  std::vector<HRESULT> set(const std::u16string& name, const VARIANT& value);
  std::vector<HRESULT> preview(const std::u16string& name, const VARIANT& value);

  // Opens the dialog of the property of that display name of the first selected object that has one,
  // as the host does: the property's dialog procedure (IDynamicDialogProperty) called, its BOOL
  // answered. Lists the rows first when none are kept. FALSE without such a property, or when it has
  // no dialog interface or gives no procedure.
  BOOL openDialog(const std::u16string& name);

  // Called with the command's name at its start and with an empty name at its end, inside the command.
  void setCommandObserver(std::function<void(const std::u16string& command)> observer) {
    m_observer = std::move(observer);
  }

  // Gives back every array kept (VariantClear), then checks the ATL lock count (misuse when it is not
  // back at its start).
  void clear();

 private:
  struct Held {
    AcDbObjectId object;
    VARIANT array;
  };
  std::vector<HRESULT> write(const char16_t* command, const std::u16string& name, const VARIANT& value);
  // The kept property of that display name of the object; null without one (no reference added).
  IDynamicProperty* find(const AcDbObjectId& id, const std::u16string& name);
  void release();

  std::vector<AcDbObjectId> m_selection;
  std::vector<Held> m_held;
  std::function<void(const std::u16string&)> m_observer;
  long m_lockBaseline = 0;
};

}  // namespace kvs::testing::host
