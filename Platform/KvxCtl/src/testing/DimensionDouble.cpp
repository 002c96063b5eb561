// The platform dimension double: its record, its sink and its holder.
#include <KvxCtl/Testing/DimensionDouble.h>

#include <KvTyp/KvTyp.h>

#include <Windows/Com.h>
#include <Windows/Testing/Journal.h>

#include <cstdio>

namespace kvs::testing {

namespace {

// Stands in for a platform dimension, its holder and the offset-dimension engine, logging calls
// and giving answers a test sets. The dimension keeps the offset data written to it and returns it
// while the shared offset answer is a success; its kind and two flags decide which interfaces it
// admits to. makeTestDimension builds a holder and attaches a dimension as its sink. The engine
// works differently: its inputs and results lie apart in one static state that outlives each
// engine, so a test fills the results before they are read and resets the state between cases.
void note(const char* object, const std::string& call, std::string text = {}) {
  record("kvxctl.samples", std::string(object) + "." + call, std::move(text));
}

std::string idText(const kvsWorkID& id) {
  // The braced GUID form takes 38 characters and a terminator, which fits in 40.
  WCHAR buffer[40] = {};
  StringFromGUID2(id.guid, buffer, 40);
  return text(std::u16string_view(reinterpret_cast<const char16_t*>(buffer)));
}

std::string pointText(double x, double y, double z) { return num(x) + "," + num(y) + "," + num(z); }
std::string pointText(const KvGePoint3d& p) { return pointText(p.x, p.y, p.z); }
std::string pointText(const KvGeVector3d& v) { return pointText(v.x, v.y, v.z); }

}  // namespace

// ---- TestDimensionRecord ------------------------------------------------------------------------

void TestDimensionRecord::updateMeasurement() {
  // The plain value and the technical size are set from the same number, so they agree after an
  // update.
  measuredValue = platformMeasurement;
  techSize.SetValue(platformMeasurement);
  calls.emplace_back("updateMeasurement");
  note("TestDimensionRecord", "updateMeasurement", num(platformMeasurement));
}

void TestDimensionRecord::exchangeSides() {
  // The exchange is only logged; no side data is changed here.
  calls.emplace_back("exchangeSides");
  note("TestDimensionRecord", "exchangeSides");
}

// ---- TestDimension ------------------------------------------------------------------------------

HRESULT TestDimension::setMarkerText(const KvsStringW& markerText) {
  markerTexts.push_back(markerText);
  // The view takes the string's own length, so the journal shows the text past an embedded null.
  const std::u16string_view view(markerText.GetString(), static_cast<std::size_t>(markerText.GetLength()));
  note("TestDimension", "setMarkerText", text(view));
  return S_OK;
}

// The call is noted before the index is checked, so a bad index appears in the journal as well.
// Only 0 and 1 name an arrow.
HRESULT TestDimension::getArrow(std::int32_t index, kvsArrow& arrow) {
  note("TestDimension", "getArrow", std::to_string(index));
  if (index != 0 && index != 1) return E_INVALIDARG;
  // A set failure leaves the caller's arrow alone. A set success code such as S_FALSE still copies
  // the arrow and is then returned in place of S_OK.
  if (arrowAnswer && FAILED(*arrowAnswer)) return *arrowAnswer;
  arrow = arrows[index];
  return arrowAnswer ? *arrowAnswer : S_OK;
}

bool TestDimension::sidesExchanged() {
  note("TestDimension", "sidesExchanged");
  return sidesExchangedAnswer;
}

std::int32_t TestDimension::linearMode() {
  note("TestDimension", "linearMode");
  return linearModeAnswer;
}

HRESULT TestDimension::setMeasurementFactor(double factor) {
  // The factor is kept even when factorAnswer is a failure, so a test can see what was tried.
  factors.push_back(factor);
  note("TestDimension", "setMeasurementFactor", num(factor));
  return factorAnswer;
}

HRESULT TestDimension::updateData() {
  // Shares entityCalls and entityAnswer with setParameters, so the list shows the order in which
  // the two were called.
  entityCalls.emplace_back("updateData");
  note("TestDimension", "updateData");
  return entityAnswer;
}

HRESULT TestDimension::setParameters(KvsParamList& params, DWORD flags) {
  // "0x", eight hex digits and the terminator need 11 characters.
  char code[16];
  std::snprintf(code, sizeof code, "0x%X", static_cast<unsigned>(flags));
  // The line starts with the flags and adds " name=value" for each parameter in list order. Flags
  // 3 and a real parameter named R give "0x3 R=" followed by its number.
  std::string listed = code;
  for (int i = 0; i < params.m_params.GetSize(); ++i) {
    const KvsParam& param = params.m_params[i];
    const auto length = static_cast<std::size_t>(param.m_name.GetLength());
    listed += " " + text(std::u16string_view(param.m_name.GetString(), length)) + "=";
    // A real is written bare, a point or vector in brackets; a type that is neither real nor point
    // is read as a vector.
    if (param.m_type == KvsParam::kReal) listed += num(param.m_real);
    else if (param.m_type == KvsParam::kPoint) listed += "(" + pointText(param.m_point) + ")";
    else listed += "(" + pointText(param.m_vector) + ")";
  }
  entityCalls.push_back("setParameters " + listed);
  note("TestDimension", "setParameters", listed);
  return entityAnswer;
}

// Common path of the offset setters and getters: logs the call and returns the one answer they all
// share. Each caller touches offsetData or its output only if that answer is a success.
HRESULT TestDimension::offsetCall(const std::string& call) {
  offsetCalls.push_back(call);
  // The first space parts the name from the arguments, so names must hold none. "setFlags 0x3" is
  // journalled as call "setFlags" with text "0x3"; without a space the whole string is the name
  // and the text is empty.
  const auto space = call.find(' ');
  note("TestDimension", call.substr(0, space), space == std::string::npos ? std::string() : call.substr(space + 1));
  return offsetAnswer;
}

HRESULT TestDimension::setFlags(DWORD flags) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(flags));
  const HRESULT hr = offsetCall(std::string("setFlags ") + buffer);
  // Stored only on success, so after a refused set getFlags still gives the earlier value.
  if (SUCCEEDED(hr)) offsetData.flags = flags;
  return hr;
}

HRESULT TestDimension::getFlags(DWORD& flags) {
  const HRESULT hr = offsetCall("getFlags");
  if (SUCCEEDED(hr)) flags = offsetData.flags;
  return hr;
}

HRESULT TestDimension::setGeometry(const KvOffsetDimensionGeometry& geometry) {
  // The log holds the number of pieces and the start, step and end parameters; the pieces
  // themselves are kept in the data but not written out.
  const HRESULT hr = offsetCall("setGeometry " + std::to_string(geometry.pieces.GetSize()) + " " +
                                num(geometry.startParameter) + " " + num(geometry.stepParameter) + " " +
                                num(geometry.endParameter));
  if (SUCCEEDED(hr)) offsetData.geometry = geometry;
  return hr;
}

HRESULT TestDimension::getGeometry(KvOffsetDimensionGeometry& geometry) {
  const HRESULT hr = offsetCall("getGeometry");
  if (SUCCEEDED(hr)) geometry = offsetData.geometry;
  return hr;
}

HRESULT TestDimension::setOffsetDistance(double distance) {
  const HRESULT hr = offsetCall("setOffsetDistance " + num(distance));
  if (SUCCEEDED(hr)) offsetData.offsetDistance = distance;
  return hr;
}

HRESULT TestDimension::getOffsetDistance(double& distance) {
  const HRESULT hr = offsetCall("getOffsetDistance");
  if (SUCCEEDED(hr)) distance = offsetData.offsetDistance;
  return hr;
}

HRESULT TestDimension::setTangents(const KvGeVector3d& first, const KvGeVector3d& second) {
  const HRESULT hr = offsetCall("setTangents " + pointText(first) + " " + pointText(second));
  if (SUCCEEDED(hr)) offsetData.firstTangent = first, offsetData.secondTangent = second;
  return hr;
}

HRESULT TestDimension::getTangents(KvGeVector3d& first, KvGeVector3d& second) {
  const HRESULT hr = offsetCall("getTangents");
  if (SUCCEEDED(hr)) first = offsetData.firstTangent, second = offsetData.secondTangent;
  return hr;
}

HRESULT TestDimension::setExtensionOrigins(const KvGePoint3d& first, const KvGePoint3d& second) {
  const HRESULT hr = offsetCall("setExtensionOrigins " + pointText(first) + " " + pointText(second));
  if (SUCCEEDED(hr)) offsetData.firstOrigin = first, offsetData.secondOrigin = second;
  return hr;
}

HRESULT TestDimension::getExtensionOrigins(KvGePoint3d& first, KvGePoint3d& second) {
  const HRESULT hr = offsetCall("getExtensionOrigins");
  if (SUCCEEDED(hr)) first = offsetData.firstOrigin, second = offsetData.secondOrigin;
  return hr;
}

HRESULT TestDimension::setDirections(const KvGeVector3d& firstArrow, const KvGeVector3d& textDirection,
                                     const KvGeVector3d& secondArrow) {
  const HRESULT hr = offsetCall("setDirections " + pointText(firstArrow) + " " + pointText(textDirection) + " " +
                                pointText(secondArrow));
  // All three directions are stored or none, so a refused call cannot leave a mix of old and new.
  if (FAILED(hr)) return hr;
  offsetData.firstArrowDirection = firstArrow;
  offsetData.textDirection = textDirection;
  offsetData.secondArrowDirection = secondArrow;
  return hr;
}

HRESULT TestDimension::getDirections(KvGeVector3d& firstArrow, KvGeVector3d& textDirection,
                                     KvGeVector3d& secondArrow) {
  const HRESULT hr = offsetCall("getDirections");
  if (FAILED(hr)) return hr;
  firstArrow = offsetData.firstArrowDirection;
  textDirection = offsetData.textDirection;
  secondArrow = offsetData.secondArrowDirection;
  return hr;
}

HRESULT TestDimension::setDimensionLine(const KvGePoint3d& firstEnd, const KvGePoint3d& textBase,
                                        const KvGePoint3d& secondEnd) {
  const HRESULT hr = offsetCall("setDimensionLine " + pointText(firstEnd) + " " + pointText(textBase) + " " +
                                pointText(secondEnd));
  if (FAILED(hr)) return hr;
  offsetData.firstEnd = firstEnd;
  offsetData.textBase = textBase;
  offsetData.secondEnd = secondEnd;
  return hr;
}

HRESULT TestDimension::getDimensionLine(KvGePoint3d& firstEnd, KvGePoint3d& textBase, KvGePoint3d& secondEnd) {
  const HRESULT hr = offsetCall("getDimensionLine");
  // On failure the three outputs keep the caller's values.
  if (FAILED(hr)) return hr;
  firstEnd = offsetData.firstEnd;
  textBase = offsetData.textBase;
  secondEnd = offsetData.secondEnd;
  return hr;
}

HRESULT TestDimension::setMeasuredLength(double length) {
  const HRESULT hr = offsetCall("setMeasuredLength " + num(length));
  if (SUCCEEDED(hr)) offsetData.measuredLength = length;
  return hr;
}

HRESULT TestDimension::getMeasuredLength(double& length) {
  const HRESULT hr = offsetCall("getMeasuredLength");
  if (SUCCEEDED(hr)) length = offsetData.measuredLength;
  return hr;
}

namespace {

// Kind ids are {0000000N-0006-...}; N 0 is the dimension interface itself.
bool IsKindId(REFIID id) { return KvsIsPlatformGuid(id) && id.Data2 == KVS_GUID_GROUP_0006 && id.Data1 != 0; }

}  // namespace

// Looks first among the dimension's own parts, then asks the owner for the scale, then refuses
// what this case must lack, and only then falls back to the base. The order matters: a later step
// would otherwise answer for a part the test turned off.
HRESULT TestDimension::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Each branch casts to its own interface before the pointer becomes void, because with several
  // bases each one may lie at a different address.
  void* part = nullptr;
  if (riid == IID_IKvDimension) part = static_cast<IKvDimension*>(this);
  else if (riid == IID_IKvDimensionData && answersData) part = static_cast<IKvDimensionData*>(this);
  else if (riid == IID_IKvDimensionScale && answersScale) part = static_cast<IKvDimensionScale*>(this);
  else if (riid == kind && riid == IID_IKvLinearDimension) part = static_cast<IKvLinearDimension*>(this);
  else if (riid == kind && riid == IID_IKvDimensionSide) part = static_cast<IKvDimensionSide*>(this);
  else if (riid == kind && riid == IID_IKvOffsetDimension) part = static_cast<IKvOffsetDimension*>(this);
  else if (riid == kind) part = static_cast<IKvObject*>(this);
  if (part) {
    *ppv = part;
    // The reference is the caller's to release.
    AddRef();
    return S_OK;
  }
  // The measurement factor belongs to the owner's entity-prototype part when the dimension keeps none.
  if (riid == IID_IKvDimensionScale && m_owner) {
    // Success alone is not enough: the owner must also have filled the pointer, else the caller
    // would get S_OK with null.
    if (SUCCEEDED(QueryOwner(m_owner, riid, ppv)) && *ppv) return S_OK;
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The parts this case refuses, and the kinds it is not, must not reach the interface table.
  if (riid == IID_IKvDimensionData || riid == IID_IKvDimensionScale || IsKindId(riid)) return E_NOINTERFACE;
  return IKvObject::QueryInterface(riid, ppv);
}

bool TestDimension::isKindOf(REFIID id) {
  // Exactly one kind matches, the one set for this case. The data and scale answers follow the
  // same flags as QueryInterface, but the owner is not asked here.
  if (IsKindId(id)) return id == kind;
  if (id == IID_IKvDimensionData) return answersData;
  if (id == IID_IKvDimensionScale) return answersScale;
  return IKvEntity::isKindOf(id);
}

HRESULT createTestDimensionSink(IKvDbObject* owner, IKvObject** sink) {
  if (!owner || !sink) return E_POINTER;
  auto* dimension = new TestDimension;
  if (!dimension) return E_OUTOFMEMORY;
  // The owner is remembered as a plain pointer for the scale query, apart from the attachment made
  // next.
  dimension->m_owner = owner;
  dimension->attachTo(owner);
  *sink = static_cast<IKvEntity*>(dimension);
  return S_OK;
}

// ---- TestDimensionHolder ------------------------------------------------------------------------

HRESULT TestDimensionHolder::AddDependentId(const kvsWorkID& id, bool link) {
  // The link flag ends the text as 1 or 0, so calls with the same id but another flag can be told
  // apart.
  const std::string text = idText(id) + (link ? " 1" : " 0");
  dependentCalls.push_back("AddDependentId " + text);
  note("TestDimensionHolder", "AddDependentId", text);
  return dependentAnswer;
}

HRESULT TestDimensionHolder::RemoveDependentId(const kvsWorkID& id, bool link) {
  const std::string text = idText(id) + (link ? " 1" : " 0");
  dependentCalls.push_back("RemoveDependentId " + text);
  note("TestDimensionHolder", "RemoveDependentId", text);
  return dependentAnswer;
}

// Null when the holder has no sink or its sink is of another type.
TestDimension* TestDimensionHolder::dimension() { return dynamic_cast<TestDimension*>(m_pSink.p); }

HRESULT makeTestDimension(const kvsWorkID& id, TestDimensionHolder** holder) {
  if (!holder) return E_POINTER;
  *holder = nullptr;
  auto* made = new TestDimensionHolder;
  if (!made) return E_OUTOFMEMORY;
  // This reference is the one the caller receives with the holder; the failure path below gives it
  // back.
  made->AddRef();
  // The id is set before the sink is made, so the holder already carries it when the dimension is
  // attached.
  made->m_ID = id;
  IKvObject* sink = nullptr;
  // Both arguments are non-null here, so lack of memory is the only failure left to report.
  if (FAILED(createTestDimensionSink(made, &sink))) {
    made->Release();
    return E_OUTOFMEMORY;
  }
  *holder = made;
  // The caller's pointer was null until this point, so it never sees a half-built holder.
  return S_OK;
}

// ---- The offset-dimension engine ----------------------------------------------------------------

namespace {

TestOffsetEngineState& engineState() {
  // Made on first use and shared by all engines, so a test can read it even after the engine is
  // gone.
  static TestOffsetEngineState state;
  return state;
}

// Has no fields of its own. Setters write to the given part or to the scale, factor and normal of
// the shared state; getters read the result part. A flag set through setFlags is therefore not
// what getFlags returns unless the test put it in the result.
class TestOffsetEngine final : public IKvOffsetDimension {
 public:
  // Counts constructions, which lets a test check how many engines were asked for.
  TestOffsetEngine() { ++engineState().made; }

  HRESULT setFlags(DWORD flags) override {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(flags));
    return given(std::string("setFlags ") + buffer, [&](TestOffsetEngineState& s) { s.given.flags = flags; });
  }
  HRESULT getFlags(DWORD& flags) override { return answer([&](const TestOffsetDimensionData& r) { flags = r.flags; }); }
  HRESULT setGeometry(const KvOffsetDimensionGeometry& geometry) override {
    return given("setGeometry " + std::to_string(geometry.pieces.GetSize()) + " " + num(geometry.startParameter) + " " +
                     num(geometry.stepParameter) + " " + num(geometry.endParameter),
                 [&](TestOffsetEngineState& s) { s.given.geometry = geometry; });
  }
  HRESULT getGeometry(KvOffsetDimensionGeometry& geometry) override {
    return answer([&](const TestOffsetDimensionData& r) { geometry = r.geometry; });
  }
  HRESULT setOffsetDistance(double distance) override {
    return given("setOffsetDistance " + num(distance), [&](TestOffsetEngineState& s) { s.given.offsetDistance = distance; });
  }
  HRESULT getOffsetDistance(double& distance) override {
    return answer([&](const TestOffsetDimensionData& r) { distance = r.offsetDistance; });
  }
  HRESULT getTangents(KvGeVector3d& first, KvGeVector3d& second) override {
    return answer([&](const TestOffsetDimensionData& r) { first = r.firstTangent, second = r.secondTangent; });
  }
  HRESULT getExtensionOrigins(KvGePoint3d& first, KvGePoint3d& second) override {
    return answer([&](const TestOffsetDimensionData& r) { first = r.firstOrigin, second = r.secondOrigin; });
  }
  HRESULT getDirections(KvGeVector3d& firstArrow, KvGeVector3d& text, KvGeVector3d& secondArrow) override {
    return answer([&](const TestOffsetDimensionData& r) {
      firstArrow = r.firstArrowDirection, text = r.textDirection, secondArrow = r.secondArrowDirection;
    });
  }
  HRESULT getDimensionLine(KvGePoint3d& firstEnd, KvGePoint3d& textBase, KvGePoint3d& secondEnd) override {
    return answer([&](const TestOffsetDimensionData& r) { firstEnd = r.firstEnd, textBase = r.textBase, secondEnd = r.secondEnd; });
  }
  HRESULT getMeasuredLength(double& length) override {
    return answer([&](const TestOffsetDimensionData& r) { length = r.measuredLength; });
  }
  HRESULT setScale(double scale) override {
    // Scale, factor and normal lie in the state itself, beside the given data rather than inside
    // it.
    return given("setScale " + num(scale), [&](TestOffsetEngineState& s) { s.scale = scale; });
  }
  HRESULT setFactor(double factor) override {
    return given("setFactor " + num(factor), [&](TestOffsetEngineState& s) { s.factor = factor; });
  }
  HRESULT setNormal(const KvGeVector3d& normal) override {
    return given("setNormal " + pointText(normal), [&](TestOffsetEngineState& s) { s.normal = normal; });
  }
  HRESULT compute() override {
    // Nothing is calculated: the result stays as the test set it, and only the answer tells
    // success or failure. The entry in calls shows whether the inputs came before it.
    engineState().calls.emplace_back("compute");
    note("TestOffsetEngine", "compute");
    return engineState().computeAnswer;
  }

  // Being noexcept, a null from here makes the new expression yield null without running the
  // constructor, so CreateOffsetEngine can test for it and the count does not rise. The delete
  // must stay paired with the same allocator.
  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

 private:
  template <class F>
  static HRESULT given(const std::string& call, F store) {
    // Logged before the value is stored; inputs are never refused.
    engineState().calls.push_back(call);
    store(engineState());
    return S_OK;
  }
  template <class F>
  static HRESULT answer(F take) {
    // Reads leave no entry in calls, so that list holds the setters and compute alone.
    take(engineState().result);
    return S_OK;
  }
};

HRESULT CreateOffsetEngine(IKvObject** object) {
  if (!object) return E_POINTER;
  auto* engine = new TestOffsetEngine;
  *object = engine;
  return engine ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// Gives the live state, not a copy, so changes made through it reach engines that already exist.
TestOffsetEngineState& offsetDimensionEngine() { return engineState(); }

// Assigns over the same object, so references held from offsetDimensionEngine stay valid and see
// the cleared values.
void resetOffsetDimensionEngine() { engineState() = TestOffsetEngineState(); }

HRESULT registerOffsetDimensionEngine() {
  // The object manager must exist before this call; without it nothing is registered.
  if (!gpKvObjManager) return E_FAIL;
  // Engines requested from the manager by this interface id are then built by CreateOffsetEngine
  // and share the state above.
  return gpKvObjManager->RegisterFactory(IID_IKvOffsetDimension, &CreateOffsetEngine, u"OffsetDimension", -1, 0, 0);
}

}  // namespace kvs::testing
