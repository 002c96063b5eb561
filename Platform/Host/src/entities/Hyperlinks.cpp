// Hyperlinks, their collection and the entity hyperlink protocol extension the host attaches to
// "AcDbEntity".
#include <Host/AcDbHyperlink.h>

#include "db/ObjectAccess.h"
#include "rx/HostClass.h"

#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <string>

using kvs::standin::host::ObjectAccess;

namespace {

// Keeps an entity's hyperlinks reachable through a protocol extension, with a collection class
// that carries them in and out. The extension's methods cast the object to an entity and answer
// eInvalidInput for anything else. Reading copies the entity's links into a new collection, and
// writing replaces them all with the collection's items, so editing a collection changes nothing
// until it is set back. The first call of desc attaches the extension to the entity class.
const kvs::standin::host::HostClassRegistrar kRegistrar(
    kvs::standin::host::HostClassSpec{u"AcDbEntityHyperlinkPE", u"AcRxObject", nullptr, nullptr});

AcDbHyperlink Make(const ACHAR* name, const ACHAR* description, const ACHAR* subLocation) {
  AcDbHyperlink link;
  link.setName(name);
  link.setDescription(description);
  link.setSubLocation(subLocation);
  return link;
}

void Record(const char* kind, const AcDbObject& object, std::size_t count) {
  kvs::testing::record("host.hyperlinks", kind, ObjectAccess::Name(object) + " " + std::to_string(count));
}

// The entity behind the object, asserted readable (resident ones); null for another object.
AcDbEntity* Readable(AcDbObject* object) {
  AcDbEntity* entity = AcDbEntity::cast(object);
  if (entity && ObjectAccess::Stub(*entity)) entity->assertReadEnabled();
  return entity;
}

}  // namespace

// The size is a parameter because insertion allows one index more than access does. A bad index is
// refused either way, but reported as misuse only while testing is active.
bool AcDbHyperlinkCollection::Inside(int index, int size) const {
  if (index >= 0 && index < size) return true;
  if (kvs::testing::active())
    kvs::testing::misuse("AcDbHyperlinkCollection: index " + std::to_string(index) + " outside " +
                         std::to_string(size));
  return false;
}

void AcDbHyperlinkCollection::addHead(const ACHAR* name, const ACHAR* description, const ACHAR* subLocation) {
  addAt(0, name, description, subLocation);
}

void AcDbHyperlinkCollection::addTail(const ACHAR* name, const ACHAR* description, const ACHAR* subLocation) {
  addAt(count(), name, description, subLocation);
}

// An index equal to the count appends: with 3 items, 0 to 3 are accepted and 4 is refused.
void AcDbHyperlinkCollection::addAt(int index, const ACHAR* name, const ACHAR* description, const ACHAR* subLocation) {
  if (!Inside(index, count() + 1)) return;
  m_items.insert(m_items.begin() + index, Make(name, description, subLocation));
}

void AcDbHyperlinkCollection::removeHead() { removeAt(0); }

// On an empty collection the index is -1, which Inside refuses.
void AcDbHyperlinkCollection::removeTail() { removeAt(count() - 1); }

void AcDbHyperlinkCollection::removeAt(int index) {
  if (Inside(index, count())) m_items.erase(m_items.begin() + index);
}

// Points into the collection's own storage, so adding or removing items can invalidate it.
AcDbHyperlink* AcDbHyperlinkCollection::item(int index) const {
  if (!Inside(index, count())) return nullptr;
  return const_cast<AcDbHyperlink*>(&m_items[static_cast<std::size_t>(index)]);
}

AcRxClass* AcDbEntityHyperlinkPE::isA() const { return desc(); }

AcRxClass* AcDbEntityHyperlinkPE::desc() {
  // The static initializer runs once, so the extension is attached a single time however often
  // desc is called. The extension object is static too, because the class keeps being served by it
  // after this call.
  static AcRxClass* const cached = [] {
    AcRxClass* peClass = kvs::standin::host::HostClass(u"AcDbEntityHyperlinkPE");
    static AcDbEntityHyperlinkPE extension;
    kvs::standin::host::AddHostExtension(AcDbEntity::desc(), peClass, &extension);
    return peClass;
  }();
  return cached;
}

// The collection is created with new and not kept here, so it passes to the caller. An entity
// without links gives an empty collection and eOk, not null.
Acad::ErrorStatus AcDbEntityHyperlinkPE::getHyperlinkCollection(AcDbObject* object, AcDbHyperlinkCollection*& collection,
                                                                bool bOneOnly, bool) {
  collection = nullptr;
  const AcDbEntity* entity = Readable(object);
  if (!entity) return Acad::eInvalidInput;
  collection = new AcDbHyperlinkCollection;
  for (const AcDbEntity::KvsHyperlink& link : entity->kvsHyperlinks()) {
    collection->addTail(link.name.c_str(), link.description.c_str(), link.subLocation.c_str());
    if (bOneOnly) break;
  }
  Record("get", *entity, static_cast<std::size_t>(collection->count()));
  return Acad::eOk;
}

// A null collection clears the entity's links, since the loop then adds nothing.
Acad::ErrorStatus AcDbEntityHyperlinkPE::setHyperlinkCollection(AcDbObject* object, AcDbHyperlinkCollection* collection) {
  AcDbEntity* entity = AcDbEntity::cast(object);
  if (!entity) return Acad::eInvalidInput;
  // Only resident entities are checked, and they get an error status here before the assertion
  // below is reached.
  if (ObjectAccess::Stub(*entity) && !entity->isWriteEnabled()) return Acad::eNotOpenForWrite;
  std::vector<AcDbEntity::KvsHyperlink> links;
  for (int i = 0; collection && i < collection->count(); ++i) {
    const AcDbHyperlink* link = collection->item(i);
    links.push_back({link->name(), link->description(), link->subLocation()});
  }
  entity->assertWriteEnabled();
  // Recorded before the move, after which the size of links could no longer be relied on.
  Record("set", *entity, links.size());
  entity->kvsSetHyperlinks(std::move(links));
  return Acad::eOk;
}

// The count is zeroed first, so a caller that ignores the status still reads 0.
Acad::ErrorStatus AcDbEntityHyperlinkPE::getHyperlinkCount(AcDbObject* object, unsigned int& count, bool) {
  count = 0;
  const AcDbEntity* entity = Readable(object);
  if (!entity) return Acad::eInvalidInput;
  count = static_cast<unsigned int>(entity->kvsHyperlinks().size());
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEntityHyperlinkPE::hasHyperlink(AcDbObject* object, bool& hasHyperlink, bool) {
  hasHyperlink = false;
  const AcDbEntity* entity = Readable(object);
  if (!entity) return Acad::eInvalidInput;
  hasHyperlink = !entity->kvsHyperlinks().empty();
  return Acad::eOk;
}
