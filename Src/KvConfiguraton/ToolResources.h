// The configuration tool's resources as data: its dialog templates and string table, in neutral
// (1033) and Russian (1049) texts.
#pragma once

#include <Windows/Types.h>

// Dialog and control ids of the tool's templates.
inline constexpr UINT IDD_KVCONFIGURATON_DIALOG = 102;
inline constexpr UINT IDD_DB_PALETTE = 129;
inline constexpr UINT IDD_DB_SELECT = 130;
inline constexpr UINT IDD_COMPUTER_PAGE = 131;

inline constexpr int IDC_TAB = 1000;
inline constexpr int IDC_PAGE_FRAME = 1022;
inline constexpr int IDC_READ_CONFIGURATION = 1023;
inline constexpr int IDC_HARDWARE_TEXT = 1012;

inline constexpr int IDC_RESTORE = 1003;
inline constexpr int IDC_DATABASE_PATH = 1004;
inline constexpr int IDC_CHOOSE_DATABASE = 1005;
inline constexpr int IDC_BACKUP = 1007;
inline constexpr int IDC_REPAIR = 1008;
inline constexpr int IDC_USERS = 1009;
inline constexpr int IDC_BROWSE = 1010;
inline constexpr int IDC_SYNCHRONIZE = 1011;
// Why the page's database is not open (empty while it is), under the database group.
inline constexpr int IDC_DATABASE_STATUS = 1024;

inline constexpr int IDC_SOURCE_PG = 1068;
inline constexpr int IDC_SOURCE_SQL = 1051;
inline constexpr int IDC_PG_SERVER = 1050;
inline constexpr int IDC_PG_DATABASE = 1072;
inline constexpr int IDC_PG_SERVER_LABEL = 1073;
inline constexpr int IDC_PG_DATABASE_LABEL = 1075;
inline constexpr int IDC_SQL_SERVER = 1011;
inline constexpr int IDC_SQL_DATABASE = 1059;
inline constexpr int IDC_SQL_SERVER_LABEL = 1076;
inline constexpr int IDC_SQL_DATABASE_LABEL = 1074;
inline constexpr int IDC_BACKUP_FILE = 1049;

// Strings of the tool's table.
inline constexpr UINT IDS_ABOUTBOX = 101;
inline constexpr UINT IDS_TAB_DATABASE = 102;
inline constexpr UINT IDS_TAB_COMPUTER = 103;
inline constexpr UINT IDS_RESTORE_DONE = 32100;
inline constexpr UINT IDS_RESTORE_FAILED = 32101;
inline constexpr UINT IDS_BACKUP_DONE = 32102;
inline constexpr UINT IDS_BACKUP_FAILED = 32103;
inline constexpr UINT IDS_BACKUP_PROMPT = 32104;
inline constexpr UINT IDS_NO_ACCESS = 32105;
// The page's line for a database that does not open; the library's reason follows it.
inline constexpr UINT IDS_DATABASE_NOT_OPEN = 32106;

// The program icon's resource id.
inline constexpr UINT IDR_MAINFRAME = 128;

// Registers the tool's templates and string table for the module (replacing earlier ones).
void RegisterToolResources(HINSTANCE module);
