// The library's database schema: its versions, the sample content and the conversion of old files.
#include "Schema.h"

#include <Windows/Types.h>

#include "Failure.h"
#include "TemporaryFile.h"

#include <string>

namespace kvs::standin::kvsbrowser {
namespace {

// The part that file versions 1 to 3 share; CreateTables adds the rest by version.
constexpr const char* kCommonTables = R"(
CREATE TABLE meta(version INTEGER NOT NULL);
CREATE TABLE folders(id INTEGER PRIMARY KEY, parent INTEGER REFERENCES folders(id), name TEXT NOT NULL,
                     path TEXT NOT NULL UNIQUE);
CREATE INDEX folders_parent ON folders(parent);
)";
constexpr const char* kElementsV3 = R"(
CREATE TABLE elements(id INTEGER PRIMARY KEY, folder INTEGER NOT NULL REFERENCES folders(id),
                      name TEXT NOT NULL, kind TEXT NOT NULL DEFAULT '', data BLOB, model_vost BLOB,
                      model_inv BLOB, modified INTEGER NOT NULL DEFAULT 0);
CREATE INDEX elements_folder ON elements(folder);
CREATE TABLE translations(key TEXT NOT NULL, lang TEXT NOT NULL, text TEXT NOT NULL, PRIMARY KEY(key, lang));
)";
// Versions 1 and 2 have a single model column where version 3 has model_vost and model_inv, and
// they have neither the translations table nor the index on folder.
constexpr const char* kElementsOld = R"(
CREATE TABLE elements(id INTEGER PRIMARY KEY, folder INTEGER NOT NULL REFERENCES folders(id),
                      name TEXT NOT NULL, kind TEXT NOT NULL DEFAULT '', data BLOB, model BLOB,
                      modified INTEGER NOT NULL DEFAULT 0);
)";
constexpr const char* kRates = R"(
CREATE TABLE rates(code TEXT PRIMARY KEY, value REAL NOT NULL, modified INTEGER NOT NULL DEFAULT 0);
)";
// This table is tied to no schema version: a database may or may not have it. IF NOT EXISTS lets
// CreateUsersTable run again without harm.
constexpr const char* kUsers =
    "CREATE TABLE IF NOT EXISTS users(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, role INTEGER NOT NULL)";

// The server's tables hold the same columns. Texts compare bytewise ("C"), as the file backend's do,
// so both order the same; references are checked at commit, so rows may arrive in any order (COPY).
constexpr const char* kServerTables = R"(
CREATE TABLE meta(version BIGINT NOT NULL);
CREATE TABLE folders(id BIGINT PRIMARY KEY,
                     parent BIGINT REFERENCES folders(id) DEFERRABLE INITIALLY DEFERRED,
                     name TEXT COLLATE "C" NOT NULL, path TEXT COLLATE "C" NOT NULL UNIQUE);
CREATE INDEX folders_parent ON folders(parent);
CREATE TABLE elements(id BIGINT PRIMARY KEY,
                      folder BIGINT NOT NULL REFERENCES folders(id) DEFERRABLE INITIALLY DEFERRED,
                      name TEXT COLLATE "C" NOT NULL, kind TEXT COLLATE "C" NOT NULL DEFAULT '', data BYTEA,
                      model_vost BYTEA, model_inv BYTEA, modified BIGINT NOT NULL DEFAULT 0);
CREATE INDEX elements_folder ON elements(folder);
CREATE TABLE translations(key TEXT COLLATE "C" NOT NULL, lang TEXT COLLATE "C" NOT NULL,
                          text TEXT COLLATE "C" NOT NULL, PRIMARY KEY(key, lang));
CREATE TABLE rates(code TEXT COLLATE "C" PRIMARY KEY, value DOUBLE PRECISION NOT NULL,
                   modified BIGINT NOT NULL DEFAULT 0);
)";
constexpr const char* kServerUsers =
    "CREATE TABLE IF NOT EXISTS users(id BIGINT PRIMARY KEY, name TEXT COLLATE \"C\" NOT NULL UNIQUE, "
    "role BIGINT NOT NULL)";

struct SampleFolder {
  std::int64_t id, parent;
  const char* name;
  const char* path;
};
// A path is the parent's path plus a backslash and the name: folder 3 lies in folder 2, hence
// \Bolts\M6. Parent 1 is not in this list, so its row must already be there when these are
// inserted. Parents stand before their children.
const SampleFolder kSampleFolders[] = {
    {2, 1, "Bolts", "\\Bolts"},     {3, 2, "M6", "\\Bolts\\M6"}, {4, 2, "M8", "\\Bolts\\M8"},
    {5, 1, "Nuts", "\\Nuts"},       {6, 1, "Washers", "\\Washers"},
};

// A null vost or inv means that the element has no such model; the other texts must not be null.
struct SampleElement {
  std::int64_t id, folder;
  const char *name, *kind, *data, *vost, *inv;
  std::int64_t modified;
};
// Between them the rows cover an element with both models (0x1001), with vost alone (0x1002), with
// inv alone (0x2001) and with neither (0x2002). The folder numbers refer to kSampleFolders, so
// 0x1001 lies in \Bolts\M6.
const SampleElement kSampleElements[] = {
    {0x1001, 3, "Bolt M6x20", "bolt", "d=6;l=20", "vost:M6x20", "inv:M6x20", 1622548800},
    {0x1002, 3, "Bolt M6x30", "bolt", "d=6;l=30", "vost:M6x30", nullptr, 1622548800},
    {0x1003, 4, "Bolt M8x40", "bolt", "d=8;l=40", "vost:M8x40", "inv:M8x40", 1622548800},
    {0x2001, 5, "Nut M6", "nut", "d=6", nullptr, "inv:NutM6", 1622548800},
    {0x2002, 5, "Nut M8", "nut", "d=8", nullptr, nullptr, 1622548800},
    {0x3001, 6, "Washer 6", "washer", "d=6.4", nullptr, nullptr, 1622548800},
};

struct SampleRate {
  const char* code;
  double value;
};
const SampleRate kSampleRates[] = {{"labour", 30.0}, {"steel", 1.25}};

struct SampleTranslation {
  const char *key, *lang, *text;
};
// The keys equal names of sample folders, and "Washers" has no entry. The texts are spelled as
// bytes, so they do not depend on the encoding of the source file.
const SampleTranslation kSampleTranslations[] = {
    {"Bolts", "ru", "\xD0\x91\xD0\xBE\xD0\xBB\xD1\x82\xD1\x8B"},
    {"Nuts", "ru", "\xD0\x93\xD0\xB0\xD0\xB9\xD0\xBA\xD0\xB8"},
};

// A null pointer becomes SQL NULL, whereas an empty string would become an empty blob.
Value OptionalBlob(const char* text) { return text ? Value::Blb(text) : Value(); }

// For versions below 3 the vost text goes into the single model column and inv is dropped, so
// 0x2001 ends up without a model there. ConvertContent maps the column the same way in the other
// direction.
bool SeedElements(IConnection& db, int version) {
  for (const SampleElement& e : kSampleElements) {
    bool ok = version >= 3
                  ? db.Run("INSERT INTO elements(id, folder, name, kind, data, model_vost, model_inv, modified) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                           {Value::Int(e.id), Value::Int(e.folder), Value::Txt(e.name), Value::Txt(e.kind),
                            Value::Blb(e.data), OptionalBlob(e.vost), OptionalBlob(e.inv), Value::Int(e.modified)})
                  : db.Run("INSERT INTO elements(id, folder, name, kind, data, model, modified) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                           {Value::Int(e.id), Value::Int(e.folder), Value::Txt(e.name), Value::Txt(e.kind),
                            Value::Blb(e.data), OptionalBlob(e.vost), Value::Int(e.modified)});
    // Rows inserted before the failure stay in place until the caller rolls back.
    if (!ok) return false;
  }
  return true;
}

// Copies the rows a query gives into the target with the insert statement, one row per insert.
bool CopyRows(IConnection& source, const char* query, IConnection& target, const char* insert) {
  // The whole result is held in memory before the first insert, blobs included.
  Rows rows;
  // A failed read keeps the source's own reason, before the new file's "cannot write".
  if (!source.Run(query, {}, &rows)) return Fail(source.LastError());
  // The row itself serves as the bound values, so the query's columns must match the insert's
  // placeholders in number and order: the third column becomes ?3.
  for (const Row& row : rows)
    if (!target.Run(insert, row)) return false;
  return true;
}

}  // namespace

// File version 1 gets the common tables and the old elements, version 2 adds rates, and version 3
// has the new elements, translations and rates. Opens no transaction, so a caller that must not
// keep half a schema after a failure needs its own.
bool CreateTables(IConnection& db, int version) {
  // A server database exists in version 3 alone; an archive that claims another version is refused
  // here during a restore.
  if (db.SqlDialect() == Dialect::Postgres) return version == 3 && db.RunScript(kServerTables);
  if (version < 1 || version > 3) return false;
  if (!db.RunScript(kCommonTables)) return false;
  if (!db.RunScript(version >= 3 ? kElementsV3 : kElementsOld)) return false;
  return version < 2 || db.RunScript(kRates);
}

bool CreateUsersTable(IConnection& db) {
  return db.RunScript(db.SqlDialect() == Dialect::Postgres ? kServerUsers : kUsers);
}

// Adds the two rows that a new database starts with: its version and the root folder, which has no
// parent. A restore calls CreateTables instead, because the archive brings these rows itself and
// the root would collide with its own copy.
bool CreateSchema(IConnection& db, int version) {
  return CreateTables(db, version) && db.Run("INSERT INTO meta(version) VALUES (?1)", {Value::Int(version)}) &&
         db.Run("INSERT INTO folders(id, parent, name, path) VALUES (?1, NULL, '', ?2)", {Value::Int(kRootFolderId), Value::Txt("\\")});
}

// 0 stands for "no usable version": the table is missing or unreadable, or it does not hold
// exactly one row. On a server a failed read also aborts the open transaction, so a caller inside
// one cannot carry on after it; MayReplace counts the tables first and skips this read for an
// empty database.
int ReadVersion(IConnection& db) {
  Rows rows;
  if (!db.Run("SELECT version FROM meta", {}, &rows) || rows.size() != 1) return 0;
  const Value& v = rows[0][0];
  // The bounds keep the cast to int within range but do not say that the version is supported: 7
  // is returned as 7, and CreateTables is what rejects it.
  return v.type == Value::Type::Integer && v.integer > 0 && v.integer < 1000 ? static_cast<int>(v.integer) : 0;
}

// If meta exists but cannot be read, for instance for want of a privilege, the database's own
// message is more useful than the general one.
std::string NoVersionReason(IConnection& db) {
  Rows rows;
  if (db.HasTable("meta") && !db.Run("SELECT version FROM meta", {}, &rows)) return db.LastError();
  return kNotStandards;
}

// Needs tables made for the same version. Once a statement fails, ok stays false and the remaining
// ones are skipped; undoing the earlier rows is left to the caller, as SeedSample does.
bool SeedSampleRows(IConnection& db, int version) {
  bool ok = true;
  for (const SampleFolder& f : kSampleFolders)
    ok = ok && db.Run("INSERT INTO folders(id, parent, name, path) VALUES (?1, ?2, ?3, ?4)",
                      {Value::Int(f.id), Value::Int(f.parent), Value::Txt(f.name), Value::Txt(f.path)});
  ok = ok && SeedElements(db, version);
  // Version 1 has no rates table, so the test passes without an insert; translations are skipped
  // likewise below version 3.
  for (const SampleRate& r : kSampleRates)
    ok = ok && (version < 2 || db.Run("INSERT INTO rates(code, value, modified) VALUES (?1, ?2, ?3)",
                                      {Value::Txt(r.code), Value::Dbl(r.value), Value::Int(1622548800)}));
  for (const SampleTranslation& t : kSampleTranslations)
    ok = ok && (version < 3 || db.Run("INSERT INTO translations(key, lang, text) VALUES (?1, ?2, ?3)",
                                      {Value::Txt(t.key), Value::Txt(t.lang), Value::Txt(t.text)}));
  return ok;
}

bool SeedSample(IConnection& db, int version) {
  if (!db.RunScript("BEGIN")) return false;
  bool ok = SeedSampleRows(db, version);
  // The closing statement has to come before "&& ok": the other way round, a failure would skip
  // the ROLLBACK and leave the transaction open. A successful rollback still returns false.
  return db.RunScript(ok ? "COMMIT" : "ROLLBACK") && ok;
}

bool MarkExportFile(IConnection& db) {
  return db.RunScript("PRAGMA application_id = " + std::to_string(kExportFileMark));
}

bool IsExportFile(IConnection& db) {
  Rows rows;
  return db.SqlDialect() == Dialect::Sqlite && db.Run("PRAGMA application_id", {}, &rows) &&
         rows.size() == 1 && rows[0][0].type == Value::Type::Integer && rows[0][0].integer == kExportFileMark;
}

// Expects a target that already has the version 3 tables. The source is just read, and the target
// gets all the rows or, after a rollback, none.
bool ConvertContent(IConnection& source, int sourceVersion, IConnection& target) {
  if (sourceVersion < 1 || sourceVersion > 3 || !target.RunScript("BEGIN")) return false;
  // The root folder that CreateSchema put there must go first, or the source's own root would
  // clash with its id and path. Ordering by id brings in a parent ahead of children with higher
  // ids.
  bool ok = target.Run("DELETE FROM folders") &&
            CopyRows(source, "SELECT id, parent, name, path FROM folders ORDER BY id", target,
                     "INSERT INTO folders(id, parent, name, path) VALUES (?1, ?2, ?3, ?4)");
  // An older file's model becomes model_vost, and the literal NULL fills the place of model_inv,
  // so both queries give the eight columns that the insert binds.
  const char* elements = sourceVersion >= 3
                             ? "SELECT id, folder, name, kind, data, model_vost, model_inv, modified FROM elements"
                             : "SELECT id, folder, name, kind, data, model, NULL, modified FROM elements";
  ok = ok && CopyRows(source, elements, target,
                      "INSERT INTO elements(id, folder, name, kind, data, model_vost, model_inv, modified) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  if (sourceVersion >= 2)
    ok = ok && CopyRows(source, "SELECT code, value, modified FROM rates", target,
                        "INSERT INTO rates(code, value, modified) VALUES (?1, ?2, ?3)");
  if (sourceVersion >= 3)
    ok = ok && CopyRows(source, "SELECT key, lang, text FROM translations", target,
                        "INSERT INTO translations(key, lang, text) VALUES (?1, ?2, ?3)");
  // Decided by the table's presence rather than by the version, as any version may have it.
  if (source.HasTable("users")) {
    ok = ok && CreateUsersTable(target) &&
         CopyRows(source, "SELECT id, name, role FROM users", target,
                  "INSERT INTO users(id, name, role) VALUES (?1, ?2, ?3)");
  }
  return target.RunScript(ok ? "COMMIT" : "ROLLBACK") && ok;
}

// The content is built under a temporary name and moved to destination once fill has succeeded, so
// a failure part way does not leave a half-written database there.
std::int32_t WriteNewDatabaseFile(const std::filesystem::path& destination, bool replace,
                                  const std::function<bool(IConnection&)>& fill) {
  TemporaryFile temporary(destination);
  if (!temporary.Made()) return E_ACCESSDENIED;
  {
    // The inner block ends the connection's life before MoveTo, so the database is closed and
    // fully written when it takes its final name.
    std::unique_ptr<IConnection> db = OpenScratchDatabase(temporary.Path());
    if (!db) return Fail(E_ACCESSDENIED, "cannot write a database in \"" + temporary.Path().string() + "\"");
    if (!fill(*db)) return Fail(E_FAIL, "cannot write \"" + destination.string() + "\"");
  }
  if (!temporary.MoveTo(replace)) return E_ACCESSDENIED;
  return S_OK;
}

}  // namespace kvs::standin::kvsbrowser
