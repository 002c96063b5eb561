// The configuration tool's resources as data: its dialog templates and string table.
#include "ToolResources.h"

#include <Windows/Controls.h>
#include <Windows/Dialogs.h>
#include <Windows/Resources.h>
#include <Windows/WindowPos.h>

#include <iterator>

namespace {

constexpr DWORD kVisible = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kGroup = WS_VISIBLE | BS_GROUPBOX;
constexpr DWORD kPage = WS_CHILD | DS_CONTROL;
constexpr DWORD kCombo = kVisible | CBS_DROPDOWN | CBS_SORT | WS_VSCROLL;
constexpr DWORD kMainStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_CENTER;
constexpr DWORD kSelectStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;

// The main dialog: the tab control, the hidden page frame and OK.
const DialogItemResource k102[] = {
    {WC_BUTTONW, u"OK", IDOK, kVisible | BS_DEFPUSHBUTTON, 112, 257, 50, 16},
    {WC_TABCONTROLW, u"", IDC_TAB, kVisible, 7, 7, 260, 249},
    {WC_STATICW, u"SubDlgFrame", IDC_PAGE_FRAME, SS_LEFT, 16, 29, 243, 221},
};

#define KVS_PALETTE_ITEMS(NEW_DB, RESTORE, RESTORE_TEXT, EXISTING, BACKUP, BACKUP_TEXT, REPAIR, REPAIR_TEXT, \
                          USERS, USERS_TEXT, BROWSE, BROWSE_TEXT, SYNC, SYNC_TEXT)                           \
  {                                                                                                          \
    {WC_BUTTONW, NEW_DB, 1014, kGroup, 7, 7, 263, 36},                                                       \
        {WC_BUTTONW, RESTORE, IDC_RESTORE, kVisible | BS_PUSHBUTTON, 14, 20, 70, 14},                        \
        {WC_STATICW, RESTORE_TEXT, 1016, kLabel, 90, 23, 175, 10},                                           \
        {WC_BUTTONW, EXISTING, 1015, kGroup, 7, 47, 263, 125},                                               \
        {WC_EDITW, u"", IDC_DATABASE_PATH, kVisible | ES_AUTOHSCROLL | ES_READONLY, 14, 60, 226, 14},        \
        {WC_BUTTONW, u"...", IDC_CHOOSE_DATABASE, kVisible | BS_PUSHBUTTON, 244, 60, 20, 14},                \
        {WC_BUTTONW, BACKUP, IDC_BACKUP, kVisible | BS_PUSHBUTTON, 14, 80, 70, 14},                          \
        {WC_STATICW, BACKUP_TEXT, 1017, kLabel, 90, 83, 175, 10},                                            \
        {WC_BUTTONW, REPAIR, IDC_REPAIR, kVisible | BS_PUSHBUTTON, 14, 98, 70, 14},                          \
        {WC_STATICW, REPAIR_TEXT, 1018, kLabel, 90, 101, 175, 10},                                           \
        {WC_BUTTONW, USERS, IDC_USERS, kVisible | BS_PUSHBUTTON, 14, 116, 70, 14},                           \
        {WC_STATICW, USERS_TEXT, 1019, kLabel, 90, 119, 175, 10},                                            \
        {WC_BUTTONW, BROWSE, IDC_BROWSE, kVisible | BS_PUSHBUTTON, 14, 134, 70, 14},                         \
        {WC_STATICW, BROWSE_TEXT, 1020, kLabel, 90, 137, 175, 10},                                           \
        {WC_BUTTONW, SYNC, IDC_SYNCHRONIZE, kVisible | BS_PUSHBUTTON, 14, 152, 70, 14},                      \
        {WC_STATICW, SYNC_TEXT, 1021, kLabel, 90, 155, 175, 10},                                             \
        {WC_STATICW, u"", IDC_DATABASE_STATUS, kLabel, 7, 178, 263, 10},                                     \
  }

const DialogItemResource k129[] = KVS_PALETTE_ITEMS(
    u"New database", u"Restore", u"Restore database from backup file", u"Existing database", u"Backup",
    u"Backup selected database", u"Repair", u"Recreate indexes, role password", u"Users", u"Edit users list",
    u"Browse", u"Browse database, edit, import, export, publish", u"Synchronize", u"Synchronize tools");
const DialogItemResource k129Ru[] = KVS_PALETTE_ITEMS(
    u"Создание и восстановление БД", u"Восстановить", u"Восстановить базу из архивного файла", u"Текущая БД",
    u"Архивировать", u"Архивировать текущую базу", u"Исправить", u"Пересоздание индексов, паролей",
    u"Пользователи", u"Редактировать список пользователей", u"Просмотр",
    u"Просмотр, редактирование, публикация", u"Синхронизация", u"Утилиты синхронизации");
#undef KVS_PALETTE_ITEMS

#define KVS_SELECT_ITEMS(PG, SERVER, DATABASE, SQL, BACKUP_LABEL)                                   \
  {                                                                                                 \
    {WC_BUTTONW, u"", -1, kGroup, 7, 7, 221, 52},                                                   \
        {WC_BUTTONW, PG, IDC_SOURCE_PG, kVisible | BS_AUTORADIOBUTTON | WS_GROUP, 14, 15, 200, 10}, \
        {WC_STATICW, SERVER, IDC_PG_SERVER_LABEL, kLabel, 14, 30, 60, 8},                           \
        {WC_COMBOBOXW, u"", IDC_PG_SERVER, kCombo, 80, 28, 140, 80},                                \
        {WC_STATICW, DATABASE, IDC_PG_DATABASE_LABEL, kLabel, 14, 44, 60, 8},                       \
        {WC_COMBOBOXW, u"", IDC_PG_DATABASE, kCombo, 80, 42, 140, 80},                              \
        {WC_BUTTONW, u"", -1, kGroup, 7, 63, 221, 52},                                              \
        {WC_BUTTONW, SQL, IDC_SOURCE_SQL, kVisible | BS_AUTORADIOBUTTON, 14, 71, 200, 10},          \
        {WC_STATICW, SERVER, IDC_SQL_SERVER_LABEL, kLabel, 14, 86, 60, 8},                          \
        {WC_COMBOBOXW, u"", IDC_SQL_SERVER, kCombo | WS_GROUP, 80, 84, 140, 80},                    \
        {WC_STATICW, DATABASE, IDC_SQL_DATABASE_LABEL, kLabel, 14, 100, 60, 8},                     \
        {WC_COMBOBOXW, u"", IDC_SQL_DATABASE, kCombo, 80, 98, 140, 80},                             \
        {WC_STATICW, BACKUP_LABEL, -1, kLabel, 7, 122, 221, 8},                                     \
        {WC_EDITW, u"", IDC_BACKUP_FILE, kVisible | ES_AUTOHSCROLL, 7, 133, 221, 14},               \
        {WC_BUTTONW, u"OK", IDOK, kVisible | BS_DEFPUSHBUTTON, 118, 157, 50, 14},                   \
        {WC_BUTTONW, u"Cancel", IDCANCEL, kVisible | BS_PUSHBUTTON, 178, 157, 50, 14},              \
  }

const DialogItemResource k130[] =
    KVS_SELECT_ITEMS(u"Data Source - PostgreSQL", u"Server", u"Database", u"Data Source - MSSQL",
                     u"Path to backup file (relative to server):");
const DialogItemResource k130Ru[] =
    KVS_SELECT_ITEMS(u"Источник данных - PostgreSQL", u"Сервер", u"База данных", u"Источник данных - MSSQL",
                     u"Путь к файлу архива (относительно сервера):");
#undef KVS_SELECT_ITEMS

const DialogItemResource k131[] = {
    {WC_BUTTONW, u"Read configuration", IDC_READ_CONFIGURATION, kVisible | BS_PUSHBUTTON, 7, 7, 98, 14},
    {WC_EDITW, u"", IDC_HARDWARE_TEXT, kVisible | ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_HSCROLL, 7, 26,
     262, 195},
};
const DialogItemResource k131Ru[] = {
    {WC_BUTTONW, u"Читать конфигурацию", IDC_READ_CONFIGURATION, kVisible | BS_PUSHBUTTON, 7, 7, 98, 14},
    {WC_EDITW, u"", IDC_HARDWARE_TEXT, kVisible | ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_HSCROLL, 7, 26,
     262, 195},
};

const DialogResource kDialogs[] = {
    {IDD_KVCONFIGURATON_DIALOG, LANG_ENGLISH_US, u"KvConfiguration", kMainStyle, 0, 0, 274, 278, k102,
     std::size(k102), u"MS Shell Dlg", 8, WS_EX_APPWINDOW},
    {IDD_KVCONFIGURATON_DIALOG, LANG_RUSSIAN_RU, u"Утилита конфигурации", kMainStyle, 0, 0, 274, 278, k102,
     std::size(k102), u"MS Shell Dlg", 8, WS_EX_APPWINDOW},
    {IDD_DB_PALETTE, LANG_ENGLISH_US, u"", kPage, 0, 0, 277, 190, k129, std::size(k129)},
    {IDD_DB_PALETTE, LANG_RUSSIAN_RU, u"", kPage, 0, 0, 277, 190, k129Ru, std::size(k129Ru)},
    {IDD_DB_SELECT, LANG_ENGLISH_US, u"Database and backup file select", kSelectStyle, 0, 0, 235, 178, k130,
     std::size(k130)},
    {IDD_DB_SELECT, LANG_RUSSIAN_RU, u"Выбор источника данных и файла архива", kSelectStyle, 0, 0, 235, 178,
     k130Ru, std::size(k130Ru)},
    {IDD_COMPUTER_PAGE, LANG_ENGLISH_US, u"", kPage, 0, 0, 276, 228, k131, std::size(k131)},
    {IDD_COMPUTER_PAGE, LANG_RUSSIAN_RU, u"", kPage, 0, 0, 276, 228, k131Ru, std::size(k131Ru)},
};

const StringResource kStrings[] = {
    {IDS_ABOUTBOX, LANG_ENGLISH_US, u"&About KvConfiguration..."},
    {IDS_ABOUTBOX, LANG_RUSSIAN_RU, u"&О программе..."},
    {IDS_TAB_DATABASE, LANG_ENGLISH_US, u"Database configuration"},
    {IDS_TAB_DATABASE, LANG_RUSSIAN_RU, u"Настройка БД"},
    {IDS_TAB_COMPUTER, LANG_ENGLISH_US, u"Computer"},
    {IDS_TAB_COMPUTER, LANG_RUSSIAN_RU, u"Компьютер"},
    {IDS_RESTORE_DONE, LANG_ENGLISH_US, u"Database restored successfully."},
    {IDS_RESTORE_DONE, LANG_RUSSIAN_RU, u"Восстановление БД завершено."},
    {IDS_RESTORE_FAILED, LANG_ENGLISH_US, u"Database restore failed."},
    {IDS_RESTORE_FAILED, LANG_RUSSIAN_RU, u"Не удалось восстановить БД."},
    {IDS_BACKUP_DONE, LANG_ENGLISH_US, u"Database backuped successfully."},
    {IDS_BACKUP_DONE, LANG_RUSSIAN_RU, u"Резервное копирование завершено."},
    {IDS_BACKUP_FAILED, LANG_ENGLISH_US, u"Database backup failed."},
    {IDS_BACKUP_FAILED, LANG_RUSSIAN_RU, u"Не удалось резервное копирование базы."},
    {IDS_BACKUP_PROMPT, LANG_ENGLISH_US, u"Enter path and backup filename relative to server"},
    {IDS_BACKUP_PROMPT, LANG_RUSSIAN_RU, u"Укажите полный путь к файлу архива относительно сервера"},
    {IDS_NO_ACCESS, LANG_ENGLISH_US, u"You have no access rights"},
    {IDS_NO_ACCESS, LANG_RUSSIAN_RU, u"Нет прав доступа"},
    {IDS_DATABASE_NOT_OPEN, LANG_ENGLISH_US, u"The database is not open: "},
    {IDS_DATABASE_NOT_OPEN, LANG_RUSSIAN_RU, u"БД не открыта: "},
};

}  // namespace

void RegisterToolResources(HINSTANCE module) {
  kvs::standin::RegisterDialogTemplates(module, kDialogs, std::size(kDialogs));
  kvs::standin::RegisterStringTable(module, kStrings, std::size(kStrings));
}
