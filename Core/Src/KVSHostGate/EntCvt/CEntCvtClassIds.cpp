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

struct FixedRow {
  const char16_t* name;
  GUID id;
};

// The host classes the platform knows by name; a pseudo-primitive answers its host class's id.
const FixedRow kFixedRows[] = {
    {u"AcDbBlockReference", IID_IKvBlockRef},
    {u"AcDbRasterImage", CLSID_CKvImageRef},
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
    {u"AcDbMline", CLSID_KvsMline},
    {u"AcDbAttribute", CLSID_KvsAttribute},
    {u"AcDbViewport", CLSID_KvsViewport},
    {u"AcDbXline", IID_IKvXLine},
    {u"AcDbRay", IID_IKvRay},
    {u"AcDbRegion", CLSID_KvsRegion},
    {u"AcDbPolyFaceMesh", CLSID_KvsPolyFaceMesh},
    {u"AcDbPolygonMesh", CLSID_KvsPolygonMesh},
    {u"AcDbShape", CLSID_KvsShape},
    {u"AcDbSolid", CLSID_KvsSolid},
    {u"AcDbWipeout", CLSID_KvsWipeout},
    {u"AcDbSubDMesh", CLSID_KvsSubDMesh},
    {u"AcDbRotatedDimension", CLSID_KvsRotatedDimension},
    {u"AcDbAlignedDimension", CLSID_KvsAlignedDimension},
    {u"AcDbRadialDimension", CLSID_KvsRadialDimension},
    {u"AcDbDiametricDimension", CLSID_KvsDiametricDimension},
    {u"AcDb3PointAngularDimension", CLSID_KvsAngularDimension},
    {u"AcDbArcDimension", CLSID_KvsArcDimension},
    {u"KvHugeRadius", CLSID_KvsHugeRadiusDimension},
    {u"KvOffsetDimension", IID_IKvOffsetDimension},
    {u"AcDbOrdinateDimension", CLSID_KvsOrdinateDimension},
    {u"AcDbLeader", CLSID_KvsLeader},
    {u"AcDbMLeader", CLSID_KvsMLeader},
    {u"AcDbTable", CLSID_KvsTable},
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

bool IsUserEntity(const AcDbObject* pObj) { return IsUserEntity(pObj, ClassChain(pObj)); }

bool IsUserEntity(const AcDbObject* /*pObj*/, const ClassChain& classes) {
  // Asked of every object the host appends or changes: one walk of its classes serves every test, and the
  // markers are the host's own classes, not looked up by name.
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
