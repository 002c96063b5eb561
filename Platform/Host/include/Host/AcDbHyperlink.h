// The host's hyperlinks: one hyperlink, an ordered collection of them, and the protocol extension
// through which an entity's hyperlinks are read and written.
//
// Implementation notes: the host attaches one AcDbEntityHyperlinkPE to "AcDbEntity" (found with
// entity->queryX(AcDbEntityHyperlinkPE::desc())); it is the host's own, kept by the test reset. Each
// entity keeps its own list (AcDbEntity::kvsHyperlinks): rolled back with the entity by a transaction
// abort, not filed. Every call journals to "host.hyperlinks".
#pragma once

#include <Host/AcDb.h>

#include <string>
#include <vector>

// One hyperlink: name (the address), description and sub-location.
class KVS_HOST_API AcDbHyperlink {
 public:
  const ACHAR* name() const { return m_name.c_str(); }
  void setName(const ACHAR* name) { m_name = name ? name : u""; }
  const ACHAR* description() const { return m_description.c_str(); }
  void setDescription(const ACHAR* description) { m_description = description ? description : u""; }
  const ACHAR* subLocation() const { return m_subLocation.c_str(); }
  void setSubLocation(const ACHAR* subLocation) { m_subLocation = subLocation ? subLocation : u""; }
  // The description, or the name when the description is empty.
  const ACHAR* getDisplayString() const { return m_description.empty() ? name() : description(); }
  // How deep in nested blocks the hyperlink was found: 0, as the stand-in finds only the entity's own.
  int getNestedLevel() const { return 0; }

 private:
  std::u16string m_name, m_description, m_subLocation;
};

// An ordered collection that owns copies of its hyperlinks. An index outside the items is misuse (null
// in programs); the caller deletes a collection the extension made.
class KVS_HOST_API AcDbHyperlinkCollection {
 public:
  AcDbHyperlinkCollection() = default;
  AcDbHyperlinkCollection(const AcDbHyperlinkCollection&) = delete;
  AcDbHyperlinkCollection& operator=(const AcDbHyperlinkCollection&) = delete;

  void addHead(const ACHAR* name, const ACHAR* description, const ACHAR* subLocation = nullptr);
  void addTail(const ACHAR* name, const ACHAR* description, const ACHAR* subLocation = nullptr);
  // Inserts before the index (count() appends); an index outside 0..count() is misuse.
  void addAt(int index, const ACHAR* name, const ACHAR* description, const ACHAR* subLocation = nullptr);
  void removeHead();
  void removeTail();
  void removeAt(int index);
  void removeAll() { m_items.clear(); }
  int count() const { return static_cast<int>(m_items.size()); }
  AcDbHyperlink* item(int index) const;

 private:
  bool Inside(int index, int size) const;
  std::vector<AcDbHyperlink> m_items;
};

// The hyperlink protocol extension of entities. Every operation answers eInvalidInput for an object
// that is not an entity; a resident entity must be open (reading it closed is misuse) and, for
// setHyperlinkCollection, open for write (eNotOpenForWrite otherwise); a null collection clears the list. bOneOnly gives at most the first hyperlink;
// the block definition flag is accepted and ignored (the stand-in keeps no hyperlinks in blocks).
class KVS_HOST_API AcDbEntityHyperlinkPE : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbEntityHyperlinkPE)

  // A new collection holding copies of the entity's hyperlinks (the caller deletes it).
  virtual Acad::ErrorStatus getHyperlinkCollection(AcDbObject* object, AcDbHyperlinkCollection*& collection,
                                                   bool bOneOnly = false, bool bIgnoreBlockDefinition = true);
  // Replaces the entity's hyperlinks with copies of the collection's.
  [[nodiscard]] virtual Acad::ErrorStatus setHyperlinkCollection(AcDbObject* object, AcDbHyperlinkCollection* collection);
  virtual Acad::ErrorStatus getHyperlinkCount(AcDbObject* object, unsigned int& count,
                                              bool bIgnoreBlockDefinition = true);
  virtual Acad::ErrorStatus hasHyperlink(AcDbObject* object, bool& hasHyperlink,
                                         bool bIgnoreBlockDefinition = true);
};
