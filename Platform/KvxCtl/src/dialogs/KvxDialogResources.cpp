// KvxCtl's own dialog templates, registered when the library loads.
#include <KvxCtl/KvxDialogs.h>

#include <Windows/Dialogs.h>

namespace {

// Describes the text prompt and the database path dialog as constant tables, each in English and
// Russian, and registers them under one key. A static object does this in its constructor when the
// library loads and undoes it in its destructor. The dialog classes find their controls by the ids
// given here, so tables and classes must change together.
constexpr DWORD kPrompt = WS_VISIBLE | SS_LEFT;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kOk = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD kCancel = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
// There is no WS_THICKFRAME, so CxDialog's moving of controls on resize leaves these dialogs
// alone.
constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;

// Both the edit field (7 + 226) and Cancel (183 + 50) end at 233, leaving a margin of 7 in the
// width of 240; the buttons end at 66 of 73.
const DialogItemResource kInputEnglish[] = {
    {WC_STATICW, u"", KVX_IDC_PROMPT, kPrompt, 7, 7, 226, 20},
    {WC_EDITW, u"", KVX_IDC_INPUT, kEdit, 7, 30, 226, 14},
    {WC_BUTTONW, u"OK", IDOK, kOk, 129, 52, 50, 14},
    {WC_BUTTONW, u"Cancel", IDCANCEL, kCancel, 183, 52, 50, 14},
};
// Ids and places match the English table; only the texts differ, so the same code serves both
// languages.
const DialogItemResource kInputRussian[] = {
    {WC_STATICW, u"", KVX_IDC_PROMPT, kPrompt, 7, 7, 226, 20},
    {WC_EDITW, u"", KVX_IDC_INPUT, kEdit, 7, 30, 226, 14},
    {WC_BUTTONW, u"ОК", IDOK, kOk, 129, 52, 50, 14},
    {WC_BUTTONW, u"Отмена", IDCANCEL, kCancel, 183, 52, 50, 14},
};
const DialogItemResource kPathEnglish[] = {
    {WC_STATICW, u"Database path:", KVX_IDC_PATH_LABEL, kPrompt, 7, 7, 226, 10},
    {WC_EDITW, u"", KVX_IDC_PATH, kEdit, 7, 20, 226, 14},
    {WC_BUTTONW, u"OK", IDOK, kOk, 129, 42, 50, 14},
    {WC_BUTTONW, u"Cancel", IDCANCEL, kCancel, 183, 42, 50, 14},
};
const DialogItemResource kPathRussian[] = {
    {WC_STATICW, u"Путь к базе данных:", KVX_IDC_PATH_LABEL, kPrompt, 7, 7, 226, 10},
    {WC_EDITW, u"", KVX_IDC_PATH, kEdit, 7, 20, 226, 14},
    {WC_BUTTONW, u"ОК", IDOK, kOk, 129, 42, 50, 14},
    {WC_BUTTONW, u"Отмена", IDCANCEL, kCancel, 183, 42, 50, 14},
};

// The closing 4 is the length of each item table and must be changed by hand with it; the number
// of templates is computed at registration.
const DialogResource kTemplates[] = {
    {KVX_IDD_INPUT_TEXT, LANG_ENGLISH_US, u"Input", kDialog, 0, 0, 240, 73, kInputEnglish, 4},
    {KVX_IDD_INPUT_TEXT, LANG_RUSSIAN_RU, u"Ввод", kDialog, 0, 0, 240, 73, kInputRussian, 4},
    {KVX_IDD_DATABASE_PATH, LANG_ENGLISH_US, u"Database", kDialog, 0, 0, 240, 63, kPathEnglish, 4},
    {KVX_IDD_DATABASE_PATH, LANG_RUSSIAN_RU, u"База данных", kDialog, 0, 0, 240, 63, kPathRussian, 4},
};

// The key the templates are registered under: an address inside this library.
const int s_resourceAnchor = 0;

// Loading the library registers its templates; unloading forgets them.
struct KvxResourceRegistration {
  KvxResourceRegistration() {
    kvs::standin::RegisterDialogTemplates(ResourceModule(), kTemplates, sizeof kTemplates / sizeof kTemplates[0]);
  }
  ~KvxResourceRegistration() { kvs::standin::UnregisterDialogTemplates(ResourceModule()); }
  static HINSTANCE ResourceModule() {
    // The address serves only as a key, so the cast away from const leads to no write.
    return reinterpret_cast<HINSTANCE>(const_cast<int*>(&s_resourceAnchor));
  }
};

const KvxResourceRegistration s_registration;

}  // namespace
