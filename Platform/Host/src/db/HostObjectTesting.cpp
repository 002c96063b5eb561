// Test control of host objects: id names, open faults, document write locks and poisoned ids.
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/StubTesting.h>

#include "container/RecordCodec.h"
#include "db/ObjectAccess.h"
#include "docs/DocumentList.h"
#include "module/HostReset.h"

#include <Host/AcDbProxy.h>
#include <Host/AcEd.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

namespace kvs::testing::host {

std::string idName(const AcDbObjectId& id) { return kvs::standin::host::ObjectAccess::Name(id); }

void failOpen(const AcDbObjectId& id, Acad::ErrorStatus status) {
  kvs::testing::faults().failAlways("host.open", status, idName(id));
}

void failClose(const AcDbObjectId& id, Acad::ErrorStatus status) {
  kvs::testing::faults().failAlways("host.close", status, idName(id));
}

void poison(const AcDbObjectId& id) {
  kvs::standin::host::EnsureReset();
  kvs::standin::host::PoisonStub(reinterpret_cast<AcDbStub*>(id.asOldId()));
}

void clearPoison() { kvs::standin::host::ClearPoisonedStubs(); }

void setDocumentWriteLocks(AcApDocument* document, int count) {
  kvs::standin::host::EnsureReset();
  auto& documents = kvs::standin::host::DocumentList::Instance();
  if (!documents.IsOpen(document)) kvs::testing::misuse("setDocumentWriteLocks of a document that is not open");
  kvs::standin::host::DocumentList::SetTestWriteLocks(*document, count);
}

AcDbObject* makeProxy(bool entity, std::u16string className) {
  AcDbObject* proxy = entity ? static_cast<AcDbObject*>(new AcDbProxyEntity) : new AcDbProxyObject;
  if (proxy)
    dynamic_cast<AcDbKeptRecord*>(proxy)->kvsKeep(std::move(className), entity ? u"AcDbEntity" : u"AcDbObject", {});
  return proxy;
}

AcDbObject* makeProxyWithRecord(std::u16string className, AcDbMemoryDwgFiler& record, const AcDbDatabase* database) {
  auto* proxy = new AcDbProxyObject;
  if (!proxy) return nullptr;
  std::vector<unsigned char> bytes;
  kvs::standin::host::RecordCodec::Encode(record, database, bytes);
  proxy->kvsKeep(std::move(className), u"AcDbObject", std::move(bytes));
  return proxy;
}

}  // namespace kvs::testing::host

void acedUpdateDisplay() { kvs::testing::record("host.gfx", "updateDisplay", ""); }
