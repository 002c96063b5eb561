// The database browser library as its callers see it: the browser, folder and element interfaces,
// the browse-parameter record and the types of the library's plain exports.
//
// Implementation notes: the library is a loadable module ("kvsbrowser"); callers never link it, they
// look each export up by name and cast it to the types below. Every interface has IUnknown as a
// virtual base and is released through it. An object handed out by a call (a browser from
// KvCreateBrowser, a folder, an element, the object of OpenBrowser) carries one reference that the
// caller takes over (MObjPtr::Attach, or Release when done). Wide texts are UTF-16 and may not be null
// unless a comment says so. Results: HRESULT-like, 0 is success.
//
// Database paths: "SQL:server:database" is recognised and refused; "pgsql:db", "pgsql:host:db" and
// "pgsql:host:port:db" name a PostgreSQL database (host empty: libpq's default server; a host beginning
// with "/" is a socket folder); anything else is a database file (SQLite), which is never created by
// opening it. A server login's user and password come only from libpq's environment, password file
// or service file.
#pragma once

#include <Windows/Com.h>
#include <Windows/Types.h>

// Interface ids, for QueryInterface.
inline constexpr IID IID_IDBBrowser = {
    0x6B760001, 0x0B50, 0x4E57, {0x9A, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
inline constexpr IID IID_IDBFolder = {
    0x6B760001, 0x0B50, 0x4E57, {0x9A, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};
inline constexpr IID IID_IDBElement = {
    0x6B760001, 0x0B50, 0x4E57, {0x9A, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}};

// Synchronisation flag bits (the word passed to IDBBrowser::Synchronize).
inline constexpr DWORD KVB_SYNC_EXISTING = 0x1;            // update elements that exist in both
inline constexpr DWORD KVB_SYNC_ALL = 0x4;                 // add missing elements and update existing ones
inline constexpr DWORD KVB_SYNC_TOOLS = 0x1000;            // with no source: the synchronisation tools
inline constexpr DWORD KVB_SYNC_REWRITE = 0x8000;          // update even when the destination is newer
inline constexpr DWORD KVB_SYNC_NO_3D = 0x40000;           // copy no 3D model of either kind
inline constexpr DWORD KVB_SYNC_RATES = 0x100000;          // copy the rates subset
inline constexpr DWORD KVB_SYNC_NO_VOST_3D = 0x200000;     // skip the "vost" 3D model
inline constexpr DWORD KVB_SYNC_NO_INV_3D = 0x400000;      // skip the "inv" 3D model
inline constexpr DWORD KVB_SYNC_FORCE_VOST_3D = 0x800000;  // copy the "vost" 3D model even when unchanged
inline constexpr DWORD KVB_SYNC_FORCE_INV_3D = 0x1000000;  // copy the "inv" 3D model even when unchanged
inline constexpr DWORD KVB_SYNC_CLONE = 0x2000000;         // replace the whole content by the source's

// KvCreateBrowser's flag: open the database for reading only (every change then fails).
inline constexpr DWORD KVB_OPEN_READ_ONLY = 0x1;

// GetElement's flag: look the element up by its 64-bit id.
inline constexpr DWORD KVB_ELEMENT_BY_ID = 0x1000;

// The invalid element id: the bit pattern of the double -0.12345.
inline constexpr ULONGLONG KVB_INVALID_ELEMENT_ID = 0xBFBF9A6B50B0F27Cull;

// Roles answered by GetRole.
inline constexpr int KVB_ROLE_SINGLE_USER = -1;  // a file without a users table
inline constexpr int KVB_ROLE_ADMIN = 0;
inline constexpr int KVB_ROLE_POWER_USER = 1;
inline constexpr int KVB_ROLE_USER = 2;
// On a server database the role is the login's: a superuser, the database's owner or a member of the
// group role KVB_PG_ADMIN_GROUP is an administrator, a member of KVB_PG_POWER_GROUP a power user, any
// other login a user.
inline constexpr const char* KVB_PG_ADMIN_GROUP = "kvs_admins";
inline constexpr const char* KVB_PG_POWER_GROUP = "kvs_power_users";

// The schema version this library writes; older files (1, 2) are converted by KVD2KVDI.
inline constexpr int KVB_CURRENT_VERSION = 3;

// The browse parameters of OpenBrowser. Callers default-initialise it and set what they need.
struct KvBrowseParams {
  DWORD m_dwSize = sizeof(KvBrowseParams);
  WORD m_wOptions = 0;  // browse options; the configuration tool sets 0x101
  WORD m_wReserved = 0;
  const WCHAR* m_pszFolder = nullptr;  // the folder to start in; null for the root
  ULONGLONG m_nElementId = 0;          // an element to select; 0 for none
};

// A folder of an open database: its subtree moves to and from export files.
struct IDBFolder : virtual IUnknown {
  // Writes the folder's subtree into a new export file at path (a database file of the library's
  // schema); an existing file there is replaced only when the export completes. True on success.
  virtual bool ExportTo(const WCHAR* path) = 0;
  // Reads an export file and merges its subtree under this folder (elements by id, newer wins). True
  // on success; false for a missing or unreadable file, or a read-only database.
  virtual bool ImportFrom(const WCHAR* path) = 0;

 protected:
  virtual ~IDBFolder() = default;
};

// An element of an open database.
struct IDBElement : virtual IUnknown {
  // Writes the element with its folder chain into a new export file at path. True on success.
  virtual bool ExportTo(const WCHAR* path) = 0;

 protected:
  virtual ~IDBElement() = default;
};

// An open (or failed-to-open) database. The operations are in the order of the interface table.
struct IDBBrowser : virtual IUnknown {
  // True when the database is open.
  virtual bool IsOpen() = 0;
  // The folder with the given path ("\" for the root, "\Bolts\M6" below it; case-sensitive, a
  // trailing "\" ignored), or null when there is none. reserved1 and reserved2 are 0.
  virtual IDBFolder* GetFolder(const WCHAR* path, int reserved1, int reserved2) = 0;
  // Opens the browser on the parameters; headless, it records them and answers an object the caller
  // releases. Null when params is null. reserved is 0.
  virtual IUnknown* OpenBrowser(KvBrowseParams* params, int reserved) = 0;
  // Shows the users dialog (headless: records the call). reserved is 0.
  virtual void EditUsers(bool modal, LONG userId, int reserved) = 0;
  // The element whose 64-bit id *id holds (flags KVB_ELEMENT_BY_ID), or null when there is none or id
  // is null. reserved is 0.
  virtual IDBElement* GetElement(int reserved, const ULONGLONG* id, DWORD flags) = 0;
  // The schema version of the open database; 0 when not open.
  virtual int GetVersion() = 0;
  // Copies from source into this database by the flag word (KVB_SYNC_*). With no source and
  // KVB_SYNC_TOOLS: the synchronisation tools, which need a window (headless: recorded, false). True on
  // success.
  virtual bool Synchronize(IDBBrowser* source, DWORD flags) = 0;
  // The current user's id in this database; 0 for a file without a users table or an unknown user.
  virtual LONG GetUserId() = 0;
  // The current user's role (KVB_ROLE_*); KVB_ROLE_USER for an unknown user of a file with a users
  // table.
  virtual int GetRole() = 0;
  // Translations: import (true) reads path (an export file or a CSV file "key,lang,text") into the
  // database; export (false) writes them to path (CSV when the name ends in ".csv", otherwise a
  // database file). True on success.
  virtual bool Translate(bool import, const WCHAR* path) = 0;

 protected:
  virtual ~IDBBrowser() = default;
};

// ---- Exports ---------------------------------------------------------------------------------------
// KvCreateBrowser(out browser, database path, flags 0 or KVB_OPEN_READ_ONLY): S_OK with a browser (check
// IsOpen: a file that is not a database, or a server database that cannot be reached or logged into, gives a
// browser that is not open); E_NOTIMPL and null for a SQL Server path; E_INVALIDARG and null for a null out
// pointer or path, or a malformed server path.
using KvCreateBrowserProc = HRESULT (*)(IDBBrowser** browser, const WCHAR* path, DWORD flags);
// KvBrowserBackup(database path, backup file path): 0 when the backup file is written complete; the
// file appears only then. The backup file is always local: a copy of a database file, or for a server
// database an archive of its tables read through the session.
using KvBrowserBackupProc = HRESULT (*)(const WCHAR* database, const WCHAR* backupFile);
// KvBrowserRestore(database path, backup file path): 0 when the database is restored from the file
// (created when missing, replaced when present). A database file takes a file backup, a server database
// a server archive (in one transaction: a failure leaves the previous content).
// KVB_E_EXPORT_FILE when the backup file is an export file (an import reads it); E_ACCESSDENIED when
// the database file exists and the user may not write it.
using KvBrowserRestoreProc = HRESULT (*)(const WCHAR* database, const WCHAR* backupFile);
inline constexpr HRESULT KVB_E_EXPORT_FILE = static_cast<HRESULT>(0x80040B01);
// KvBrowserRepair(database path): 0 when checked and rebuilt; non-zero when the database cannot be
// written (no access rights; on a server, a login that does not own the database) or is damaged
// beyond the rebuild.
using KvBrowserRepairProc = HRESULT (*)(const WCHAR* database);
// KVD2KVDI(source path, destination path): converts an old-version database (a file or a server
// database) into a new current-version file; 0 on success, non-zero otherwise (an existing destination
// is refused).
using KVD2KVDIProc = int (*)(const WCHAR* source, const WCHAR* destination);

// What a caller is about to write over a path, for KvBrowserIsForeignFile.
inline constexpr int KVB_WRITE_BACKUP = 0;  // a backup or a database file: replaces any file of ours
inline constexpr int KVB_WRITE_EXPORT = 1;  // an export file: replaces only an export file
// KvBrowserIsForeignFile(path, kind): S_OK when path is an existing regular file that writing the kind
// would destroy: for KVB_WRITE_BACKUP one that holds neither a standards database nor a backup the
// library restores (a database file's copy or a server archive), for KVB_WRITE_EXPORT one that is no
// export file (a whole database included). S_FALSE otherwise: no such file, a file the kind replaces,
// no file path at all, or something that is not a regular file (never opened; every write refuses it
// with its own reason).
using KvBrowserIsForeignFileProc = HRESULT (*)(const WCHAR* path, int kind);

// KvBrowserLastError(buffer, capacity): the reason the last failed call of this thread failed (an
// export, or an operation of a browser, folder or element), as one line such as "not a standards
// database", written with its terminator when it fits; answers the characters needed including the
// terminator (1 for no reason). Never holds a password.
using KvBrowserLastErrorProc = int (*)(WCHAR* buffer, int capacity);
// KvBrowserLastNote(buffer, capacity): the same for a note on the last call that succeeded, such as
// "nothing to translate" for a translation file without rows ("" when none).
using KvBrowserLastNoteProc = int (*)(WCHAR* buffer, int capacity);

// Before anything is written, every operation with a source and a destination refuses a source that
// is not a standards database (no schema version stored: an empty file, another program's database, a
// memory database) and a destination that is the source itself (the same file after links, or the
// same server database). Every file the library writes is made under a short name of its own beside
// the destination and renamed onto it once complete, keeping a replaced file's mode (and owner and
// group where the process may).

// Extra exports for tests and the sample job.
// KvBrowserSeedSample(path): creates a new database file at path holding the small sample standards
// database (schema 3, no users table); non-zero when the file exists or cannot be written. For a server
// path it fills the existing database, which must hold none of the schema's tables yet.
using KvBrowserSeedSampleProc = HRESULT (*)(const WCHAR* path);
// KvBrowserSeedVersion(path, version): the same sample in the layout of an older version (1 or 2), for
// conversion; non-zero for another version.
using KvBrowserSeedVersionProc = HRESULT (*)(const WCHAR* path, int version);
// KvBrowserSetUser(database path, user name or null for the current user, role): adds or changes one
// user, creating the users table when missing; on a server database it puts an existing login into the
// role's group role (KVB_PG_ADMIN_GROUP, KVB_PG_POWER_GROUP, neither for a user). Non-zero on failure.
using KvBrowserSetUserProc = HRESULT (*)(const WCHAR* database, const WCHAR* user, int role);
// KvBrowserDescribe(database path, buffer, capacity): a canonical text of the database's content (one
// line per row, sorted) written with its terminator when it fits; answers the characters needed
// including the terminator, or -1 when the database cannot be read.
using KvBrowserDescribeProc = int (*)(const WCHAR* database, WCHAR* buffer, int capacity);
