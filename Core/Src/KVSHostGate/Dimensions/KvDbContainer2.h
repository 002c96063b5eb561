// The dimension associativity container: a host object in a host dimension's extension dictionary that
// keeps the platform object giving the dimension its associativity (the association object), files it
// as platform stream bytes plus the host ids the stream names, and tells the platform when the
// dimension or the referenced objects are erased or modified. Two module-wide maps link containers and
// dimensions (Dimensions/DimAssocIdMaps.h); a container is in the registry of Dimensions/
// DimAssocContainers.h exactly while its links are recorded.
#pragma once

#include <IKvObjects.h>
#include <KvsArray.h>
#include <KvsPtr.h>
#include <Windows/Types.h>

#include <Host/AcDb.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbSubent.h>

class AcDbDimension;
class KvDbContainer2;

// The entry under which a dimension's extension dictionary holds its container.
inline constexpr const ACHAR* KVS_DIM_ASSOC_ENTRY = u"KV_XOBJECT1";
// The format marker the container writes; a marker whose floor is above 0 is a newer format.
inline constexpr double KVS_DIM_ASSOC_MARKER = -1.1;

class KvDbContainer2 : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(KvDbContainer2)
  // oldFormat: the object is made to read a record of the legacy container class.
  explicit KvDbContainer2(bool oldFormat = false) : m_oldFormat(oldFormat) {}
  ~KvDbContainer2() override;

  // Registers the class through the module's routine (once); deletes it again.
  static void rxInit();
  static void rxUninit();
  // An empty container with the old-format flag clear.
  static AcRxObject* pseudoConstructor();
  // The legacy class's: an empty container with the old-format flag set, so that it reads the legacy
  // record.
  static AcRxObject* oldFormatPseudoConstructor();

  Acad::ErrorStatus subErase(bool erasing) override;
  // 301 for a newer format, a record that claims more than the filer holds or a stream that cannot be
  // read; 53 when no platform stream can be made; otherwise the filer's status.
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  // Always 301: a container read from DXF is kept as a proxy.
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  void erased(const AcDbObject* object, Adesk::Boolean erasing = true) override;
  void modified(const AcDbObject* object) override;

  // The dimension: the stored id, else the map's, else the owner of the container's owner; null when
  // nothing is found.
  virtual Acad::ErrorStatus dimensionId(AcDbObjectId& id) const;
  // The owner of the stored dimension; null when it cannot be opened.
  virtual Acad::ErrorStatus dimensionOwnerId(AcDbObjectId& id) const;

  // Sets both maps and registers the container (not while its drawing is being destroyed, and only
  // with both ids set); forgets both entries and unregisters it.
  void recordLinks();
  void forgetLinks();

  // The association object and the dimension, as attach gives them; the links are not touched.
  void setAssociation(IKvDbObject* object, const AcDbObjectId& dimensionId);

  // The legacy record (a real 0, the base fields, class id, byte count, bytes, id count and ids): its
  // data go into the dimension's platform object, which becomes the association object, and the
  // container is queued for the conversion after the drawing is opened (gDimAssocContainerIds). 301
  // (queued) for a first real other than 0 or a count that cannot be right, the base fields' error
  // (queued), 53 when no stream or platform object can be made; otherwise the filer's status.
  Acad::ErrorStatus readOldFormat(AcDbDwgFiler* filer);

  // The fields, in filing order of meaning.
  MComQIPtr<IKvDbObject, &IID_IKvDbObject> m_pAssocObject;  // null while only the bytes exist
  KvsArray<BYTE> m_bytes;                                    // the serialized association object
  GUID m_classId = GUID_NULL;                                // the association object's class
  AcDbObjectIdArray m_ids;                                   // host ids the bytes refer to
  AcDbObjectId m_dimensionId;
  mutable bool m_oldFormat = false;  // cleared by every write

 private:
  // The record after the marker, read into the fields (steps after the base fields).
  Acad::ErrorStatus readRecord(AcDbDwgFiler* filer, double marker);
};

// Attaches an association object to a host dimension (open for write by the caller) through the
// container under entry: S_FALSE for a null object, for no dictionary or no entry with create clear;
// E_INVALIDARG for an object that is no platform dimension; 0 (S_OK) for an attached container, also
// when the dimension is not open for write and has no dictionary yet; E_ACCESSDENIED when the
// dictionary cannot be made; E_FAIL when the entry cannot be stored, opened or is no container.
HRESULT KvAttachDimAssocContainer(AcDbDimension* pDim, IKvObject* association, const ACHAR* entry, bool create);

// The reader of a legacy container record, called in place of the container's own read while its
// old-format flag is set: readOldFormat unless a test installs another (null: back to it).
using DimAssocOldFormatReader = Acad::ErrorStatus (*)(KvDbContainer2* container, AcDbDwgFiler* filer);
DimAssocOldFormatReader SetDimAssocOldFormatReader(DimAssocOldFormatReader reader);

// The eleven platform dimension class ids {0000000N-0006-AAAA-AAAA-050B00000000}, N from 0 to 10.
bool IsDimensionClassId(const GUID& classId);
