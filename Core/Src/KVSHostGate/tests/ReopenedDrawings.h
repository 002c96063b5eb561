// Drawings saved and read back into new databases during a test; each is forgotten by the id links and
// the documents manager and deleted when the test ends.
#pragma once

#include "Documents/CKvDocumentManager.h"
#include "Managers/IdLinkMap.h"

#include <Host/AcDb.h>
#include <Windows/Testing/Testing.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kvs::testing::gate {

class ReopenedDrawings {
 public:
  ReopenedDrawings() = default;
  ReopenedDrawings(const ReopenedDrawings&) = delete;
  ReopenedDrawings& operator=(const ReopenedDrawings&) = delete;
  ~ReopenedDrawings() { DeleteAll(); }

  // The drawing saved under name in the test's scratch folder and read into a new database, kept until
  // DeleteAll.
  AcDbDatabase* SaveAndReopen(AcDbDatabase* drawing, const char* name) {
    const std::u16string path = (kvs::testing::scratch() / name).u16string();
    EXPECT_EQ(drawing->saveAs(path.c_str()), Acad::eOk);
    auto* reopened = new AcDbDatabase(false, true);
    m_databases.push_back(reopened);
    EXPECT_EQ(reopened->readDwgFile(path.c_str()), Acad::eOk);
    return reopened;
  }

  // Deletes every reopened database; before that, before (when given) runs for each and the id links
  // and the documents manager forget it.
  void DeleteAll(const std::function<void(AcDbDatabase*)>& before = {}) {
    for (AcDbDatabase* database : m_databases) {
      if (before) before(database);
      gIdsManager.PurgeDatabase(database);
      gKvDocManager.DropDocument(database);
      delete database;
    }
    m_databases.clear();
  }

  // The object of the same handle in database.
  static AcDbObjectId Same(AcDbDatabase* database, const AcDbObjectId& id) {
    AcDbObjectId found;
    database->getAcDbObjectId(found, false, id.handle());
    return found;
  }

 private:
  std::vector<AcDbDatabase*> m_databases;
};

}  // namespace kvs::testing::gate
