// Moving content between databases: export files of a subtree or an element, their import, and the
// synchronisation of one database from another by the flag word.
#include <kvsbrowser/KvBrowser.h>

#include <map>

#include "Database.h"
#include "Failure.h"
#include "Schema.h"

namespace kvs::standin::kvsbrowser {
namespace {

constexpr const char* kElementColumns =
    "SELECT e.id, e.name, e.kind, e.data, e.model_vost, e.model_inv, e.modified, f.path "
    "FROM elements e JOIN folders f ON f.id = e.folder";
enum ElementColumn { kId, kName, kKind, kData, kVost, kInv, kModified, kPath };

constexpr const char* kInsertElement =
    "INSERT INTO elements(id, folder, name, kind, data, model_vost, model_inv, modified) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";

// The element rows the query's tail selects. A file keeps the type of each value it was given, so its
// data and model columns may hold text and its names bytes; they are read as the schema means them
// (bytes, text), which a server's typed columns take.
bool SelectElements(IConnection& db, const std::string& tail, const Row& values, Rows* rows) {
  if (!db.Run(std::string(kElementColumns) + tail, values, rows)) return false;
  for (Row& e : *rows) {
    for (int c : {kData, kVost, kInv})
      if (e[c].type == Value::Type::Text) e[c].type = Value::Type::Blob;
    for (int c : {kName, kKind})
      if (e[c].type == Value::Type::Blob) e[c].type = Value::Type::Text;
  }
  return true;
}

// The folders of the subtree rooted at path (the folder itself first), ordered by path.
bool SubtreeFolders(IConnection& db, const std::string& path, Rows* rows) {
  if (path == "\\") return db.Run("SELECT id, path FROM folders ORDER BY path", {}, rows);
  return db.Run(
      "SELECT id, path FROM folders WHERE path = ?1 OR substr(path, 1, length(?2)) = ?2 ORDER BY path",
      {Value::Txt(path), Value::Txt(path + "\\")}, rows);
}

bool InsertElement(IConnection& db, const Row& e, std::int64_t folder, Value vost, Value inv) {
  return db.Run(kInsertElement, {e[kId], Value::Int(folder), e[kName], e[kKind], e[kData], std::move(vost),
                                 std::move(inv), e[kModified]});
}

// Which 3D models a synchronisation copies, and which it copies even into an unchanged element.
struct ModelRules {
  bool vost, inv, forceVost, forceInv;
  explicit ModelRules(DWORD flags)
      : vost(!(flags & (KVB_SYNC_NO_3D | KVB_SYNC_NO_VOST_3D))),
        inv(!(flags & (KVB_SYNC_NO_3D | KVB_SYNC_NO_INV_3D))),
        forceVost(vost && (flags & KVB_SYNC_FORCE_VOST_3D)),
        forceInv(inv && (flags & KVB_SYNC_FORCE_INV_3D)) {}
};

// Every folder of source made in target by its path. A failed read of the source keeps its own reason
// here and in the steps below: what the destination says after its rollback is no cause.
bool CopyFolders(IConnection& target, Database& source) {
  Rows folders;
  if (!source.Connection().Run("SELECT id, path FROM folders ORDER BY path", {}, &folders))
    return source.SourceFailed();
  for (const Row& f : folders)
    if (!EnsureFolder(target, f[1].bytes)) return false;
  return true;
}

// A source element the target lacks, in its folder (made when missing), with the models the rules copy.
bool AddElement(IConnection& target, const Row& e, const ModelRules& rules) {
  std::int64_t folder = EnsureFolder(target, e[kPath].bytes);
  return folder &&
         InsertElement(target, e, folder, rules.vost ? e[kVost] : Value(), rules.inv ? e[kInv] : Value());
}

bool CloneContent(IConnection& target, Database& source, const ModelRules& rules) {
  Rows elements;
  if (!target.Run("DELETE FROM elements") ||
      !target.Run("DELETE FROM folders WHERE id <> ?1", {Value::Int(kRootFolderId)}))
    return false;
  if (!CopyFolders(target, source)) return false;
  if (!SelectElements(source.Connection(), " ORDER BY e.id", {}, &elements)) return source.SourceFailed();
  for (const Row& e : elements)
    if (!AddElement(target, e, rules)) return false;
  return true;
}

// Writes the element's 3D models that are chosen.
bool WriteModels(IConnection& target, const Row& e, bool vost, bool inv) {
  return (!vost || target.Run("UPDATE elements SET model_vost = ?2 WHERE id = ?1", {e[kId], e[kVost]})) &&
         (!inv || target.Run("UPDATE elements SET model_inv = ?2 WHERE id = ?1", {e[kId], e[kInv]}));
}

bool UpdateElement(IConnection& target, const Row& e, std::int64_t folder, const ModelRules& rules) {
  return target.Run(
             "UPDATE elements SET folder = ?2, name = ?3, kind = ?4, data = ?5, modified = ?6 WHERE id = ?1",
             {e[kId], Value::Int(folder), e[kName], e[kKind], e[kData], e[kModified]}) &&
         WriteModels(target, e, rules.vost, rules.inv);
}

// SyncEx (update the elements both hold) or SyncAll (also add what the target lacks).
bool MergeContent(IConnection& target, Database& source, DWORD flags) {
  const bool addMissing = flags & KVB_SYNC_ALL;
  const bool rewrite = flags & KVB_SYNC_REWRITE;
  const ModelRules rules(flags);
  Rows elements;
  if (addMissing && !CopyFolders(target, source)) return false;
  if (!SelectElements(source.Connection(), " ORDER BY e.id", {}, &elements)) return source.SourceFailed();
  for (const Row& e : elements) {
    Rows existing;
    if (!target.Run("SELECT modified, folder FROM elements WHERE id = ?1", {e[kId]}, &existing)) return false;
    if (existing.empty()) {
      if (addMissing && !AddElement(target, e, rules)) return false;
      continue;
    }
    const bool newer = rewrite || e[kModified].integer > existing[0][0].integer;
    if (!newer) {
      if (!WriteModels(target, e, rules.forceVost, rules.forceInv)) return false;
      continue;
    }
    std::int64_t folder = addMissing ? EnsureFolder(target, e[kPath].bytes) : existing[0][1].integer;
    if (!folder || !UpdateElement(target, e, folder, rules)) return false;
  }
  return true;
}

bool CopyRates(IConnection& target, Database& source, DWORD flags) {
  Rows rates;
  if (!source.Connection().Run("SELECT code, value, modified FROM rates ORDER BY code", {}, &rates))
    return source.SourceFailed();
  if ((flags & KVB_SYNC_CLONE) && !target.Run("DELETE FROM rates")) return false;
  // Without rewrite only a newer rate replaces the target's.
  std::string upsert =
      "INSERT INTO rates(code, value, modified) VALUES (?1, ?2, ?3) ON CONFLICT(code) DO UPDATE "
      "SET value = excluded.value, modified = excluded.modified";
  if (!(flags & KVB_SYNC_REWRITE)) upsert += " WHERE excluded.modified > rates.modified";
  for (const Row& r : rates)
    if (!target.Run(upsert, r)) return false;
  return true;
}

}  // namespace

std::int32_t Database::ExportFolder(const Folder& folder, const std::filesystem::path& file) {
  Rows folders;
  if (IsSource(file)) return E_INVALIDARG;
  if (!SubtreeFolders(*m_db, folder.path, &folders)) return Fail(E_FAIL, m_db->LastError());
  // The folder keeps its own name under the file's root; the root's content stays at the root.
  std::string base = folder.path == "\\" ? "\\" : "\\" + folder.path.substr(folder.path.rfind('\\') + 1);
  return WriteNewDatabaseFile(file, true, [&](IConnection& out) {
    if (!CreateSchema(out, KVB_CURRENT_VERSION) || !MarkExportFile(out)) return false;
    return InTransaction(out, [&] {
      for (const Row& f : folders) {
        std::string rest = f[1].bytes.substr(folder.path == "\\" ? 0 : folder.path.size());
        std::string mapped = folder.path == "\\" ? rest : (rest.empty() ? base : base + rest);
        std::int64_t id = EnsureFolder(out, mapped);
        Rows elements;
        if (!id) return false;
        // The source's own reason, before the file's "cannot write".
        if (!SelectElements(*m_db, " WHERE e.folder = ?1 ORDER BY e.id", {f[0]}, &elements))
          return Fail(m_db->LastError());
        for (const Row& e : elements)
          if (!InsertElement(out, e, id, e[kVost], e[kInv])) return false;
      }
      return true;
    });
  });
}

std::int32_t Database::ExportElement(std::int64_t id, const std::filesystem::path& file) {
  Rows elements;
  if (IsSource(file)) return E_INVALIDARG;
  if (!SelectElements(*m_db, " WHERE e.id = ?1", {Value::Int(id)}, &elements))
    return Fail(E_FAIL, m_db->LastError());
  if (elements.empty()) return Fail(E_FAIL, "no such element");
  return WriteNewDatabaseFile(file, true, [&](IConnection& out) {
    const Row& e = elements[0];
    return CreateSchema(out, KVB_CURRENT_VERSION) && MarkExportFile(out) &&
           InsertElement(out, e, kRootFolderId, e[kVost], e[kInv]);
  });
}

bool Database::ImportInto(const Folder& folder, const std::filesystem::path& file) {
  if (IsSource(file)) return false;
  if (IsReadOnly()) return Fail("the database cannot be written");
  std::unique_ptr<IConnection> source = OpenFileDatabase(file.string(), OpenMode::ReadOnly);
  if (!source) return FailWithFile("the file to import", file);
  if (const int version = ReadVersion(*source); version != KVB_CURRENT_VERSION) {
    Fail(version == 0 ? NoVersionReason(*source) : kNotStandards);
    return FailWithFile("the file to import", file);
  }
  Rows folders, elements;
  if (!source->Run("SELECT id, path FROM folders ORDER BY path", {}, &folders) ||
      !SelectElements(*source, " ORDER BY e.id", {}, &elements)) {
    Fail(source->LastError());
    return FailWithFile("the file to import", file);
  }
  const bool done = InTransaction(*m_db, [&] {
    std::map<std::string, std::int64_t> mapped;
    for (const Row& f : folders) {
      const std::string& path = f[1].bytes;
      std::int64_t id =
          path == "\\" ? folder.id : EnsureFolder(*m_db, folder.path == "\\" ? path : folder.path + path);
      if (!id) return false;
      mapped[path] = id;
    }
    // An element the database holds already is replaced only by a newer one.
    const std::string upsert =
        std::string(kInsertElement) +
        " ON CONFLICT(id) DO UPDATE SET folder = excluded.folder, name = excluded.name, "
        "kind = excluded.kind, data = excluded.data, model_vost = excluded.model_vost, "
        "model_inv = excluded.model_inv, modified = excluded.modified "
        "WHERE excluded.modified > elements.modified";
    for (const Row& e : elements) {
      const std::int64_t into = mapped[e[kPath].bytes];
      if (!m_db->Run(upsert, {e[kId], Value::Int(into), e[kName], e[kKind], e[kData], e[kVost], e[kInv],
                              e[kModified]}))
        return false;
    }
    return true;
  });
  return done || Fail(m_db->LastError());
}

bool Database::Synchronize(Database& source, DWORD flags) {
  const DWORD content = flags & (KVB_SYNC_EXISTING | KVB_SYNC_ALL | KVB_SYNC_CLONE);
  const bool rates = flags & KVB_SYNC_RATES;
  if (!content && !rates) return Fail("nothing to synchronise");
  const std::string identity = m_db->Identity();
  if (&source == this || (!identity.empty() && identity == source.m_db->Identity()))
    return Fail(kSameAsSource);
  if (IsReadOnly()) return Fail("the database cannot be written");
  if (Version() < KVB_CURRENT_VERSION || source.Version() < KVB_CURRENT_VERSION)
    return Fail("the database is older than version 3");
  const bool done = InTransaction(*m_db, [&] {
    if (flags & KVB_SYNC_CLONE) {
      if (!CloneContent(*m_db, source, ModelRules(flags))) return false;
    } else if (content && !MergeContent(*m_db, source, flags)) {
      return false;
    }
    return !rates || CopyRates(*m_db, source, flags);
  });
  return done || Fail(m_db->LastError());
}

}  // namespace kvs::standin::kvsbrowser
