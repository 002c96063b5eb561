// The platform entity base: the property cache setters, highlight, and the geometry queries and the
// stream block over the entity part's list.
#include <KvxCtl/CBaseStdGeometry.h>
#include <KvxCtl/CDbEntityPrototype.h>
#include <KvxCtl/KvGripData.h>

#include <KT/KtWatcher.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypStream.h>

#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

constexpr const char* kChannel = "kvxctl.object";
// The stream block's minor version from which a standard geometry part's lists follow its own data.
constexpr std::int32_t kMinorWithGeometry = 1;

kvs::testing::kvxctl::EntityPrototypeAnswers& Scripted() {
  return kvs::testing::kvxctl::entityPrototypeAnswers();
}

// Notes a common property setter's call for the tests.
void RecordSet(const std::string& call) {
  if (kvs::testing::active()) Scripted().propertySets.push_back(call);
}

// The standard geometry part an entity part is, or null. A cross-cast that fails searches the part's
// whole class tree, and every block written or read makes one; its answer depends only on the part's
// class and on where the part sits in its whole object, so the last answer is kept and reused.
CBaseStdGeometry* StdGeometryOf(IKvEntity* part) {
  if (!part) return nullptr;
  struct Answer {
    const std::type_info* type = nullptr;
    std::ptrdiff_t partAt = 0;       // the part's place in its whole object
    std::ptrdiff_t geometryAt = -1;  // the geometry's place, -1 for none
  };
  thread_local Answer last;
  const std::type_info& type = typeid(*part);
  const char* whole = static_cast<const char*>(dynamic_cast<const void*>(part));
  const std::ptrdiff_t partAt = reinterpret_cast<const char*>(part) - whole;
  if (!last.type || *last.type != type || last.partAt != partAt) {
    auto* geometry = dynamic_cast<CBaseStdGeometry*>(part);
    last = {&type, partAt, geometry ? reinterpret_cast<const char*>(geometry) - whole : -1};
    return geometry;
  }
  if (last.geometryAt < 0) return nullptr;
  return reinterpret_cast<CBaseStdGeometry*>(const_cast<char*>(whole) + last.geometryAt);
}

// The entity part's lists as one: the covering list, then the second list of an IKvCdEntity part.
void CollectLists(IKvEntity& sink, kvsGeomEntArray& list) {
  list.Append(sink.covering());
  if (auto* cd = dynamic_cast<IKvCdEntity*>(&sink)) list.Append(cd->m_coveringItems);
}

// The defining points of one item.
void ItemPoints(const KvsEntityGeometry& item, KvsArray<KvGePoint3d>& points) {
  switch (item.geometryType()) {
    case KvsEntityGeometry::kPoint:
      points.Add(item.point());
      return;
    case KvsEntityGeometry::kText:
      points.Add(item.text().position());
      return;
    case KvsEntityGeometry::kCircArc:
      points.Add(item.circarc().center());
      break;
    default:
      break;
  }
  if (const KvGeCurve3d* curve = item.asCurve()) {
    KvGePoint3d point;
    if (curve->hasStartPoint(point)) points.Add(point);
    if (curve->hasEndPoint(point) && !curve->isClosed()) points.Add(point);
  }
}

}  // namespace

// ---- Own slots ----

HRESULT CDbEntityPrototype::moveGripPoints(const KvsArray<std::int32_t>& indices, const KvGeVector3d& offset,
                                           bool stretch) {
  if (kvs::testing::active())
    Scripted().gripMoves.push_back({std::vector<std::int32_t>(indices.GetData(), indices.GetData() + indices.GetSize()),
                                  offset, stretch, m_lStatus});
  if (const auto& scripted = Scripted().moveGripPoints) return scripted(*this);
  if (!m_pSink.p) return E_NOTIMPL;
  writeEnabled(0);
  kvsGeomEntArray& list = m_pSink->covering();
  const KvGeMatrix3d move = KvGeMatrix3d::translation(offset);
  for (int i = 0; i < indices.GetSize(); ++i)
    if (indices[i] >= 0 && indices[i] < list.GetSize()) list[indices[i]].transformBy(move);
  m_lStatus |= KVS_DB_BOUND_DIRTY;
  return S_OK;
}

HRESULT CDbEntityPrototype::updateBound() {
  m_bound = kvsBoundBlock(true);
  if (m_pSink.p) {
    kvsGeomEntArray list;
    CollectLists(*m_pSink.p, list);
    if (list.GetSize() > 0) m_bound = list.getBoundBlock();
  }
  m_lStatus &= ~KVS_DB_BOUND_DIRTY;
  return m_bound.isValid() ? S_OK : S_FALSE;
}

// ---- Property cache ----

HRESULT CDbEntityPrototype::setLayer(const WCHAR* name) {
  RecordSet("setLayer " + kvs::standin::ToUtf8(name ? std::u16string(name) : std::u16string()));
  writeEnabled(0);
  m_propCache.setSProperty(kGEP_LayerName, KvsStringW(name ? name : u""));
  return S_OK;
}

HRESULT CDbEntityPrototype::setColor(DWORD colour) {
  char text[32];
  std::snprintf(text, sizeof text, "setColor 0x%08X", static_cast<unsigned>(colour));
  RecordSet(text);
  writeEnabled(0);
  m_propCache.setIProperty(kGEP_Color, static_cast<std::int32_t>(colour));
  return S_OK;
}

HRESULT CDbEntityPrototype::setLinetype(std::int32_t code) {
  RecordSet("setLinetype " + std::to_string(code));
  writeEnabled(0);
  m_propCache.setIProperty(kGEP_LinetypeCode, code);
  m_propCache.removeProperty(kGEP_LinetypeName);
  return S_OK;
}

HRESULT CDbEntityPrototype::setLinetypeName(const WCHAR* name) {
  writeEnabled(0);
  m_propCache.setSProperty(kGEP_LinetypeName, KvsStringW(name ? name : u""));
  m_propCache.removeProperty(kGEP_LinetypeCode);
  return S_OK;
}

HRESULT CDbEntityPrototype::setLinetypeScale(double scale) {
  writeEnabled(0);
  m_propCache.setRProperty(kGEP_LinetypeScale, scale);
  return S_OK;
}

HRESULT CDbEntityPrototype::setLineWeight(std::int32_t lineweight) {
  RecordSet("setLineWeight " + std::to_string(lineweight));
  writeEnabled(0);
  m_propCache.setIProperty(kGEP_LineWeight, lineweight);
  return S_OK;
}

HRESULT CDbEntityPrototype::setHyperlinks(const KvsArray<KvHyperlink>& hyperlinks) {
  writeEnabled(0);
  m_hyperlinks.RemoveAll();
  m_hyperlinks.Append(hyperlinks);
  m_lStatus |= KVS_DB_HYPERLINKS_SET;
  return S_OK;
}

HRESULT CDbEntityPrototype::setScale(double scale) {
  writeEnabled(0);
  m_scale = scale;
  return S_OK;
}

HRESULT CDbEntityPrototype::setDimScale(double scale) {
  writeEnabled(0);
  m_dimScale = scale;
  return S_OK;
}

HRESULT CDbEntityPrototype::setVisibility(std::int32_t visibility) {
  writeEnabled(0);
  m_visibility = visibility;
  return S_OK;
}

// ---- Geometry ----

HRESULT CDbEntityPrototype::getMatrix(KvGeMatrix3d& matrix) {
  matrix.setToIdentity();
  if (!m_pSink.p) return E_FAIL;
  KvGeMatrix3d own;
  if (SUCCEEDED(m_pSink->getMatrix(own))) matrix = own;
  return S_OK;
}

HRESULT CDbEntityPrototype::transform(const KvGeMatrix3d& matrix) {
  if (const auto& scripted = Scripted().transform) return *scripted;
  if (!m_pSink.p) return E_NOTIMPL;
  writeEnabled(0);
  m_pSink->transformBy(matrix);
  m_lStatus |= KVS_DB_BOUND_DIRTY;
  return S_OK;
}

HRESULT CDbEntityPrototype::onGetGripPoints(KvsArray<KvGripData*>& grips, double viewUnitSize, std::int32_t gripSize,
                                            const KvGeVector3d& viewDirection, std::int32_t flags) {
  auto* source = dynamic_cast<KvGripSource*>(m_pSink.p);
  if (!source) return E_NOTIMPL;
  return source->getGripData(grips, viewUnitSize, gripSize, viewDirection, flags);
}

HRESULT CDbEntityPrototype::onMoveGripPointsAt(const KvsArray<KvGripData*>& grips, const KvGeVector3d& offset,
                                               std::int32_t flags) {
  auto* source = dynamic_cast<KvGripSource*>(m_pSink.p);
  if (!source) return E_NOTIMPL;
  return source->moveGripData(grips, offset, flags);
}

HRESULT CDbEntityPrototype::getBoundingBox(kvsBoundBlock& box) {
  if (const auto& scripted = Scripted().boundingBox) {
    if (SUCCEEDED(*scripted) && Scripted().box) box = *Scripted().box;
    return *scripted;
  }
  if ((m_lStatus & KVS_DB_BOUND_DIRTY) != 0) updateBound();
  if (!m_bound.isValid()) {
    box.invalidate();
    return E_FAIL;
  }
  box = m_bound;
  return S_OK;
}

HRESULT CDbEntityPrototype::ListPoints(KvsArray<KvGePoint3d>& points) {
  if (!m_pSink.p) return E_NOTIMPL;
  kvsGeomEntArray list;
  CollectLists(*m_pSink.p, list);
  const int before = points.GetSize();
  for (int i = 0; i < list.GetSize(); ++i) ItemPoints(list[i], points);
  return points.GetSize() > before ? S_OK : S_FALSE;
}

HRESULT CDbEntityPrototype::getOsnapPoints(std::int32_t /*mode*/, const KvGePoint3d& /*pickPoint*/,
                                           const KvGePoint3d& /*lastPoint*/, KvsArray<KvGePoint3d>& points) {
  if (const auto& scripted = Scripted().osnapPoints) {
    if (SUCCEEDED(*scripted)) points.Append(Scripted().points);
    return *scripted;
  }
  return ListPoints(points);
}

HRESULT CDbEntityPrototype::getGripPoints(KvsArray<KvGePoint3d>& points, bool /*stretch*/, bool /*baseOnly*/) {
  if (const auto& scripted = Scripted().gripPoints) {
    if (SUCCEEDED(*scripted)) points.Append(Scripted().points);
    return *scripted;
  }
  return ListPoints(points);
}

HRESULT CDbEntityPrototype::getContextMenu(KvsArray<ContextCommandEntry>& commands) {
  commands.RemoveAll();
  if (const auto& scripted = Scripted().contextMenu) return scripted(*this, commands);
  return S_FALSE;
}

HRESULT CDbEntityPrototype::explode(kvsGeomEntArray& pieces) {
  if (const auto& scripted = Scripted().explode) {
    if (SUCCEEDED(*scripted)) pieces.Append(Scripted().pieces);
    return *scripted;
  }
  if (!m_pSink.p || m_pSink->covering().GetSize() == 0) return E_NOTIMPL;
  pieces.Append(m_pSink->covering());
  return S_OK;
}

HRESULT CDbEntityPrototype::highlight(bool on, DWORD marker) {
  if (on) {
    m_lStatus |= KVS_DB_HIGHLIGHTED;
    m_highlightMarker = marker;
  } else {
    m_lStatus &= ~KVS_DB_HIGHLIGHTED;
    m_highlightMarker = KVS_HIGHLIGHT_MARKER_NONE;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%d 0x%X", on ? 1 : 0, static_cast<unsigned>(marker));
  kvs::testing::record(kChannel, "highlight", text);
  return S_OK;
}

HRESULT CDbEntityPrototype::getParamAtPoint(const KvGePoint3d& /*point*/, KvGeometryParam& /*param*/) {
  return E_NOTIMPL;
}

HRESULT CDbEntityPrototype::getPointAtParam(const KvGeometryParam& /*param*/, KvGePoint3d& /*point*/,
                                            KvsEntityGeometry* /*geometry*/) {
  return E_NOTIMPL;
}

// ---- Properties ----

HRESULT CDbEntityPrototype::getProperties(KvsArray<KvsStringW>& names, DWORD flags) {
  KvsArray<KvsStringW> own;
  if (m_pSink.p && SUCCEEDED(m_pSink->getProperties(own, flags))) {
    const HRESULT hr = CDbObjectPrototype::getProperties(names, flags);
    if (FAILED(hr)) return hr;
    own.Append(names);
    names.Swap(own);
    return S_OK;
  }
  return CDbObjectPrototype::getProperties(names, flags);
}

HRESULT CDbEntityPrototype::getProperty(const KvsStringW& name, DWORD flags, KVSVariant& value) {
  if (m_pSink.p && SUCCEEDED(m_pSink->getProperty(name, flags, value))) return S_OK;
  return CDbObjectPrototype::getProperty(name, flags, value);
}

HRESULT CDbEntityPrototype::setProperty(const KvsStringW& name, DWORD flags, const KVSVariant& value) {
  if (m_pSink.p && SUCCEEDED(m_pSink->setProperty(name, flags, value))) return S_OK;
  return CDbObjectPrototype::setProperty(name, flags, value);
}

// ---- The stream block ----

HRESULT CDbEntityPrototype::write(IKvsStream* pStream) {
  if (!pStream) return E_POINTER;
  HRESULT hr = CDbObjectPrototype::write(pStream);
  if (FAILED(hr)) return hr;
  KvsArray<KvsStringW> names, descriptions, locations;
  for (int i = 0; i < m_hyperlinks.GetSize(); ++i) {
    names.Add(m_hyperlinks[i].m_name);
    descriptions.Add(m_hyperlinks[i].m_description);
    locations.Add(m_hyperlinks[i].m_subLocation);
  }
  hr = pStream->putVersion(1, kMinorWithGeometry);
  if (SUCCEEDED(hr)) hr = pStream->writeInt(m_visibility);
  if (SUCCEEDED(hr)) hr = pStream->writeDouble(m_scale);
  if (SUCCEEDED(hr)) hr = pStream->writeDouble(m_dimScale);
  if (SUCCEEDED(hr)) hr = pStream->writeStringArray(names);
  if (SUCCEEDED(hr)) hr = pStream->writeStringArray(descriptions);
  if (SUCCEEDED(hr)) hr = pStream->writeStringArray(locations);
  if (SUCCEEDED(hr)) hr = pStream->writeBool(m_pSink.p != nullptr);
  if (SUCCEEDED(hr) && m_pSink.p) {
    hr = m_pSink->write(pStream);
    if (hr == E_NOTIMPL) hr = S_OK;
  }
  // A standard geometry part writes only its version: its geometry and shown lists follow here.
  auto* geometry = StdGeometryOf(m_pSink.p);
  if (SUCCEEDED(hr)) hr = pStream->writeBool(geometry != nullptr);
  if (SUCCEEDED(hr) && geometry) hr = pStream->writeGeometryList(geometry->m_2dOriginalCache);
  if (SUCCEEDED(hr) && geometry) hr = pStream->writeGeometryList(geometry->covering());
  if (SUCCEEDED(hr)) hr = pStream->writeVersionBlockEnd();
  return FAILED(hr) ? hr : S_OK;
}

namespace {

// The scratch streams of the kept part states, emptied and used again: making and freeing a stream for
// every block read costs more than the part's write into it. Per thread, a few at most (a part's read
// may read blocks of its own); a stream that anyone else still holds is not taken back.
class ScratchStreams {
 public:
  // An empty stream in the mode of a new one.
  static HRESULT Take(KvsStreamPtr& stream) {
    std::vector<KvsStreamPtr>& free = Free();
    if (free.empty()) {
      const HRESULT hr = kvsCreateStream(stream);
      if (FAILED(hr)) return hr;
      if (!stream.p) return E_FAIL;
      NewMode() = stream->getMode();
      return S_OK;
    }
    stream = free.back();
    free.pop_back();
    static const BYTE kNone = 0;
    stream->setMode(NewMode());
    return stream->setStreamRawData(&kNone, 0);
  }

  // Takes the stream back (when nobody else holds it) and empties the holder.
  static void GiveBack(KvsStreamPtr& stream) {
    if (!stream.p) return;
    std::vector<KvsStreamPtr>& free = Free();
    stream->AddRef();
    if (stream->Release() == 1 && free.size() < kMost) free.push_back(stream);
    stream = nullptr;
  }

 private:
  static constexpr std::size_t kMost = 4;
  static std::vector<KvsStreamPtr>& Free() {
    thread_local std::vector<KvsStreamPtr> free;
    return free;
  }
  static DWORD& NewMode() {
    thread_local DWORD mode = 0;
    return mode;
  }
};

// What the entity part's read may change, kept so that a block refused after that read leaves the part
// as it was. A standard geometry part keeps its item, both lists and its modified flag; any other part
// its state as its own write gives it, in a scratch stream (ids told to no watcher).
class PartState {
 public:
  PartState(IKvEntity& part, CBaseStdGeometry* geometry) : m_part(part), m_geometry(geometry) {}
  ~PartState() { ScratchStreams::GiveBack(m_scratch); }
  PartState(const PartState&) = delete;
  PartState& operator=(const PartState&) = delete;

  HRESULT Keep() {
    if (m_geometry) {
      m_items = m_geometry->m_2dOriginalCache;
      m_shown = m_geometry->covering();
      m_modified = m_geometry->m_modified;
      return S_OK;
    }
    KtStreamIdsQuiet quiet;
    HRESULT hr = ScratchStreams::Take(m_scratch);
    if (SUCCEEDED(hr)) hr = m_part.write(m_scratch.p);
    if (hr == E_NOTIMPL) ScratchStreams::GiveBack(m_scratch);  // the part files nothing: its read changes nothing
    return hr == E_NOTIMPL ? S_OK : hr;
  }

  void PutBack() {
    if (m_geometry) {
      m_geometry->m_2dOriginalCache = m_items;
      m_geometry->covering() = m_shown;
      m_geometry->m_modified = m_modified;
      return;
    }
    if (!m_scratch.p) return;
    KtStreamIdsQuiet quiet;
    m_scratch->resetRead();
    m_part.read(m_scratch.p);
  }

 private:
  IKvEntity& m_part;
  CBaseStdGeometry* m_geometry;
  kvsGeomEntArray m_items, m_shown;
  bool m_modified = false;
  KvsStreamPtr m_scratch;
};

}  // namespace

// The object base's block is parsed first and taken over, with the entity's own fields, only when the
// whole block has read. A refusal puts back what the entity part's read changed and the stream at the
// block's start.
HRESULT CDbEntityPrototype::read(IKvsStream* pStream) {
  if (!pStream) return E_POINTER;
  const DWORD start = pStream->getPosition();
  ReadBlock base;
  HRESULT hr = readBlock(pStream, base);
  if (FAILED(hr)) return hr;
  // On the stack: a heap block made and freed for every object read would stir the heap in between.
  std::optional<PartState> part;
  const auto refuse = [&](HRESULT failure) {
    if (part) part->PutBack();
    pStream->setPosition(start, -1);
    return failure;
  };
  if (pStream->getCurrentTagType() != kMST_Version) return refuse(KVS_E_STREAM_FORMAT);
  std::int32_t major = 0, minor = 0;
  hr = pStream->getVersion(&major, &minor);
  if (FAILED(hr)) return refuse(hr);
  if (major != 1) return refuse(KVS_E_STREAM_FORMAT);
  std::int32_t visibility = 0;
  double scale = 1.0, dimScale = 1.0;
  KvsArray<KvsStringW> names, descriptions, locations;
  bool sinkData = false;
  hr = pStream->readInt(visibility);
  if (SUCCEEDED(hr)) hr = pStream->readDouble(scale);
  if (SUCCEEDED(hr)) hr = pStream->readDouble(dimScale);
  if (SUCCEEDED(hr)) hr = pStream->readStringArray(names);
  if (SUCCEEDED(hr)) hr = pStream->readStringArray(descriptions);
  if (SUCCEEDED(hr)) hr = pStream->readStringArray(locations);
  if (SUCCEEDED(hr) && (descriptions.GetSize() != names.GetSize() || locations.GetSize() != names.GetSize()))
    hr = KVS_E_STREAM_FORMAT;
  if (SUCCEEDED(hr)) hr = pStream->readBool(sinkData);
  if (FAILED(hr)) return refuse(hr);
  // Data written by an entity part that this object no longer has cannot be skipped: refused.
  if (sinkData && !m_pSink.p) return refuse(KVS_E_STREAM_FORMAT);
  auto* geometry = StdGeometryOf(m_pSink.p);
  if (sinkData) {
    part.emplace(*m_pSink.p, geometry);
    hr = part->Keep();
    if (FAILED(hr)) {
      part.reset();
      return refuse(hr);
    }
    hr = m_pSink->read(pStream);
    if (hr == E_NOTIMPL) hr = S_OK;
    if (FAILED(hr)) return refuse(hr);
  }
  // From minor version 1 a standard geometry part's lists follow; a block of minor version 0 leaves
  // them as they are.
  bool geometryData = false;
  kvsGeomEntArray items, shown;
  if (minor >= kMinorWithGeometry) {
    hr = pStream->readBool(geometryData);
    if (FAILED(hr)) return refuse(hr);
    if (geometryData && !geometry) return refuse(KVS_E_STREAM_FORMAT);
    if (geometryData) {
      hr = pStream->readGeometryList(items);
      if (SUCCEEDED(hr)) hr = pStream->readGeometryList(shown);
      if (FAILED(hr)) return refuse(hr);
      // The object carries exactly one geometry item.
      if (items.GetSize() != 1) return refuse(KVS_E_STREAM_FORMAT);
    }
  }
  hr = pStream->readVersionBlockEnd();
  if (FAILED(hr)) return refuse(hr);
  takeOverBlock(base);
  if (geometryData) {
    geometry->m_2dOriginalCache.Swap(items);
    geometry->covering().Swap(shown);
  }
  m_visibility = visibility;
  m_scale = scale;
  m_dimScale = dimScale;
  m_hyperlinks.RemoveAll();
  for (int i = 0; i < names.GetSize(); ++i) {
    KvHyperlink link;
    link.m_name = names[i];
    link.m_description = descriptions[i];
    link.m_subLocation = locations[i];
    m_hyperlinks.Add(link);
  }
  m_lStatus |= KVS_DB_BOUND_DIRTY;
  return S_OK;
}
