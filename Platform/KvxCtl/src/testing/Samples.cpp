// Sample platform content: the registry, TestShape and the samples' database entity.
#include <KvxCtl/Testing/Samples.h>

#include <KvxCtl/Testing/AddSamples.h>

#include <Windows/Com.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <cstdio>
#include <optional>
#include <string>

namespace kvs::testing {

// ---- SampleDbEntity --------------------------------------------------------------------------------

namespace {

// Property cache ids of the common properties.
constexpr std::int32_t kColour = 260, kLineweight = 261, kLinetype = 262, kLinetypeScale = 514, kLayer = 769,
                       kLinetypeName = 777;

}  // namespace

// This getter and the five after it share one pattern: the local is preset with the answer for a
// missing property, the cache may overwrite it, and the lookup's own result is not examined. Here
// the preset is an empty name.
KvsStringW SampleDbEntity::getLayer() {
  KvsStringW name;
  m_propCache.getSProperty(kLayer, name);
  return name;
}

DWORD SampleDbEntity::getColor() {
  // The cache holds colours as signed 32-bit values, so the preset is cast on the way in and the
  // result cast back to DWORD on the way out.
  std::int32_t colour = static_cast<std::int32_t>(0xFF000000u);
  m_propCache.getIProperty(kColour, colour);
  return static_cast<DWORD>(colour);
}

std::int32_t SampleDbEntity::getLinetype() {
  std::int32_t code = 0;
  m_propCache.getIProperty(kLinetype, code);
  return code;
}

KvsStringW SampleDbEntity::getLinetypeName() {
  KvsStringW name;
  m_propCache.getSProperty(kLinetypeName, name);
  return name;
}

double SampleDbEntity::getLinetypeScale() {
  // A scale of 1.0 leaves a linetype at its own size, so it serves as the neutral preset.
  double scale = 1.0;
  m_propCache.getRProperty(kLinetypeScale, scale);
  return scale;
}

std::int32_t SampleDbEntity::getLineWeight() {
  std::int32_t lineweight = -3;
  m_propCache.getIProperty(kLineweight, lineweight);
  return lineweight;
}

// ---- TestShape ------------------------------------------------------------------------------------

HRESULT TestShape::getBoundingBox(kvsBoundBlock& answer) {
  // Without a scripted box the shape reports that it has none to give, and answer is not written.
  if (!box) return E_NOTIMPL;
  answer = *box;
  return S_OK;
}

HRESULT TestShape::getMatrix(KvGeMatrix3d& matrix) {
  // Without a placement the base class supplies the matrix. In both branches placementAnswer
  // replaces only the returned code, so a test can have the matrix filled and a failure reported
  // together.
  if (!placement) {
    const HRESULT hr = IKvCdEntity::getMatrix(matrix);
    return placementAnswer ? *placementAnswer : hr;
  }
  matrix = *placement;
  return placementAnswer ? *placementAnswer : S_OK;
}

namespace {

void NoteShape(const char* call, std::string text = {}) {
  record("kvxctl.samples", std::string("TestShape.") + call, std::move(text));
}

}  // namespace

HRESULT TestShape::getViewportGeometry(KvViewportDrawRecord& record) {
  const KvGeVector3d& direction = record.viewDirection;
  // Journaled before the answer is chosen, so a refused request shows up too, with the values the
  // caller passed in.
  NoteShape("getViewportGeometry", std::to_string(record.viewportId) + " " + num(direction.x) + "," +
                                       num(direction.y) + "," + num(direction.z) + " " +
                                       std::to_string(record.viewportNumber) + " " +
                                       std::to_string(record.hasViewportObject) + " " + num(record.scale));
  // Any nonzero code, S_FALSE included, leaves the record's transform and geometry alone. On
  // success the geometry is appended to what the record already holds.
  if (viewportAnswer != 0) return viewportAnswer;
  record.transform = viewportTransform;
  record.geometry.Append(viewportGeometry);
  return 0;
}

HRESULT TestShape::matchProperties(IKvEntity* /*source*/, DWORD flags) {
  char text[16];
  // The longest text, "0xFFFFFFFF", takes 11 characters with its terminator, so 16 are enough.
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(flags));
  NoteShape("matchProperties", text);
  return S_OK;
}

HRESULT TestShape::getCurveItem(KvsEntityGeometry& item, KvGeomExtendedPropArray* properties) {
  // Only a failure holds the curve back; with a scripted S_FALSE the curve and properties are
  // still delivered.
  if (FAILED(curveAnswer)) return curveAnswer;
  item = curveItem;
  if (properties) *properties = curveProperties;
  return curveAnswer;
}

HRESULT TestShape::setCurveItem(const KvsEntityGeometry& item, const KvGeomExtendedPropArray* properties) {
  // Counted and journaled before any refusal, so curveSets gives the attempts and not the
  // successes.
  ++curveSets;
  NoteShape("setCurveItem", std::to_string(item.geometryType()));
  HRESULT answer = setCurveAnswer;
  // A fault that fires overrides setCurveAnswer in both directions: one carrying 0 turns a
  // scripted refusal into a success.
  if (const std::optional<std::int64_t> fired = faults().check("kvxctl.setCurveItem"))
    answer = static_cast<HRESULT>(*fired);
  // Here S_FALSE also counts as a refusal, and the stored curve stays as it was.
  if (answer != 0) return answer;
  curveItem = item;
  // A null pointer empties the stored properties, so those of the previous curve do not cling to
  // the new one.
  curveProperties = properties ? *properties : KvGeomExtendedPropArray();
  return 0;
}

HRESULT TestShape::explodeToObjects(KvsArray<IKvDbObject*>& objects) {
  NoteShape("explodeToObjects");
  if (explodeAnswer != 0) return explodeAnswer;
  for (const MObjPtr<IKvDbObject>& object : explodeObjects) {
    if (!object.p) continue;
    // Each object handed out carries its own reference, which the receiver has to release;
    // explodeObjects keeps its own. Null entries are skipped and not passed on.
    object.p->AddRef();
    objects.Add(object.p);
  }
  return 0;
}

HRESULT TestShape::getSecondGeometry(kvsGeomEntArray& list) {
  NoteShape("getSecondGeometry");
  // The list is appended even when secondAnswer is a failure, unlike in getCurveItem, so a
  // caller's handling of a filled list with an error code can be tested.
  list.Append(secondList);
  return secondAnswer;
}

HRESULT TestShape::takeExtraGeometry(IKvObject* /*extra*/) {
  NoteShape("takeExtraGeometry");
  return extraAnswer;
}

// ---- TestShape: properties and stream data ----

namespace {

enum class ShapeProperty { kNone, kWidth, kTag, kOrigin };

// An unknown name becomes kNone, which getProperty and setProperty turn into E_INVALIDARG.
ShapeProperty FindShapeProperty(const KvsStringW& name) {
  if (name == KvsStringW(u"Width")) return ShapeProperty::kWidth;
  if (name == KvsStringW(u"Tag")) return ShapeProperty::kTag;
  if (name == KvsStringW(u"Origin")) return ShapeProperty::kOrigin;
  return ShapeProperty::kNone;
}

// One bit in common with the mask is enough; further bits in flags do not matter.
bool PersistentFamily(DWORD flags) { return (flags & KVS_SAMPLE_PROPERTY_FLAGS) != 0; }

}  // namespace

HRESULT TestShape::getProperties(KvsArray<KvsStringW>& names, DWORD flags) {
  // Emptied before the flags are checked, so a refused call also leaves no old names behind.
  names.RemoveAll();
  if (!PersistentFamily(flags)) return E_NOTIMPL;
  names.Add(KvsStringW(u"Width"));
  names.Add(KvsStringW(u"Tag"));
  names.Add(KvsStringW(u"Origin"));
  return S_OK;
}

HRESULT TestShape::getProperty(const KvsStringW& name, DWORD flags, KVSVariant& value) {
  // The flags are judged before the name, so an unknown name under foreign flags gives E_NOTIMPL
  // and not E_INVALIDARG.
  if (!PersistentFamily(flags)) return E_NOTIMPL;
  switch (FindShapeProperty(name)) {
    case ShapeProperty::kWidth:
      value = width;
      return S_OK;
    case ShapeProperty::kTag:
      value = tag;
      return S_OK;
    case ShapeProperty::kOrigin:
      value = origin;
      return S_OK;
    case ShapeProperty::kNone:
      break;
  }
  return E_INVALIDARG;
}

HRESULT TestShape::setProperty(const KvsStringW& name, DWORD flags, const KVSVariant& value) {
  if (!PersistentFamily(flags)) return E_NOTIMPL;
  switch (FindShapeProperty(name)) {
    case ShapeProperty::kWidth:
      width = static_cast<double>(value);
      return S_OK;
    case ShapeProperty::kTag:
      tag = KvsStringW(static_cast<const WCHAR*>(value));
      return S_OK;
    case ShapeProperty::kOrigin:
      // Checked before the cast, so a value of another type leaves origin unchanged.
      if (value.GetType() != KVSVariant::kKvsPoint) return E_INVALIDARG;
      origin = static_cast<KvGePoint3d>(value);
      return S_OK;
    case ShapeProperty::kNone:
      break;
  }
  return E_INVALIDARG;
}

// The order of these fields is the stream format, and read has to take them in the same order.
// Each step runs only if the one before succeeded, so the first failure is what the caller gets.
HRESULT TestShape::write(IKvsStream* pStream) {
  if (!pStream) return E_POINTER;
  HRESULT hr = pStream->putVersion(1, 0);
  if (SUCCEEDED(hr)) hr = pStream->writeDouble(width);
  if (SUCCEEDED(hr)) hr = pStream->writeString(tag.GetString());
  if (SUCCEEDED(hr)) hr = pStream->writePoint(origin);
  if (SUCCEEDED(hr)) hr = pStream->writeGeometryList(covering());
  // This flag tells read whether a matrix follows; a shape without a placement writes false and no
  // matrix.
  if (SUCCEEDED(hr)) hr = pStream->writeBool(placement.has_value());
  if (SUCCEEDED(hr) && placement) hr = pStream->writeMatrix(*placement);
  if (SUCCEEDED(hr)) hr = pStream->writeVersionBlockEnd();
  // Folds other success codes from the stream into S_OK.
  return FAILED(hr) ? hr : S_OK;
}

HRESULT TestShape::read(IKvsStream* pStream) {
  if (!pStream) return E_POINTER;
  std::int32_t major = 0;
  HRESULT hr = pStream->getVersion(&major);
  if (FAILED(hr)) return hr;
  // Only major version 1 is understood. The check comes before any field is read, because another
  // version could be laid out differently.
  if (major != 1) return KVS_E_STREAM_FORMAT;
  // Everything is read into locals and taken over only after the block end was read, so a stream
  // that breaks off halfway leaves the shape as it was.
  double readWidth = 0.0;
  KvsStringW readTag;
  KvGePoint3d readOrigin;
  kvsGeomEntArray list;
  bool hasPlacement = false;
  KvGeMatrix3d readPlacement;
  hr = pStream->readDouble(readWidth);
  if (SUCCEEDED(hr)) hr = pStream->readString(readTag);
  if (SUCCEEDED(hr)) hr = pStream->readPoint(readOrigin);
  if (SUCCEEDED(hr)) hr = pStream->readGeometryList(list);
  if (SUCCEEDED(hr)) hr = pStream->readBool(hasPlacement);
  // Reading a matrix that was not written would consume the data that follows, so the flag
  // decides.
  if (SUCCEEDED(hr) && hasPlacement) hr = pStream->readMatrix(readPlacement);
  if (SUCCEEDED(hr)) hr = pStream->readVersionBlockEnd();
  if (FAILED(hr)) return hr;
  width = readWidth;
  tag = readTag;
  origin = readOrigin;
  // Swapping takes the list over without copying it; the old covering goes away with the local.
  covering().Swap(list);
  // A stream without a placement also has to remove the one the shape had before.
  if (hasPlacement) placement = readPlacement;
  else placement.reset();
  return S_OK;
}

HRESULT TestShape::GetFeatures(KvsArray<KvsFeature>& answer) {
  // Filled in whatever featuresAnswer says, so a test can pair a failure with a filled list.
  answer = features;
  return featuresAnswer;
}

HRESULT TestShape::GetDisplayList(KvsArray<KvsDisplayEntry>& entries) {
  entries = displayList;
  return S_OK;
}

HRESULT TestShape::GetEntryGeometry(std::int32_t entryId, kvsGeomEntArray& list) {
  kvs::testing::record("kvxctl.samples", "TestShape.GetEntryGeometry", std::to_string(entryId));
  const auto found = entryGeometry.find(entryId);
  // An entry without scripted geometry is no error: S_FALSE is returned and list keeps its
  // content.
  if (found == entryGeometry.end()) return S_FALSE;
  list.Append(found->second);
  return S_OK;
}

HRESULT TestShape::getGripData(KvsArray<KvGripData*>& grips, double, std::int32_t, const KvGeVector3d&, std::int32_t) {
  // Each call makes new grips, and the shape keeps no pointer to them, so their release falls to
  // the receiver. A grip works on its own copy of the recipe, so a mode set on it does not reach
  // gripRecipes. The grips are added even when gripsAnswer is a failure.
  for (const TestGripRecipe& recipe : gripRecipes) grips.Add(new TestGrip(recipe));
  return gripsAnswer;
}

HRESULT TestShape::moveGripData(const KvsArray<KvGripData*>& grips, const KvGeVector3d& offset, std::int32_t flags) {
  // The move is only recorded, in gripMoves and in the journal; no geometry is shifted here.
  GripMove move{{}, offset, flags};
  std::string names;
  for (int i = 0; i < grips.GetSize(); ++i) {
    const TestGrip* grip = testGripOf(grips[i]);
    // A grip that is not a TestGrip keeps its place as "?": grips "a", a foreign one and "b" are
    // journaled as "a,?,b".
    move.names.push_back(grip ? grip->recipe().name : std::string("?"));
    names += (i ? "," : "") + move.names.back();
  }
  gripMoves.push_back(move);
  record("kvxctl.samples", "TestShape.moveGripData",
         names + " " + num(offset.x) + "," + num(offset.y) + "," + num(offset.z) + " " + std::to_string(flags));
  return moveGripsAnswer;
}

HRESULT TestShape::GetTextByIndex(std::int32_t index, KvsStringW& text) {
  // Negative indexes are refused up front, so the -1 that own starts with can never match.
  if (index < 0) return E_INVALIDARG;
  const kvsGeomEntArray& items = covering();
  // Runs from the end, so the last text wins when two share an index: with indexes 0, 2, 2 a
  // request for 2 returns the third item. Items that are not texts, or that carry no index, are
  // passed over.
  for (int i = items.GetSize() - 1; i >= 0; --i) {
    std::int32_t own = -1;
    if (items[i].geometryType() == KvsEntityGeometry::kText &&
        items[i].getIProperty(KVS_GEOM_PROP_TEXT_INDEX, own) && own == index) {
      text = items[i].text().text();
      return S_OK;
    }
  }
  return E_INVALIDARG;
}

// The interfaces TestShape adds are picked out before the entity base is asked, each going to the
// base that implements it. IKvIndexedTexts is answered right here, which is why this branch takes
// the caller's reference itself. A null ppv fails the first three tests and is left to
// IKvCdEntity.
HRESULT TestShape::QueryInterface(REFIID riid, void** ppv) {
  if (ppv && riid == IID_IKvFeatures) return IKvFeatures::QueryInterface(riid, ppv);
  if (ppv && riid == IID_IKvDisplayedObject) return IKvDisplayedObject::QueryInterface(riid, ppv);
  if (ppv && riid == IID_IKvIndexedTexts) {
    *ppv = static_cast<IKvIndexedTexts*>(this);
    AddRef();
    return S_OK;
  }
  return IKvCdEntity::QueryInterface(riid, ppv);
}

// ---- TestExtraGeometry ----------------------------------------------------------------------------

HRESULT TestExtraGeometry::fillGeometry(kvsGeomEntArray& list) {
  KvsEntityGeometry line(KvGeLineSeg3d(KvGePoint3d(0.0, 0.0, 0.0), KvGePoint3d(1.0, 0.0, 0.0)));
  line.setIProperty(256, 1);
  list.Add(line);
  return S_OK;
}

HRESULT TestExtraGeometry::AddSegment(const KvGePoint3d& start, const KvGePoint3d& end, DWORD color) {
  KvsEntityGeometry item(KvGeLineSeg3d(start, end));
  item.setColor(color);
  m_built.Add(item);
  return S_OK;
}

HRESULT TestExtraGeometry::AddPolyline(const KvsArray<KvGePoint3d>& points, bool closed, DWORD color) {
  // A polyline needs at least two points; fewer are refused before m_built is touched.
  if (points.GetSize() < 2) return E_INVALIDARG;
  kvsPline3d polyline;
  for (int i = 0; i < points.GetSize(); ++i) polyline.addVertex(points[i]);
  polyline.setClosed(closed);
  KvsEntityGeometry item(polyline);
  item.setColor(color);
  m_built.Add(item);
  return S_OK;
}

HRESULT TestExtraGeometry::AddCircle(const KvGePoint3d& center, const KvGeVector3d& normal, double radius,
                                     DWORD color) {
  // Written as a negated comparison so that a NaN radius is refused as well, which radius <= 0.0
  // would let through. A zero-length normal has no direction to normalise.
  if (!(radius > 0.0) || normal.isZeroLength()) return E_INVALIDARG;
  KvsEntityGeometry item(KvGeCircArc3d(center, normal.normal(), radius));
  item.setColor(color);
  m_built.Add(item);
  return S_OK;
}

HRESULT TestExtraGeometry::GetGeometry(kvsGeomEntArray& list) {
  // m_built stays filled, so a second call appends the same items again until ClearGeometry is
  // called.
  list.Append(m_built);
  return S_OK;
}

HRESULT TestExtraGeometry::ClearGeometry() {
  m_built.RemoveAll();
  return S_OK;
}

HRESULT TestExtraGeometry::QueryInterface(REFIID riid, void** ppv) {
  if (ppv && riid == IID_IKvGeomObject) return IKvGeomObject::QueryInterface(riid, ppv);
  return IKvExtraGeometry::QueryInterface(riid, ppv);
}

HRESULT createTestExtraGeometry(IKvObject** object) {
  if (!object) return E_POINTER;
  *object = static_cast<IKvExtraGeometry*>(new TestExtraGeometry);
  return S_OK;
}

// Expects the database object and not the shape itself: the shape is found as that object's sink.
// A null pointer, an object of another kind or a foreign sink gives nullptr.
TestShape* testShapeOf(IKvObject* object) {
  auto* dbObject = dynamic_cast<IKvDbObject*>(object);
  return dbObject ? dynamic_cast<TestShape*>(dbObject->m_pSink.p) : nullptr;
}

HRESULT createTestShapeSink(IKvDbObject* owner, IKvObject** sink) {
  if (!owner || !sink) return E_POINTER;
  auto* shape = new TestShape;
  // The shape is tied to its owner before the caller gets to see it.
  shape->attachTo(owner);
  *sink = shape;
  return S_OK;
}

HRESULT TestMeshBody::Get3dMesh(kvsMesh& answer) {
  // A mesh without vertices counts as not scripted, and answer is left alone.
  if (mesh.vertices.GetSize() == 0) return E_FAIL;
  answer = mesh;
  return S_OK;
}

HRESULT TestMeshBody::GetSubentGeometry(std::int64_t marker, KvsEntityGeometry& geometry) {
  const auto found = subentGeometry.find(marker);
  if (found == subentGeometry.end()) {
    // Sets the caller's geometry to null, so that an unknown marker cannot leave an earlier result
    // in place.
    geometry.setNull();
    return E_FAIL;
  }
  geometry = found->second;
  return S_OK;
}

HRESULT TestMeshBody::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // Only the mesh interface is added here; other requests go on to TestShape, so a mesh body
  // offers what a plain shape does.
  if (riid == IID_IKv3dMeshBased) {
    *ppv = static_cast<IKv3dMeshBased*>(this);
    AddRef();
    return S_OK;
  }
  return TestShape::QueryInterface(riid, ppv);
}

TestMeshBody* testMeshBodyOf(IKvObject* object) {
  // Goes through testShapeOf, so it takes the same database object, and a plain TestShape gives
  // nullptr.
  return dynamic_cast<TestMeshBody*>(testShapeOf(object));
}

HRESULT createTestMeshBodySink(IKvDbObject* owner, IKvObject** sink) {
  if (!owner || !sink) return E_POINTER;
  auto* body = new TestMeshBody;
  body->attachTo(owner);
  *sink = static_cast<TestShape*>(body);
  return S_OK;
}

namespace {

void NoteFormat(const char* call, std::string text = {}) {
  record("kvxctl.samples", std::string("TestFormat.") + call, std::move(text));
}

std::string PointText(const KvGePoint3d& point) {
  return num(point.x) + "," + num(point.y) + "," + num(point.z);
}

}  // namespace

HRESULT TestFormat::setBox(const kvsBoundBlock& box) {
  KvGePoint3d low, high;
  box.getMinMaxPoints(low, high);
  NoteFormat("setBox", PointText(low) + " " + PointText(high));
  m_box = box;
  return S_OK;
}

HRESULT TestFormat::getBasePoint(KvGePoint3d& point) {
  NoteFormat("getBasePoint");
  point = KvGePoint3d();
  // With no valid box the base point is the origin and the call still succeeds, whereas
  // getBoundingBox fails in the same state.
  if (!m_box.isValid()) return S_OK;
  KvGePoint3d low, high;
  m_box.getMinMaxPoints(low, high);
  // The lower corner is brought down to z = 0: a box from (2,3,5) to (8,9,7) gives (2,3,0).
  point = KvGePoint3d(low.x, low.y, 0.0);
  return S_OK;
}

HRESULT TestFormat::getBoundingBox(kvsBoundBlock& box) {
  if (!m_box.isValid()) return E_FAIL;
  box = m_box;
  return S_OK;
}

MComQIPtr<IKvDocument, &IID_IKvDocument> TestFormat::getDocument() {
  MComQIPtr<IKvDocument, &IID_IKvDocument> document;
  IKvObject* object = nullptr;
  // The tests run from left to right, so the manager is used only when there is an id to look up
  // and a manager to ask. Any miss returns an empty pointer.
  if (m_documentWorkId.isNull() || !gpKvObjManager || gpKvObjManager->GetObjectByID(m_documentWorkId, &object) != S_OK)
    return document;
  document = object;
  // Drops the reference that came with the lookup, but only after the smart pointer has taken its
  // own; the other order could destroy the object in between.
  if (object) object->Release();
  return document;
}

HRESULT TestFormat::update() {
  NoteFormat("update");
  return S_OK;
}

HRESULT TestFormat::erase() {
  NoteFormat("erase");
  return S_OK;
}

HRESULT TestFormat::QueryInterface(REFIID riid, void** ppv) {
  if (ppv && riid == IID_IKvEntity) return IKvEntity::QueryInterface(riid, ppv);
  return SampleDbEntity::QueryInterface(riid, ppv);
}

HRESULT createTestFormat(IKvObject** object) {
  if (!object) return E_POINTER;
  *object = static_cast<IKvObject*>(new TestFormat);
  return S_OK;
}

// ---- TestDocumentParams ---------------------------------------------------------------------------

HRESULT TestDocumentParams::SetDocument(IKvDocument* document) {
  m_document = document;
  return S_OK;
}

HRESULT TestDocumentParams::GetParam(std::int32_t id, DWORD flags, KVSVariant& value) {
  // Noted before the lookup, so a request for an unknown id is seen too. The flags do not
  // influence which value is found.
  m_lastFlags = flags;
  const auto found = m_values.find(id);
  if (found == m_values.end()) {
    value.SetType(KVSVariant::kKvsEmpty);
    return S_FALSE;
  }
  value = found->second;
  return S_OK;
}

HRESULT TestDocumentParams::SetParam(std::int32_t id, const KVSVariant& value, DWORD mask) {
  m_values[id] = value;
  // The mask is just remembered for the test; the value is stored whole, replacing an earlier one
  // under the same id.
  m_lastSetMask = mask;
  return S_OK;
}

void TestDocumentParams::setHiddenLayers(const std::vector<std::u16string>& names) {
  // The names become one array value under a single id, so a new call is meant to give the full
  // list and not an addition.
  KvsArray<KvsStringW> list;
  for (const std::u16string& name : names) list.Add(KvsStringW(name.c_str()));
  KVSVariant value;
  value = list;
  setParam(KVS_PARAM_HIDDEN_LAYERS, value);
}

namespace {

// Folds only A to Z, which makes layer lookups ignore case for those letters alone: "Walls-Ä"
// becomes "walls-Ä".
std::u16string LayerKey(const std::u16string& name) {
  std::u16string key = name;
  for (char16_t& c : key)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return key;
}

}  // namespace

HRESULT TestDocumentParams::GetLayerDefinition(const WCHAR* name, KvsLayerDefinition& definition) {
  const std::u16string asked = name ? name : u"";
  // Runs before the lookup, with the name as it was asked for, so the callback may still supply
  // the definition through setLayerDefinition.
  if (onLayerDefinition) onLayerDefinition(asked);
  const auto found = m_layers.find(LayerKey(asked));
  if (found == m_layers.end()) return S_FALSE;
  definition = found->second;
  return S_OK;
}

void TestDocumentParams::setLayerDefinition(const std::u16string& name, const KvsLayerDefinition& definition) {
  m_layers[LayerKey(name)] = definition;
}

HRESULT TestDocumentParams::ApplyTo(IKvDocument* document) {
  TestDocumentParams* other = testDocumentParams(document);
  if (!other) return E_FAIL;
  // Applying to the own document changes nothing. Otherwise both tables are replaced and not
  // merged, so entries that only the target had are lost, while its window and callback are left
  // alone.
  if (other != this) {
    other->m_values = m_values;
    other->m_layers = m_layers;
  }
  return S_OK;
}

HRESULT createTestDocumentParams(IKvObject** object) {
  if (!object) return E_POINTER;
  *object = static_cast<IKvDocumentParams*>(new TestDocumentParams);
  return S_OK;
}

// Gives nullptr for a null document and for parameters of another class, which ApplyTo reports as
// E_FAIL.
TestDocumentParams* testDocumentParams(IKvDocument* document) {
  if (!document) return nullptr;
  return dynamic_cast<TestDocumentParams*>(document->params());
}

// ---- The registry ---------------------------------------------------------------------------------

const std::vector<SampleClass>& sampleRegistry() {
  // Each row gives a name, its class ids, then a sink maker or an object factory, and optionally
  // the database factory and class flags. registerSamples decides by the factory field, so a row
  // fills one of the two and leaves the other null.
  static const std::vector<SampleClass> registry = {
      {"TestShape", {CLSID_TestShape, CLSID_TestShapeGroup16, CLSID_TestShapeGeomObject}, &createTestShapeSink},
      {"TestFormat", {CLSID_TestFormat}, nullptr, &createTestFormat},
      {"TestDimension", {CLSID_TestDimension}, &createTestDimensionSink, nullptr, &CLSID_KvDbDimensionFactory},
      {"TestDocumentParams", {CLSID_KvDocumentParams}, nullptr, &createTestDocumentParams},
      {"TestExtraGeometry", {CLSID_KvExtraGeometry}, nullptr, &createTestExtraGeometry},
      {"TestMeshBody", {CLSID_TestMeshBody}, &createTestMeshBodySink, nullptr, nullptr, KVS_CLASS_FLAG_MESH_BASED},
  };
  return registry;
}

void registerSamples() {
  kvs::testing::kvtyp::RecordingObjManager& manager = kvs::testing::kvtyp::objManager();
  for (const SampleClass& sample : sampleRegistry()) {
    for (const CLSID& classId : sample.classIds) {
      // Class flags are set before the class itself is registered, and only for rows that have
      // some.
      if (sample.classFlags) manager.setClassFlags(classId, sample.classFlags);
      if (sample.factory) {
        // Widens the name character by character, which is right for the plain ASCII names in the
        // table. The string must live until RegisterFactory returns, as only its buffer is passed.
        const std::u16string name(sample.name, sample.name + std::char_traits<char>::length(sample.name));
        manager.RegisterFactory(classId, sample.factory, name.c_str(), -1, 0, 0);
      } else {
        // Rows without a database factory of their own use the general entity factory;
        // TestDimension is the one that names another.
        manager.registerEntityClass(classId, sample.sink, sample.dbFactory ? *sample.dbFactory : CLSID_CKvDbEntityFactory);
      }
    }
  }
}

}  // namespace kvs::testing
