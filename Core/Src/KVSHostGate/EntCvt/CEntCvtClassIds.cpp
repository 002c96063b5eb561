// The platform class ids of host objects (a fixed table, and ids made for the classes it lacks), and
// the small entity tests the native gate asks: user entity, joint placement.
#include "EntCvt/CEntCvt.h"

#include "EntCvt/EntCvtStyleNames.h"
#include "KVSHostGate/ClassChain.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <KvTyp/KvTyp.h>
#include <KvsIds.h>

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbSymbolTables.h>
#include <Windows/Com.h>
#include <Windows/Strings.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr GUID Id(DWORD a, WORD b, WORD c, BYTE d0, BYTE d1, BYTE d2, BYTE d3, BYTE d4, BYTE d5, BYTE d6,
                  BYTE d7) {
  return GUID{a, b, c, {d0, d1, d2, d3, d4, d5, d6, d7}};
}
// The platform's own ids share their last eight bytes: {xxxxxxxx-yyyy-AAAA-AAAA-050B00000000}.
constexpr GUID PlatformId(DWORD a, WORD b) { return Id(a, b, 0xAAAA, 0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0); }

struct FixedRow {
  const char16_t* name;
  GUID id;
};

// The host classes the platform knows by name; a pseudo-primitive answers its host class's id.
const FixedRow kFixedRows[] = {
    {u"AcDbBlockReference", IID_IKvBlockRef},
    {u"AcDbRasterImage", PlatformId(0x00000025, 0x0001)},
    {u"AcDbLine", IID_IKvLine},
    {u"kvsPseudoLine", IID_IKvLine},
    {u"AcDbArc", IID_IKvArc},
    {u"kvsPseudoArc", IID_IKvArc},
    {u"AcDbCircle", IID_IKvCircle},
    {u"kvsPseudoCircle", IID_IKvCircle},
    {u"AcDbPolyline", IID_IKvPolyline},
    {u"kvsPseudoPolyline", IID_IKvPolyline},
    {u"AcDbPoint", IID_IKvPoint},
    {u"AcDbText", IID_IKvText},
    {u"AcDbMText", CLSID_KvsMText},
    {u"KvDbMarker", CLSID_KvsMText},
    {u"AcDbEllipse", IID_IKvEllipticArc},
    {u"kvsPseudoEllipse", IID_IKvEllipticArc},
    {u"AcDbSpline", IID_IKvSpline},
    {u"kvsPseudoSpline", IID_IKvSpline},
    {u"AcDbHatch", IID_IKvHatch},
    {u"kvsPseudoHatch", IID_IKvHatch},
    {u"AcDb3dPolyline", CLSID_KvsPolyline3d},
    {u"AcDb2dPolyline", CLSID_KvsPolyline2d},
    {u"AcDbMline", Id(0xF095511F, 0xFB76, 0x4DEC, 0xA5, 0xE6, 0x37, 0x95, 0x71, 0x24, 0xC5, 0x5A)},
    {u"AcDbAttribute", Id(0xF0E8B9E9, 0xD660, 0x4F0B, 0xBD, 0x1D, 0x90, 0xC0, 0xBA, 0x15, 0x1D, 0x54)},
    {u"AcDbViewport", Id(0xB787E54C, 0x6CB5, 0x47B5, 0x9C, 0xDD, 0x0F, 0x47, 0x68, 0x9D, 0x9A, 0xE3)},
    {u"AcDbXline", IID_IKvXLine},
    {u"AcDbRay", IID_IKvRay},
    {u"AcDbRegion", Id(0x367557C8, 0xA9E5, 0x4255, 0xB7, 0x1C, 0x57, 0xCD, 0x69, 0x88, 0x34, 0x7A)},
    {u"AcDbPolyFaceMesh", Id(0x08EB225B, 0xFA46, 0x4FED, 0x8F, 0x7D, 0x42, 0x9B, 0x72, 0x82, 0xA4, 0xAC)},
    {u"AcDbPolygonMesh", Id(0x8248DF60, 0xB56D, 0x4C29, 0x8C, 0x36, 0x45, 0x3F, 0x68, 0xC2, 0xC1, 0x77)},
    {u"AcDbShape", Id(0x9C927E8F, 0x5AC2, 0x478D, 0xB3, 0x99, 0xFF, 0x27, 0x4F, 0xE0, 0x1D, 0xE2)},
    {u"AcDbSolid", Id(0xE02CECA0, 0x2E91, 0x4B7D, 0x9A, 0x69, 0xE3, 0xE9, 0xEB, 0xD0, 0x27, 0xC6)},
    {u"AcDbWipeout", CLSID_KvsWipeout},
    {u"AcDbSubDMesh", Id(0xDE31BBD8, 0xAE6D, 0x4AAD, 0x91, 0x92, 0x5D, 0x27, 0xD0, 0xDA, 0x4B, 0x1C)},
    {u"AcDbRotatedDimension", PlatformId(0x00000001, 0x0006)},
    {u"AcDbAlignedDimension", PlatformId(0x00000009, 0x0006)},
    {u"AcDbRadialDimension", PlatformId(0x00000002, 0x0006)},
    {u"AcDbDiametricDimension", PlatformId(0x00000004, 0x0006)},
    {u"AcDb3PointAngularDimension", PlatformId(0x00000005, 0x0006)},
    {u"AcDbArcDimension", PlatformId(0x00000006, 0x0006)},
    {u"KvHugeRadius", PlatformId(0x00000003, 0x0006)},
    {u"KvOffsetDimension", PlatformId(0x0000000A, 0x0006)},
    {u"AcDbOrdinateDimension", PlatformId(0x00000007, 0x0006)},
    {u"AcDbLeader", Id(0xECD5AAFA, 0xE94F, 0x4B1C, 0x8D, 0x8F, 0xAF, 0x70, 0xE2, 0x58, 0x29, 0x63)},
    {u"AcDbMLeader", Id(0x0FA40B4D, 0x18ED, 0x4616, 0x80, 0x42, 0x3F, 0xA0, 0x23, 0x59, 0x74, 0xF9)},
    {u"AcDbTable", Id(0x7E42E1F2, 0x9D0B, 0x4EA9, 0xBE, 0x1C, 0x51, 0xE5, 0xFB, 0xC0, 0x52, 0x70)},
};

// The interface a platform object answers when joint placement must not use it.
constexpr GUID kNoJointPlacement = Id(0xC628FA55, 0x4679, 0x4E5D, 0xA6, 0xC5, 0xDE, 0xEF, 0xD6, 0x6D, 0x40, 0x0F);

struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

// Name to id, and the ids handed out (to find collisions).
struct ClassIdTable {
  std::map<std::u16string, GUID> byName;
  std::map<GUID, std::u16string, GuidLess> byId;

  void add(const std::u16string& name, const GUID& id) {
    byName.emplace(name, id);
    byId.emplace(id, name);
  }
};

std::unique_ptr<ClassIdTable>& TableSlot() {
  static std::unique_ptr<ClassIdTable> slot;
  return slot;
}

ClassIdTable& Table() {
  std::unique_ptr<ClassIdTable>& slot = TableSlot();
  if (!slot) {
    slot = std::make_unique<ClassIdTable>();
    for (const FixedRow& row : kFixedRows) slot->add(row.name, row.id);
  }
  return *slot;
}

// Objects of a class made up for a foreign host class cannot be made by the platform.
HRESULT MakeNothing(IKvObject** object) {
  if (object) *object = nullptr;
  return E_FAIL;
}

// The id a class name stands for: its bytes in the ANSI code page in a zeroed id, the last 16 of a
// longer name.
GUID IdFromName(const std::u16string& name) {
  GUID id{};
  if (name.empty()) return id;
  const int size = WideCharToMultiByte(CP_ACP, 0, name.c_str(), static_cast<int>(name.size()), nullptr, 0, nullptr,
                                       nullptr);
  if (size <= 0) return id;
  std::vector<char> bytes(static_cast<std::size_t>(size));
  WideCharToMultiByte(CP_ACP, 0, name.c_str(), static_cast<int>(name.size()), bytes.data(), size, nullptr, nullptr);
  const std::size_t count = std::min<std::size_t>(bytes.size(), sizeof(GUID));
  std::memcpy(&id, bytes.data() + (bytes.size() - count), count);
  return id;
}

// A new id for a class the table lacks, registered with the object manager.
GUID AddForeignClass(ClassIdTable& table, const std::u16string& name) {
  GUID id = IdFromName(name);
  if (table.byId.count(id)) CoCreateGuid(&id);
  table.add(name, id);
  if (gpKvObjManager) {
    gpKvObjManager->RegisterFactory(id, &MakeNothing, name.c_str(), -1, 0, 0);
    gpKvObjManager->OnNewClassId(id);
  }
  return id;
}

// The class id the carried platform object answers: its entity part's when it has one.
GUID CarriedObjectClassId(IKvDbObject* object) {
  IKvObject* identity = object->m_pSink ? object->m_pSink.p : static_cast<IKvObject*>(object);
  const IID* type = identity->getTypeID();
  return type ? *type : GUID{};
}

bool IsKindOfNamed(const AcRxObject* object, const char16_t* className) {
  const AcRxClass* cls = acrxFindAcRxClass(className);
  return cls && object->isKindOf(cls);
}

}  // namespace

GUID CEntCvt::QueryObjectClassID(const AcDbObject* pObj) {
  if (!pObj) return GUID{};
  ClassIdTable& table = Table();
  if (const kvsDbObject* pCustom = kvsDbObject::cast(pObj)) {
    if (IKvDbObject* object = pCustom->dbObject()) return CarriedObjectClassId(object);
  }
  const AcRxClass* cls = pObj->isA();
  const std::u16string name = cls && cls->name() ? cls->name() : u"";
  const auto found = table.byName.find(name);
  if (found != table.byName.end()) return found->second;
  return AddForeignClass(table, name);
}

void kvs::gate::ResetClassIds() { TableSlot().reset(); }

bool IsUserEntity(const AcDbObject* pObj) {
  // Asked of every object the host appends or changes: one walk of its classes serves every test, and the
  // markers are the host's own classes, not looked up by name.
  const ClassChain classes(pObj);
  const AcDbEntity* pEnt = classes.Cast<AcDbEntity>();
  if (!pEnt) return false;
  if (classes.IsKindOf(AcDbSequenceEnd::desc()) || classes.IsKindOf(AcDbBlockBegin::desc()) ||
      classes.IsKindOf(AcDbBlockEnd::desc()))
    return false;
  // Every entity that is not a block reference is a user entity, a table among them: the table class is
  // looked up (by name) only for block references.
  const AcDbBlockReference* pRef = classes.Cast<AcDbBlockReference>();
  if (!pRef) return true;
  if (classes.IsKindOf(TableClass())) return true;
  const bool dynamic = pRef->objectId().isNull() ? pRef->kvsIsDynamic()
                                                 : AcDbDynBlockReference::isDynamicBlock(pRef->objectId());
  if (dynamic) return true;
  AcDbObject* pBlock = nullptr;
  if (acdbOpenObject(pBlock, pRef->blockTableRecord(), AcDb::kForRead) != Acad::eOk) return false;
  const AcDbBlockTableRecord* pRecord = AcDbBlockTableRecord::cast(pBlock);
  const ACHAR* name = nullptr;
  const bool named = pRecord && pRecord->getName(name) == Acad::eOk && name;
  const bool user = named && name[0] != u'_' && name[0] != u'*';
  pBlock->close();
  return user;
}

bool AcceptsJointPlacement(const AcDbEntity* pEnt) {
  if (!pEnt) return false;
  if (IsKindOfNamed(pEnt, u"AcDbDimension") || pEnt->isKindOf(AcDbHatch::desc())) return false;
  if (const kvsDbObject* pCustom = kvsDbObject::cast(pEnt)) {
    IKvDbObject* object = pCustom->dbObject();
    if (object && object->isKindOf(kNoJointPlacement)) return false;
  }
  return true;
}
