// The gate's string table and the local standard names.
#include "Resources/GateStrings.h"

#include <KvxCtl/KvxScaleControl.h>
#include <Windows/Controls.h>
#include <Windows/Dialogs.h>
#include <Windows/WindowPos.h>

#include <iterator>
#include <string_view>

namespace kvs::gate {

namespace {

// Each id has two rows, English first and then Russian, and a new id needs both. Texts used as
// formats must keep the same placeholders in both languages, as "%s" in the two
// IDS_LAYER_READ_ONLY rows, because the caller passes the same arguments whichever text is loaded.
// Neighbouring literals without a comma between them form one text, so a stray comma inside a long
// message would break the row. In IDS_GRIP_KEYWORDS the words pair by position across the
// underscore, 13 on each side: the second Russian word goes with MOve, so adding or moving a word
// must be done in both halves.
const StringResource kGateStrings[] = {
    {IDS_OBJECTS_EXPLODED, LANG_ENGLISH_US, u"\n%d objects are exploded"},
    {IDS_OBJECTS_EXPLODED, LANG_RUSSIAN_RU, u"\nРазбито объектов: %d"},
    {IDS_CUSTOM_TOOLBAR, LANG_ENGLISH_US, u"Custom toolbar"},
    {IDS_CUSTOM_TOOLBAR, LANG_RUSSIAN_RU, u"Пользовательская панель"},
    {IDS_EXPLODE_LAYOUT_OBJECTS, LANG_ENGLISH_US, u"Explode all layout objects?"},
    {IDS_EXPLODE_LAYOUT_OBJECTS, LANG_RUSSIAN_RU, u"Расчленить все объекты листа?"},
    {IDS_STANDARD_TEXT_STYLE, LANG_ENGLISH_US, u"GOST 2.304"},
    {IDS_STANDARD_TEXT_STYLE, LANG_RUSSIAN_RU, u"ГОСТ 2.304"},
    {IDS_SHEET, LANG_ENGLISH_US, u"Sheet"},
    {IDS_SHEET, LANG_RUSSIAN_RU, u"Лист"},
    {IDS_BY_OBJECT, LANG_ENGLISH_US, u"ByObject"},
    {IDS_BY_OBJECT, LANG_RUSSIAN_RU, u"По объекту"},
    {IDS_BY_LAYER, LANG_ENGLISH_US, u"ByLayer"},
    {IDS_BY_LAYER, LANG_RUSSIAN_RU, u"По слою"},
    {IDS_BY_BLOCK, LANG_ENGLISH_US, u"ByBlock"},
    {IDS_BY_BLOCK, LANG_RUSSIAN_RU, u"По блоку"},
    {IDS_CONTINUOUS, LANG_ENGLISH_US, u"Continuous"},
    {IDS_CONTINUOUS, LANG_RUSSIAN_RU, u"Сплошная"},
    {IDS_SELECT_OBJECTS, LANG_ENGLISH_US, u"Select objects"},
    {IDS_SELECT_OBJECTS, LANG_RUSSIAN_RU, u"Выберите объекты"},
    {IDS_SELECT_TABLE, LANG_ENGLISH_US, u"\nSelect table:"},
    {IDS_SELECT_TABLE, LANG_RUSSIAN_RU, u"\nВыберите таблицу:"},
    {IDS_EXPLODE_ALL_OBJECTS, LANG_ENGLISH_US, u"Explode all objects of %s?"},
    {IDS_EXPLODE_ALL_OBJECTS, LANG_RUSSIAN_RU, u"Расчленить все объекты %s?"},
    {IDS_OBJECTS_CONVERSION, LANG_ENGLISH_US, u"Objects conversion..."},
    {IDS_OBJECTS_CONVERSION, LANG_RUSSIAN_RU, u"Преобразование объектов..."},
    {IDS_TRANSFORM_PSEUDO, LANG_ENGLISH_US, u"To transform %s primitives in host primitives?"},
    {IDS_TRANSFORM_PSEUDO, LANG_RUSSIAN_RU, u"Преобразовать примитивы %s в примитивы системы?"},
    {IDS_INSERT_PHASE_ONLY, LANG_ENGLISH_US, u"This command available in insert phase only"},
    {IDS_INSERT_PHASE_ONLY, LANG_RUSSIAN_RU, u"Команда доступна только при вставке"},
    {IDS_YES, LANG_ENGLISH_US, u"Yes"},
    {IDS_YES, LANG_RUSSIAN_RU, u"Да"},
    {IDS_NO, LANG_ENGLISH_US, u"No"},
    {IDS_NO, LANG_RUSSIAN_RU, u"Нет"},
    {IDS_FIX266_QUESTION, LANG_ENGLISH_US,
     u"This command removes service information from all dimensions of current drawing. Use it only if drawing is corrupt and commands like \"purge\" or \"publish\" hangs the application.\r\n\r\n"
     u"After this command you will loose following features:\r\n"
     u"     -- dynamic deviations,\r\n"
     u"     -- dimension assocativity,\r\n"
     u"     -- dimension text structure such as \"text before\", \"text after\" and so on.\r\n"
     u"It's strongly recommended backup your drawing before processing.\r\n\r\n"
     u"Continue processing?"},
    {IDS_FIX266_QUESTION, LANG_RUSSIAN_RU,
     u"Эта команда удалит служебную информацию со всех размеров чертежа. Используйте ее только на поврежденных чертежах, для которых команды _purge или _publish приводят к зависанию приложения.\r\n\r\n"
     u"После выполнения этой команды вы потеряете следующие функции:\r\n"
     u"     -- динамический пересчет предельных отклонений,\r\n"
     u"     -- ассоциативность размеров,\r\n"
     u"     -- структуру размерного текста.\r\n"
     u"Настоятельно рекомендуется сделать резервную копию чертежа.\r\n\r\n"
     u"Продолжнить выполнение команды?"},
    {IDS_DIMENSION_STYLE, LANG_ENGLISH_US, u"Dimension style"},
    {IDS_DIMENSION_STYLE, LANG_RUSSIAN_RU, u"Размерный стиль"},
    {IDS_TEXT_STYLE, LANG_ENGLISH_US, u"Text style"},
    {IDS_TEXT_STYLE, LANG_RUSSIAN_RU, u"Текстовый стиль"},
    {IDS_SPECIFY_VIEW_CENTER, LANG_ENGLISH_US, u"Specify view center point"},
    {IDS_SPECIFY_VIEW_CENTER, LANG_RUSSIAN_RU, u"Укажите центр вида"},
    {IDS_VIEWPORT_NOT_FOUND, LANG_ENGLISH_US, u"Error: viewport not found"},
    {IDS_VIEWPORT_NOT_FOUND, LANG_RUSSIAN_RU, u"Ошибка: видовой экран не найден"},
    {IDS_CURRENT_LAYER_READ_ONLY, LANG_ENGLISH_US, u"Current layer is read-only."},
    {IDS_CURRENT_LAYER_READ_ONLY, LANG_RUSSIAN_RU, u"Текущий слой доступен только для чтения."},
    {IDS_LAYER_READ_ONLY, LANG_ENGLISH_US, u"Layer \"%s\" is read-only."},
    {IDS_LAYER_READ_ONLY, LANG_RUSSIAN_RU, u"Слой \"%s\" доступен только для чтения."},
    {IDS_NON_QX_ENTITY, LANG_ENGLISH_US, u"Non QX entity"},
    {IDS_NON_QX_ENTITY, LANG_RUSSIAN_RU, u"Объект не QX"},
    {IDS_BLOCK_REFERENCE, LANG_ENGLISH_US, u"Block Reference"},
    {IDS_BLOCK_REFERENCE, LANG_RUSSIAN_RU, u"Вхождение блока"},
    {IDS_DYN_BLOCK_NAME, LANG_ENGLISH_US, u"Dynamic Block Name"},
    {IDS_DYN_BLOCK_NAME, LANG_RUSSIAN_RU, u"Имя динамического блока"},
    {IDS_BLOCK_NAME, LANG_ENGLISH_US, u"Block Name"},
    {IDS_BLOCK_NAME, LANG_RUSSIAN_RU, u"Имя блока"},
    // The single selection's prompt has no Russian text of its own.
    {IDS_SELECT_OBJECT, LANG_ENGLISH_US, u"Select object"},
    {IDS_SELECT_OBJECT, LANG_RUSSIAN_RU, u"Укажите объект"},
    {IDS_INVALID_LAYER_NAME, LANG_ENGLISH_US,
     u"Invalid characters in layer name \"%s\". The following characters are not valid in layer names: "
     u"<>/\\\":?*|,=`"},
    {IDS_INVALID_LAYER_NAME, LANG_RUSSIAN_RU,
     u"Недопустимые символы в имени слоя \"%s\". В именах слоёв нельзя использовать символы: "
     u"<>/\\\":?*|,=`"},
    // Keyword prompts of the entity monitor; the invalid-keyword text has no Russian version of its own.
    {IDS_KEYWORD_OR, LANG_ENGLISH_US, u" or"},
    {IDS_KEYWORD_OR, LANG_RUSSIAN_RU, u" или"},
    // The grip modes' keywords: local then global, the global half alike in both languages.
    {IDS_GRIP_KEYWORDS, LANG_ENGLISH_US,
     u"STretch MOve ROtate SCale MIrror Base dummy Undo X EXit dummy GMove CGizmo _STretch MOve ROtate SCale "
     u"MIrror Base dummy Undo X EXit dummy GMove CGizmo"},
    {IDS_GRIP_KEYWORDS, LANG_RUSSIAN_RU,
     u"Растянуть пЕренести Повернуть Масштаб Зеркало Базовая dummy Отменить X Выход dummy перенестИГ ПГизмо "
     u"_STretch MOve ROtate SCale MIrror Base dummy Undo X EXit dummy GMove CGizmo"},
    {IDS_SPECIFY_LINE, LANG_ENGLISH_US, u"Specify line"},
    {IDS_SPECIFY_LINE, LANG_RUSSIAN_RU, u"Specify line"},
    {IDS_UNAVAILABLE, LANG_ENGLISH_US, u"\nUnavailable"},
    {IDS_UNAVAILABLE, LANG_RUSSIAN_RU, u"\nUnavailable"},
    {IDS_INVALID_KEYWORD, LANG_ENGLISH_US, u"\nInvalid option keyword.\n"},
    {IDS_INVALID_KEYWORD, LANG_RUSSIAN_RU, u"\nInvalid option keyword.\n"},
    // The scale bar, its tool tips and the scale pane's menu.
    {IDS_SCALE_FROM_SELECTION, LANG_ENGLISH_US, u"Take from selection"},
    {IDS_SCALE_FROM_SELECTION, LANG_RUSSIAN_RU, u"Взять с выбранного объекта"},
    {IDS_SCALE_TO_SELECTION, LANG_ENGLISH_US, u"Set to selection"},
    {IDS_SCALE_TO_SELECTION, LANG_RUSSIAN_RU, u"Применить к выбранным объектам"},
    {IDS_SHOW_SCALE_TOOLBAR, LANG_ENGLISH_US, u"Show scale toolbar"},
    {IDS_SHOW_SCALE_TOOLBAR, LANG_RUSSIAN_RU, u"Показать панель масштаба"},
    {IDS_SYMBOL_SCALE, LANG_ENGLISH_US, u"Symbol scale"},
    {IDS_SYMBOL_SCALE, LANG_RUSSIAN_RU, u"Масштаб обозначений"},
    {IDS_MEASUREMENT_SCALE, LANG_ENGLISH_US, u"Measurement scale"},
    {IDS_MEASUREMENT_SCALE, LANG_RUSSIAN_RU, u"Масштаб измерений"},
    {IDS_SCALE_PANE, LANG_ENGLISH_US, u"Scale %s"},
    {IDS_SCALE_PANE, LANG_RUSSIAN_RU, u"Масштаб %s"},
    {IDS_SCALE, LANG_ENGLISH_US, u"Scale"},
    {IDS_SCALE, LANG_RUSSIAN_RU, u"Масштаб"},
    {IDS_SET_SCALE_TIP, LANG_ENGLISH_US, u"Set scale to object"},
    {IDS_SET_SCALE_TIP, LANG_RUSSIAN_RU, u"Задать масштаб объекту"},
    {IDS_GET_SCALE_TIP, LANG_ENGLISH_US, u"Set current scale from object"},
    {IDS_GET_SCALE_TIP, LANG_RUSSIAN_RU, u"Взять текущий масштаб с объекта"},
    {IDS_MODEL_UNITS, LANG_ENGLISH_US, u"Model units: %s"},
    {IDS_MODEL_UNITS, LANG_RUSSIAN_RU, u"Единицы модели: %s"},
    // The tab commands' prompts and keyword setups; the Russian keyword words differ, their global words not.
    {IDS_TABS_KEYWORDS, LANG_ENGLISH_US, u"2;%i;-1;500/Show all/S;501/Hide all/H"},
    {IDS_TABS_KEYWORDS, LANG_RUSSIAN_RU, u"2;%i;-1;500/Показать все/S;501/Скрыть все/H"},
    {IDS_TABS_PROMPT, LANG_ENGLISH_US, u"Select tab to toggle"},
    {IDS_TABS_PROMPT, LANG_RUSSIAN_RU, u"Выберите вкладку для переключения"},
    {IDS_PALETTE_NAME_PROMPT, LANG_ENGLISH_US, u"Type palette name"},
    {IDS_PALETTE_NAME_PROMPT, LANG_RUSSIAN_RU, u"Введите имя палитры"},
    {IDS_PALETTE_OPERATION_PROMPT, LANG_ENGLISH_US, u"Select operation"},
    {IDS_PALETTE_OPERATION_PROMPT, LANG_RUSSIAN_RU, u"Выберите операцию"},
    {IDS_PALETTE_OPERATIONS, LANG_ENGLISH_US, u"1;1;0\nHide\nHide\n;1\nShow\nShow\n;2\nJoin\nJoin\n;3\nsEparate\nsEparate"},
    {IDS_PALETTE_OPERATIONS, LANG_RUSSIAN_RU,
     u"1;1;0\nСкрыть\nHide\n;1\nПоказать\nShow\n;2\nОбъединить\nJoin\n;3\nРазделить\nsEparate"},
    {IDS_PALETTE_SET_PROMPT, LANG_ENGLISH_US, u"Type palette set name"},
    {IDS_PALETTE_SET_PROMPT, LANG_RUSSIAN_RU, u"Введите имя набора палитр"},
    {IDS_PALETTE_NOT_FOUND, LANG_ENGLISH_US, u"Palette \"%s\" not found\n"},
    {IDS_PALETTE_NOT_FOUND, LANG_RUSSIAN_RU, u"Палитра \"%s\" не найдена\n"},
    // The viewport tool bar's tool tips.
    {IDS_ACTIVATE_VIEWPORT_TIP, LANG_ENGLISH_US, u"Activate viewport"},
    {IDS_ACTIVATE_VIEWPORT_TIP, LANG_RUSSIAN_RU, u"Активировать ВЭкран"},
    {IDS_REFRESH_DIMENSIONS_TIP, LANG_ENGLISH_US, u"Refresh dimensions"},
    {IDS_REFRESH_DIMENSIONS_TIP, LANG_RUSSIAN_RU, u"Обновить размеры"},
    {IDS_CUT_VIEWPORT_TIP, LANG_ENGLISH_US, u"Cut viewport"},
    {IDS_CUT_VIEWPORT_TIP, LANG_RUSSIAN_RU, u"Подрезать ВЭкран"},
    {IDS_LOCK_VIEWPORT_TIP, LANG_ENGLISH_US, u"Lock viewport"},
    {IDS_LOCK_VIEWPORT_TIP, LANG_RUSSIAN_RU, u"Блокировать ВЭкран"},
    {IDS_UNLOCK_VIEWPORT_TIP, LANG_ENGLISH_US, u"Unlock viewport"},
    {IDS_UNLOCK_VIEWPORT_TIP, LANG_RUSSIAN_RU, u"Разблокировать ВЭкран"},
    {IDS_ZOOM_ALL_TIP, LANG_ENGLISH_US, u"Zoom all"},
    {IDS_ZOOM_ALL_TIP, LANG_RUSSIAN_RU, u"Вписать все"},
};

// Dialog 1004: the scale bar's child dialog with its drop-down combo box of scale names.
const DialogItemResource kScaleDialogItems[] = {
    {u"ComboBox", nullptr, IDC_SCALE_COMBO, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 49, 2, 48, 73},
};
// Dialog 1001: the viewport tool bar's pop-up with the platform's scale control (the tool bar is made
// at run time beside it).
const DialogItemResource kViewportToolbarItems[] = {
    {KVX_SCALE_CONTROL_CLASS, nullptr, IDC_VIEWPORT_SCALE, WS_VISIBLE | WS_TABSTOP, 0, 0, 40, 12},
};
// Dialog 30027: what the drawing file dialog adds to the common one, the preview and "Relative path".
const DialogItemResource kDwgFileDialogItems[] = {
    {u"Static", nullptr, 30045, WS_VISIBLE, 4, 4, 120, 90},
    {u"Button", u"Relative path", 30050, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 4, 98, 120, 10},
};
// Sizes and positions are in dialog units, and each item array travels with its own count; the
// options page has no items and passes null with 0. The items must fit their dialog: the scale
// combo starts at 49 and is 48 wide, so it ends at 97 of 101, while its height of 73 covers the
// dropped list and may exceed the dialog's 17. In the drawing file dialog the preview ends at 94
// and the check box runs from 98 to 108 of 112. The viewport pop-up is 110 wide and its scale
// control takes 40, which leaves 70 for the tool bar. Only the drawing file dialog is created
// visible.
const DialogResource kGateDialogs[] = {
    {IDD_SCALE_DIALOG, LANG_ENGLISH_US, u"", WS_CHILD, 0, 0, 101, 17, kScaleDialogItems, std::size(kScaleDialogItems),
     u"Microsoft Sans Serif", 8},
    // Dialog 1007: the options page, an empty child the platform's options window fills.
    {IDD_OPTIONS_PAGE, LANG_ENGLISH_US, u"", WS_CHILD | DS_CONTROL, 0, 0, 320, 240, nullptr, 0, u"MS Shell Dlg", 8},
    {IDD_VIEWPORT_TOOLBAR, LANG_ENGLISH_US, u"", WS_POPUP | WS_BORDER, 0, 0, 110, 14, kViewportToolbarItems,
     std::size(kViewportToolbarItems), u"Microsoft Sans Serif", 8},
    {IDD_DWG_FILE_DIALOG, LANG_ENGLISH_US, u"", WS_CHILD | WS_VISIBLE, 0, 0, 128, 112, kDwgFileDialogItems,
     std::size(kDwgFileDialogItems), u"Microsoft Sans Serif", 8},
};

}  // namespace

// Through LoadStringW's lent pointer.
std::u16string LoadGateString(HINSTANCE module, UINT id) {
  // Starts as null so that a failed load, which leaves it untouched, can be told from a successful
  // one below. It will point into the module's own string data, so it must not be written through
  // or freed.
  const WCHAR* text = nullptr;
  // With a buffer size of 0 LoadStringW copies nothing: it stores the address of the text in the
  // variable passed as the buffer and returns the number of characters. That is why the address of
  // the pointer is cast to a string pointer, and why no text is cut off at a fixed buffer length,
  // which matters for the long IDS_FIX266_QUESTION. The language is not a parameter here, so the
  // choice between the two rows of an id is made by the load itself.
  const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  // The length must be used because a string resource need not end in a zero character; building
  // from the pointer alone could run on into the next text. For "Sheet" the length is 5 and
  // exactly five characters are copied. The copy belongs to the caller and does not depend on the
  // module's data afterwards. An id that is not found gives length 0 and so an empty string, which
  // the caller cannot tell from a text that is really empty.
  return length > 0 && text ? std::u16string(text, static_cast<std::size_t>(length)) : std::u16string();
}

// Must run before LoadGateString is called for the same module, since that function finds the
// texts through the module handle. A null module is ignored without any report, so a caller that
// passes one only notices later, when its texts come back empty.
void RegisterGateResources(HINSTANCE module) {
  if (!module) return;
  // The table is a constant with static storage, so its address stays valid until the module
  // itself is unloaded. The size is taken from the array, so added rows are registered without a
  // count to maintain.
  kvs::standin::RegisterStringTable(module, kGateStrings, std::size(kGateStrings));
  // The dialogs are registered under the same handle as the strings; the item arrays they point to
  // are static as well and live as long as the templates do.
  kvs::standin::RegisterDialogTemplates(module, kGateDialogs, std::size(kGateDialogs));
}

// The counterpart of RegisterGateResources, to be called with the same handle. Both registrations
// are dropped by module and not by id, so single texts or dialogs cannot be withdrawn here. A null
// module is ignored, which matches the registration that did nothing for it.
void UnregisterGateResources(HINSTANCE module) {
  if (!module) return;
  kvs::standin::UnregisterStringTable(module);
  kvs::standin::UnregisterDialogTemplates(module);
}

// Lends the first row of the static table; the caller must not free it and needs GateStringCount
// to know where it ends, because no closing row marks the end.
const StringResource* GateStringTable() { return kGateStrings; }

// Counts rows and not ids: an id with an English and a Russian text counts twice, so the number of
// different ids is half of this.
std::size_t GateStringCount() { return std::size(kGateStrings); }

// Call this after the string table is registered for the module, because each name is loaded from
// there. Just the five local slots are overwritten and the other entries of the table keep what
// they held. There is no failure result: an id that does not load, or a module without the table,
// puts an empty string in its slot and replaces any earlier name.
void FillLocalStandardNames(HINSTANCE module, StandardNames& names) {
  names[kStdLocalByObject] = LoadGateString(module, IDS_BY_OBJECT);
  names[kStdLocalByBlock] = LoadGateString(module, IDS_BY_BLOCK);
  names[kStdLocalByLayer] = LoadGateString(module, IDS_BY_LAYER);
  // The local word for the linetype, so "Сплошная" when the Russian row is loaded and "Continuous"
  // with the English one; code that compares names must expect either.
  names[kStdLocalContinuous] = LoadGateString(module, IDS_CONTINUOUS);
  // The local standard name is that of the text style, "GOST 2.304" or "ГОСТ 2.304" by language,
  // and not a translation of the word Standard. The two differ in script, so a name stored under
  // one language does not equal the one loaded under the other.
  names[kStdLocalStandard] = LoadGateString(module, IDS_STANDARD_TEXT_STYLE);
}

}  // namespace kvs::gate
