// The platform object base: change marking, erase, update, its stream block, GUID, project nodes and
// the named values as properties.
#include <KvxCtl/KvxCtl.h>

#include <KvxCtl/CDbEntityPrototype.h>

#include <KT/KtWatcher.h>
#include <KvTyp/KvTyp.h>

#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Com.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <cstdio>
#include <new>
#include <stdexcept>

#include "testing/KvxCtlAnswers.h"

namespace kvs::testing::kvxctl {

PrototypeAnswers& prototypeAnswers() {
  return kvs::standin::kvxctl::PerTestAnswers<PrototypeAnswers>("kvxctl.object");
}

EntityPrototypeAnswers& entityPrototypeAnswers() {
  return kvs::standin::kvxctl::PerTestAnswers<EntityPrototypeAnswers>("kvxctl.entityPrototype");
}

}  // namespace kvs::testing::kvxctl

namespace {

constexpr const char* kChannel = "kvxctl.object";

// The scripted answer, or the default when none is set (programs never script).
HRESULT Answer(const std::optional<HRESULT>& scripted, HRESULT standard) {
  return scripted ? *scripted : standard;
}

int FindName(const KvsArray<KvsStringW>& names, const KvsStringW& name) {
  for (int i = 0; i < names.GetSize(); ++i)
    if (names[i] == name) return i;
  return -1;
}

}  // namespace

// ---- Changes, erase, update ----

HRESULT CDbObjectPrototype::writeEnabled(DWORD flags) {
  m_lStatus |= KVS_DB_CHANGED;
  markHostModified();
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(flags));
  kvs::testing::record(kChannel, "writeEnabled", text);
  return S_OK;
}

HRESULT CDbObjectPrototype::OnErase() {
  kvs::testing::record(kChannel, "OnErase", "");
  return S_OK;
}

HRESULT CDbObjectPrototype::erase() {
  OnErase();
  return Answer(kvs::testing::kvxctl::prototypeAnswers().erase, S_OK);
}

HRESULT CDbObjectPrototype::update() {
  if (kvs::testing::active()) kvs::testing::kvxctl::prototypeAnswers().updates.push_back(m_lStatus);
  const HRESULT standard = (m_lStatus & KVS_DB_CHANGED) ? S_OK : S_FALSE;
  return Answer(kvs::testing::kvxctl::prototypeAnswers().update, standard);
}

HRESULT CDbObjectPrototype::removeFromDocument() {
  kvs::testing::record(kChannel, "removeFromDocument", "");
  return Answer(kvs::testing::kvxctl::prototypeAnswers().removeFromDocument, S_OK);
}

HRESULT CDbObjectPrototype::getCopy(MComQIPtr<IKvDbObject, &IID_IKvDbObject>& copy) {
  copy = nullptr;
  return E_NOTIMPL;
}

HRESULT CDbObjectPrototype::onSystemEvent(std::int32_t event, WPARAM wParam, LPARAM lParam) {
  char text[64];
  std::snprintf(text, sizeof text, "%d %llu %lld", static_cast<int>(event), static_cast<unsigned long long>(wParam),
                static_cast<long long>(lParam));
  kvs::testing::record(kChannel, "onSystemEvent", text);
  return S_OK;
}

// ---- The stream block ----

HRESULT CDbObjectPrototype::write(IKvsStream* pStream) {
  if (!pStream) return E_POINTER;
  if (kvs::testing::active()) {
    const auto& scripted = kvs::testing::kvxctl::prototypeAnswers().write;
    if (scripted) return *scripted;
  }
  HRESULT hr = pStream->putVersion(1, 0);
  if (SUCCEEDED(hr)) hr = pStream->writeWorkID(m_ID);
  if (SUCCEEDED(hr)) hr = pStream->writeGuid(m_guid);
  if (SUCCEEDED(hr)) hr = pStream->writeStringArray(m_xdataNames);
  if (SUCCEEDED(hr)) hr = pStream->writeVariantArray(m_xdataValues);
  if (SUCCEEDED(hr)) hr = writeRedefinitions(pStream);
  if (SUCCEEDED(hr)) hr = pStream->writeVersionBlockEnd();
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CDbObjectPrototype::parseBlock(IKvsStream* pStream, ReadBlock& block) {
  std::int32_t major = 0;
  HRESULT hr = pStream->getVersion(&major);
  if (FAILED(hr)) return hr;
  if (major != 1) return KVS_E_STREAM_FORMAT;
  hr = pStream->readWorkID(block.id);
  if (SUCCEEDED(hr)) hr = pStream->readGuid(block.guid);
  if (SUCCEEDED(hr)) hr = pStream->readStringArray(block.names);
  if (SUCCEEDED(hr)) hr = pStream->readVariantArray(block.values);
  if (SUCCEEDED(hr) && block.names.GetSize() != block.values.GetSize()) hr = KVS_E_STREAM_FORMAT;
  if (SUCCEEDED(hr)) hr = parseRedefinitions(pStream, block.redefinitions);
  if (SUCCEEDED(hr)) hr = pStream->readVersionBlockEnd();
  return hr;
}

namespace {

// Hears a block's first parse in place of the reader's watcher and notes what a parse under that watcher
// would tell it: the ids read (answered unchanged; the first one's flags and the stream position right
// after it are kept) and the begin and end notices with the object they name. Only a parse that met the
// block's own work id and nothing else, with the begin notice before it and the end notice after it
// when the block starts or ends the data, can be told to the reader's watcher without a second parse.
class BlockIdsNotes final : public KtStreamIdsWatcher {
 public:
  explicit BlockIdsNotes(IKvsStream* stream) : m_stream(stream) { Start(); }
  ~BlockIdsNotes() override {
    if (IsStarted()) Stop();
  }

  HRESULT OnReadBegin(IKvObject* stream) override {
    if (m_notices++ != 0) m_other = true;
    m_began = stream;
    return S_OK;
  }
  HRESULT OnReadEnd(IKvObject* stream) override {
    if (m_ids != 1 || m_ended) m_other = true;
    ++m_notices;
    m_ended = stream;
    return S_OK;
  }
  HRESULT OnId(kvsWorkID&, DWORD) override {
    m_other = true;
    return S_OK;
  }
  HRESULT OnIdRead(kvsWorkID&, DWORD flags) override {
    ++m_notices;
    if (m_ids++ != 0 || m_ended) {
      m_other = true;
      return S_OK;
    }
    m_flags = flags;
    m_afterId = m_stream->getPosition();
    return S_OK;
  }

  // True when the parse heard the one id, at most a begin notice before it and an end notice after it.
  bool OneIdOnly() const { return m_ids == 1 && !m_other; }
  IKvObject* Began() const { return m_began; }
  IKvObject* Ended() const { return m_ended; }
  DWORD Flags() const { return m_flags; }
  DWORD AfterId() const { return m_afterId; }

 private:
  IKvsStream* m_stream;
  int m_notices = 0;
  int m_ids = 0;
  bool m_other = false;
  IKvObject* m_began = nullptr;
  IKvObject* m_ended = nullptr;
  DWORD m_flags = 0;
  DWORD m_afterId = 0;
};

// The watcher hears a work id as the stream's id read tells it: the id as the watcher leaves it, or the
// watcher's failure. A thrown platform code is answered as the code (the id is then not handed out: the
// block keeps a null id), running out of memory as E_OUTOFMEMORY; any other exception goes on.
HRESULT TellWorkId(KtStreamIdsWatcher& watcher, kvsWorkID& id, DWORD flags) {
  kvsWorkID heard = id;
  try {
    const HRESULT hr = watcher.OnIdRead(heard, flags);
    if (FAILED(hr)) return hr;
  } catch (KvsThrowCode code) {
    id = kvsWorkID();
    return code;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  id = heard;
  return S_OK;
}

// Tells the watcher what a second parse of the block would have told it, each notice with the stream at
// the position that parse would have had: the begin notice at the block's start, the id right after its
// item, the end notice at the block's end (where the stream is left). The id's answer is returned.
HRESULT TellNotes(KtStreamIdsWatcher& watcher, const BlockIdsNotes& notes, kvsWorkID& id, IKvsStream* stream,
                  DWORD start) {
  const DWORD end = stream->getPosition();
  if (notes.Began()) {
    stream->setPosition(start, -1);
    watcher.OnReadBegin(notes.Began());
  }
  stream->setPosition(notes.AfterId(), -1);
  const HRESULT hr = TellWorkId(watcher, id, notes.Flags());
  if (FAILED(hr)) return hr;
  stream->setPosition(end, -1);
  if (notes.Ended()) watcher.OnReadEnd(notes.Ended());
  return hr;
}

}  // namespace

// With an ids watcher current the block is parsed first with the watcher's notices held back, so that a
// block that fails tells the watcher nothing. When that parse met only the block's own work id, the
// watcher then hears it (with the begin and end notices of the stream's data) as a second parse would
// tell it; otherwise the block is parsed again under the watcher. A failure puts the stream back at the
// block's start.
HRESULT CDbObjectPrototype::readBlock(IKvsStream* pStream, ReadBlock& block) {
  if (kvs::testing::active()) {
    const kvs::testing::kvxctl::PrototypeAnswers& answers = kvs::testing::kvxctl::prototypeAnswers();
    if (answers.readThrows) throw std::runtime_error("platform object read failed (test control)");
    if (answers.read) return *answers.read;
  }
  if (!pStream || pStream->getCurrentTagType() != kMST_Version) return KVS_E_STREAM_FORMAT;
  const DWORD start = pStream->getPosition();
  if (KtStreamIdsWatcher* watcher = KtStreamIdsWatcher::Current()) {
    BlockIdsNotes notes(pStream);
    const HRESULT checked = parseBlock(pStream, block);
    notes.Stop();
    if (FAILED(checked)) {
      pStream->setPosition(start, -1);
      return checked;
    }
    if (notes.OneIdOnly()) {
      const HRESULT heard = TellNotes(*watcher, notes, block.id, pStream, start);
      if (FAILED(heard)) {
        pStream->setPosition(start, -1);
        return heard;
      }
      block.parsed = true;
      return S_OK;
    }
    pStream->setPosition(start, -1);
    block = ReadBlock();
  }
  const HRESULT hr = parseBlock(pStream, block);
  if (FAILED(hr)) {
    pStream->setPosition(start, -1);
    return hr;
  }
  block.parsed = true;
  return S_OK;
}

void CDbObjectPrototype::takeOverBlock(ReadBlock& block) {
  if (!block.parsed) return;
  m_ID = block.id;
  m_guid = block.guid;
  m_xdataNames.Swap(block.names);
  m_xdataValues.Swap(block.values);
  delete m_pRedefinitions;
  m_pRedefinitions = block.redefinitions.release();
}

// The block is taken over whole; a failure leaves the object as it was.
HRESULT CDbObjectPrototype::read(IKvsStream* pStream) {
  ReadBlock block;
  const HRESULT hr = readBlock(pStream, block);
  if (FAILED(hr)) return hr;
  takeOverBlock(block);
  return S_OK;
}

HRESULT CDbObjectPrototype::read_version1(IKvsStream* /*pStream*/) {
  return E_NOTIMPL;
}

// ---- GUID and handle ----

HRESULT CDbObjectPrototype::setGUID(const GUID& guid) {
  m_guid = guid;
  return S_OK;
}

HRESULT CDbObjectPrototype::getGUID(GUID& guid) {
  guid = m_guid;
  return S_OK;
}

HRESULT CDbObjectPrototype::checkGUID() {
  if (m_guid != GUID_NULL) return S_FALSE;
  kvsWorkID fresh;
  const HRESULT hr = fresh.Generate();
  if (FAILED(hr)) return hr;
  m_guid = fresh.guid;
  return S_OK;
}

HRESULT CDbObjectPrototype::getHandle(KvsStringW& handle) {
  WCHAR text[40];
  if (StringFromGUID2(m_ID.guid, text, 40) == 0) return E_FAIL;
  handle = text;
  return S_OK;
}

HRESULT CDbObjectPrototype::setParent(IKvDbObject* parent) {
  return setParentID(parent ? parent->getWorkID() : kvsWorkID());
}

std::int32_t CDbObjectPrototype::resolveStyleNumber(std::int32_t argument) {
  if (gpKvStyleManager) m_styleNumber = gpKvStyleManager->getStandard(argument);
  return m_styleNumber;
}

// ---- Albums and project nodes ----

MComQIPtr<IKvPropertySource, &IID_IKvPropertySource> CDbObjectPrototype::getAlbumsNode() {
  return MComQIPtr<IKvPropertySource, &IID_IKvPropertySource>();
}

HRESULT CDbObjectPrototype::setAlbumsNode(IKvPropertySource* /*node*/) {
  return S_FALSE;
}

MComQIPtr<IKvObject, &IID_IKvObject> CDbObjectPrototype::getPrjNode(const WCHAR* name) {
  MComQIPtr<IKvObject, &IID_IKvObject> node;
  if (!name) return node;
  if (const MObjPtr<IKvObject>* held = m_prjNodes.PLookup(name)) node = held->p;
  return node;
}

HRESULT CDbObjectPrototype::setPrjNode(const WCHAR* name, IKvObject* node) {
  if (!name) return E_INVALIDARG;
  if (!node) return m_prjNodes.RemoveKey(name) ? S_OK : S_FALSE;
  m_prjNodes[name] = node;
  return S_OK;
}

HRESULT CDbObjectPrototype::getAllPrjNodes(KvsArray<KvsStringW>& names) {
  names.RemoveAll();
  KVSPOSITION position = m_prjNodes.GetStartPosition();
  while (position) {
    const KvsStringW* name = nullptr;
    MObjPtr<IKvObject>* node = nullptr;
    m_prjNodes.GetNextAssoc(position, name, node);
    names.Add(*name);
  }
  return names.GetSize() > 0 ? S_OK : S_FALSE;
}

HRESULT CDbObjectPrototype::updateProjectData() {
  return S_FALSE;
}

// ---- The named values as properties ----

HRESULT CDbObjectPrototype::getProperties(KvsArray<KvsStringW>& names, DWORD /*flags*/) {
  names = m_xdataNames;
  return S_OK;
}

namespace {
// The type bit of the entity base's real properties "Scale" and "DimScale".
constexpr DWORD kRealScaleProperty = 0x2000;

// The entity base's member behind a real scale property; null for any other name or type, and for an
// object that is no entity.
double* RealScale(CDbObjectPrototype* object, const KvsStringW& name, DWORD flags) {
  if (!(flags & kRealScaleProperty)) return nullptr;
  auto* entity = dynamic_cast<CDbEntityPrototype*>(object);
  if (!entity) return nullptr;
  if (name == KvsStringW(u"Scale")) return &entity->m_scale;
  if (name == KvsStringW(u"DimScale")) return &entity->m_dimScale;
  return nullptr;
}
}  // namespace

// "Scale" and "DimScale" with the real-scale type are the entity base's two real values (what its
// getScale and getDimScale answer); every other name is a named value.
HRESULT CDbObjectPrototype::getProperty(const KvsStringW& name, DWORD flags, KVSVariant& value) {
  if (const double* scale = RealScale(this, name, flags)) {
    value = *scale;
    return S_OK;
  }
  const int index = FindName(m_xdataNames, name);
  if (index < 0) {
    value.Clear();
    return E_INVALIDARG;
  }
  value = m_xdataValues[index];
  return S_OK;
}

HRESULT CDbObjectPrototype::setProperty(const KvsStringW& name, DWORD flags, const KVSVariant& value) {
  if (double* scale = RealScale(this, name, flags)) {
    *scale = static_cast<double>(value);
    return S_OK;
  }
  const int index = FindName(m_xdataNames, name);
  if (index >= 0) {
    m_xdataValues[index] = value;
  } else {
    m_xdataNames.Add(name);
    m_xdataValues.Add(value);
  }
  m_lStatus |= KVS_DB_XDATA_CHANGED;
  return S_OK;
}

HRESULT CDbObjectPrototype::getPropertyInfo(const KvsStringW& /*name*/, DWORD /*flags*/, KvPropertyInfo& /*info*/) {
  return E_NOTIMPL;
}
