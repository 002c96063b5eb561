// The platform dimension double: the sink of a platform dimension (TestDimension), its data record
// (TestDimensionRecord) and, until the gate's adapter holds it, the database part that owns it
// (TestDimensionHolder). Tests configure each answer per case. Never included by the system's own code.
#pragma once

#include <KvDimensionData.h>
#include <KvxCtl/CDbEntityPrototype.h>
#include <KvxCtl/KvxCtl.h>
#include <IKvDocuments.h>
#include <IKvEntities.h>
#include <IKvObjects.h>
#include <KvTyp/KvTypDimension.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsIds.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kvs::testing {

// The dimension kind interfaces a platform dimension answers: {0000000N-0006-AAAA-AAAA-050B00000000}.
constexpr IID KvsDimensionKind(std::uint32_t number) { return KvsPlatformGuid(number, KVS_GUID_GROUP_0006); }

// The record a TestDimension owns. updateMeasurement takes measuredValue and the size's value from
// platformMeasurement; both operations are noted in calls ("updateMeasurement", "exchangeSides") and
// journaled to "kvxctl.samples" as "TestDimensionRecord.<operation>".
class KVS_KVXCTL_API TestDimensionRecord final : public KvDimensionData {
 public:
  double platformMeasurement = 0.0;
  std::vector<std::string> calls;

  void updateMeasurement() override;
  void exchangeSides() override;
};

// The offset dimension's data as the double keeps them: the setters store, the getters answer them.
struct TestOffsetDimensionData {
  DWORD flags = 0;
  KvOffsetDimensionGeometry geometry;
  double offsetDistance = 0.0;
  KvGeVector3d firstTangent, secondTangent;
  KvGePoint3d firstOrigin, secondOrigin;
  KvGeVector3d firstArrowDirection, textDirection, secondArrowDirection;
  KvGePoint3d firstEnd, textBase, secondEnd;
  double measuredLength = 0.0;
};

// The sink of a platform dimension. What it answers, each settable:
// - its kind through isKindOf and QueryInterface: kind, the rotated kind {00000001-0006-...} by
//   default; no other kind id answers. The linear, side and offset interfaces are kinds too
//   ({00000001-...}, {00000005-...}, {0000000A-...}): each answers only while kind is its id;
// - IKvDimensionData: &record (answersData false: no such interface);
// - IKvDimension slot 92: the marker texts in markerTexts; slot 105: arrows[index] for index 0 or 1
//   (S_OK), E_INVALIDARG for another index, arrowAnswer in place of S_OK when set (the arrow untouched
//   on a failure);
// - IKvDimensionSide slot 6: sidesExchanged; IKvLinearDimension slot 4: linearMode;
// - IKvDimensionScale slot 0: the factor noted in factors, answered with factorAnswer, while
//   answersScale is set; otherwise the query goes to the owner (KT's QueryOwner), so that a
//   measurement factor reaches the owner's entity-prototype part;
// - IKvEntity slot 15 (updateData) and slot 17 (setParameters): each call noted in entityCalls
//   ("updateData", "setParameters 0x2 OldScale=1.5": the flags, then each parameter as name=value
//   with a real, name=(x,y,z) with a point or a vector), answered with entityAnswer;
// - IKvOffsetDimension: the data in offsetData; each call noted in offsetCalls by its name and values
//   ("setFlags 0x14", "getMeasuredLength", ...), each answered with offsetAnswer;
// - its platform id (IKvObject slot 12): its owner's work id (the holder's m_ID).
// Every call of the dimension interfaces is journaled to "kvxctl.samples" as "TestDimension.<name>".
class KVS_KVXCTL_API TestDimension : public IKvEntity,
                                     public IKvDimension,
                                     public IKvDimensionData,
                                     public IKvDimensionSide,
                                     public IKvLinearDimension,
                                     public IKvDimensionScale,
                                     public IKvOffsetDimension {
 public:
  IID kind = KvsDimensionKind(1);
  IKvDbObject* m_owner = nullptr;
  std::vector<KvsStringW> markerTexts;
  TestDimensionRecord record;
  bool answersData = true;
  kvsArrow arrows[2];
  std::optional<HRESULT> arrowAnswer;
  bool sidesExchangedAnswer = false;
  std::int32_t linearModeAnswer = 0;
  bool answersScale = false;
  std::vector<double> factors;
  HRESULT factorAnswer = S_OK;
  TestOffsetDimensionData offsetData;
  std::vector<std::string> offsetCalls;
  HRESULT offsetAnswer = S_OK;
  std::vector<std::string> entityCalls;
  HRESULT entityAnswer = S_OK;

  // ---- IKvEntity ----
  HRESULT updateData() override;
  HRESULT setParameters(KvsParamList& params, DWORD flags) override;

  // ---- IKvDimension ----
  HRESULT setMarkerText(const KvsStringW& text) override;
  HRESULT getArrow(std::int32_t index, kvsArrow& arrow) override;
  // ---- IKvDimensionData, IKvDimensionSide, IKvLinearDimension, IKvDimensionScale ----
  KvDimensionData* data() override { return &record; }
  bool sidesExchanged() override;
  std::int32_t linearMode() override;
  HRESULT setMeasurementFactor(double factor) override;
  // ---- IKvOffsetDimension ----
  HRESULT setFlags(DWORD flags) override;
  HRESULT getFlags(DWORD& flags) override;
  HRESULT setGeometry(const KvOffsetDimensionGeometry& geometry) override;
  HRESULT getGeometry(KvOffsetDimensionGeometry& geometry) override;
  HRESULT setOffsetDistance(double distance) override;
  HRESULT getOffsetDistance(double& distance) override;
  HRESULT setTangents(const KvGeVector3d& first, const KvGeVector3d& second) override;
  HRESULT getTangents(KvGeVector3d& first, KvGeVector3d& second) override;
  HRESULT setExtensionOrigins(const KvGePoint3d& first, const KvGePoint3d& second) override;
  HRESULT getExtensionOrigins(KvGePoint3d& first, KvGePoint3d& second) override;
  HRESULT setDirections(const KvGeVector3d& firstArrow, const KvGeVector3d& text,
                        const KvGeVector3d& secondArrow) override;
  HRESULT getDirections(KvGeVector3d& firstArrow, KvGeVector3d& text, KvGeVector3d& secondArrow) override;
  HRESULT setDimensionLine(const KvGePoint3d& firstEnd, const KvGePoint3d& textBase,
                           const KvGePoint3d& secondEnd) override;
  HRESULT getDimensionLine(KvGePoint3d& firstEnd, KvGePoint3d& textBase, KvGePoint3d& secondEnd) override;
  HRESULT setMeasuredLength(double length) override;
  HRESULT getMeasuredLength(double& length) override;

  // ---- IKvObject ----
  // The dimension's interfaces as configured (IKvDimensionScale from the owner unless answersScale),
  // then the object's interface table (the owner is not asked for anything else).
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  bool isKindOf(REFIID id) override;
  const kvsWorkID& getWorkID() override { return IKvEntity::getWorkID(); }
  HRESULT _onResetGrpPtrs() override { return IKvEntity::_onResetGrpPtrs(); }
  HRESULT _onAppendGrpObjPtrs(void* objPtrMap, bool flag) override {
    return IKvEntity::_onAppendGrpObjPtrs(objPtrMap, flag);
  }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

 private:
  HRESULT offsetCall(const std::string& call);
};

// Makes a TestDimension for the owner and links both ways (the owner's m_pSink holds it).
KVS_KVXCTL_API HRESULT createTestDimensionSink(IKvDbObject* owner, IKvObject** sink);

// The holder of a platform dimension's linked objects and of its dimension scale, standing in for the
// gate's adapter: a database entity over the entity base whose AddDependentId and RemoveDependentId
// (slots 12, 13) note each call in dependentCalls ("AddDependentId <id> <link 0|1>") and journal it to
// "kvxctl.samples" as "TestDimensionHolder.<same>", answering dependentAnswer. The dimension scale is
// the entity base's (m_dimScale, set directly or through setDimScale). Its work id is m_ID.
class KVS_KVXCTL_API TestDimensionHolder : public CDbEntityPrototype {
 public:
  std::vector<std::string> dependentCalls;
  HRESULT dependentAnswer = S_OK;

  MComQIPtr<IKvDocument, &IID_IKvDocument> getDocument() override { return {}; }
  kvsWorkID getOwnerId() override { return {}; }
  HRESULT AddDependentId(const kvsWorkID& id, bool link) override;
  HRESULT RemoveDependentId(const kvsWorkID& id, bool link) override;
  HRESULT GetDependentIds(KvsArray<kvsWorkID>& ids) override {
    ids.RemoveAll();
    return S_FALSE;
  }
  HRESULT syncEntity(const kvsWorkID*) override { return S_FALSE; }
  KvsStringW getLayer() override { return {}; }
  DWORD getColor() override { return 0xFF000000u; }
  std::int32_t getLinetype() override { return 0; }
  KvsStringW getLinetypeName() override { return {}; }
  double getLinetypeScale() override { return 1.0; }
  std::int32_t getLineWeight() override { return -3; }
  HRESULT getHyperlinks(KvsArray<KvHyperlink>& hyperlinks) override {
    hyperlinks.RemoveAll();
    return S_OK;
  }
  double getVisibility(const kvsWorkID*, std::int32_t, void*) override { return 1.0; }

  // The sink (a TestDimension) this holder holds; null before makeTestDimension.
  TestDimension* dimension();

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// A holder with its TestDimension linked both ways, the holder's work id set to id; the caller holds
// the one reference to the holder (releasing it releases the dimension). E_OUTOFMEMORY when either
// cannot be made.
KVS_KVXCTL_API HRESULT makeTestDimension(const kvsWorkID& id, TestDimensionHolder** holder);

// The platform's offset-dimension computation as the object manager makes it for its class id
// {0000000A-0006-AAAA-AAAA-050B00000000} once registerOffsetDimensionEngine ran. Every object made
// shares one state: what the setters were given (in given, each call noted in calls in order, as
// "setScale 2", "setFactor 1.5", "setNormal 0,0,1", "setFlags 0x14", "setOffsetDistance 3",
// "setGeometry <pieces> <start> <step> <end>", then "compute"), and what the getters answer after a
// compute (result). compute answers computeAnswer; each setter and getter answers S_OK.
struct TestOffsetEngineState {
  std::vector<std::string> calls;
  double scale = 0.0;
  double factor = 0.0;
  KvGeVector3d normal;
  TestOffsetDimensionData given;
  TestOffsetDimensionData result;
  HRESULT computeAnswer = S_OK;
  int made = 0;
};
// The shared state; resetOffsetDimensionEngine puts it back to a new one.
KVS_KVXCTL_API TestOffsetEngineState& offsetDimensionEngine();
KVS_KVXCTL_API void resetOffsetDimensionEngine();
// Registers the engine's factory with gpKvObjManager under the offset dimension's class id.
KVS_KVXCTL_API HRESULT registerOffsetDimensionEngine();

}  // namespace kvs::testing
