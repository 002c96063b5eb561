// Registered application names: the database's registered-application table, and names registered
// through the stand-in shortcut.
#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>

#include <map>
#include <set>
#include <string>

#include "db/ObjectAccess.h"

namespace {

std::u16string Folded(const ACHAR* name) {
  std::u16string folded;
  for (const ACHAR* p = name; p && *p; ++p)
    folded += (*p >= u'a' && *p <= u'z') ? ACHAR(*p - u'a' + u'A') : *p;
  return folded;
}

// Whether the database's table holds the name. The table is read without an open, so a caller that
// holds it open (even for write) still gets an answer.
bool InTable(const AcDbDatabase* db, const ACHAR* name) {
  const AcDbObjectId tableId = const_cast<AcDbDatabase*>(db)->regAppTableId();
  AcDbStub* stub = kvs::standin::host::ObjectAccess::Stub(tableId);
  const AcDbRegAppTable* table = stub ? AcDbRegAppTable::cast(stub->object) : nullptr;
  return table && table->has(name);
}

// The shortcut's names by database; a database's entry goes when it says goodbye, so a later database at the
// same address starts with none.
class RegAppSets : public AcDbDatabaseReactor {
 public:
  static RegAppSets& Instance() {
    static auto* sets = ::new RegAppSets;  // never destroyed: databases may go at process exit
    return *sets;
  }
  bool Has(const AcDbDatabase* db, const std::u16string& name) const {
    auto it = m_names.find(db);
    return it != m_names.end() && it->second.count(name) > 0;
  }
  void Add(AcDbDatabase* db, const std::u16string& name) {
    auto [it, added] = m_names.try_emplace(db);
    if (added) db->addReactor(this);
    it->second.insert(name);
  }
  void goodbye(const AcDbDatabase* db) override { m_names.erase(db); }

 private:
  std::map<const AcDbDatabase*, std::set<std::u16string>> m_names;
};

}  // namespace

bool kvsIsRegApp(const AcDbDatabase* db, const ACHAR* name) {
  if (!db || !name || !*name) return false;
  const std::u16string folded = Folded(name);
  // "ACAD" belongs to every drawing.
  return folded == u"ACAD" || RegAppSets::Instance().Has(db, folded) || InTable(db, name);
}

bool kvsAddRegApp(AcDbDatabase* db, const ACHAR* name) {
  if (!db || !name || !*name) return false;
  RegAppSets::Instance().Add(db, Folded(name));
  return true;
}
