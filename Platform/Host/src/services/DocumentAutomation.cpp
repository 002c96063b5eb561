// The documents' automation objects: made on first ask, kept per document until it is destroyed or
// the host reset, and their look-up of an object's automation object by id.
#include <Host/AcAp.h>
#include <Host/AcAutomation.h>
#include <Host/Testing/AutomationTesting.h>
#include <Host/Testing/HostTesting.h>

#include <Windows/Testing/Testing.h>

#include "module/HostReset.h"
#include "services/AutomationModel.h"
#include "services/HostComObject.h"

#include <map>
#include <new>
#include <set>
#include <string>

namespace {

// Gives each document one automation object, made when GetIDispatch first asks and kept in a
// process-wide map that owns a reference to it. ObjectIdToObject turns an id into a new entity
// object through automationObject. ForgetDocumentAutomation or a host reset drops the map's
// reference, and a separate set marks documents that must answer as having no object.
class DocumentAutomation final
    : public kvs::standin::host::HostComObject<kvs::standin::host::NoLateBinding<IAcadDocument>> {
 public:
  HRESULT ObjectIdToObject(LONG_PTR objectId, IDispatch** object) override {
    AcDbObjectId id;
    id.setFromOldId(objectId);
    const HRESULT hr = kvs::standin::host::AutomationCall("ObjectIdToObject", "ObjectIdToObject", "Document",
                                                          "Document", kvs::testing::host::idName(id));
    if (!object) return E_POINTER;
    *object = nullptr;
    if (hr != S_OK) return hr;
    // Only the null id is refused here; whether another id still names an object is not checked.
    if (id.isNull()) return E_INVALIDARG;
    IUnknown* made = kvs::testing::host::automationObject(id);
    if (!made) return E_OUTOFMEMORY;
    // QueryInterface adds the caller's reference and Release drops the one from creation, leaving
    // a count of 1. If the query fails, that Release deletes the object.
    const HRESULT answer = made->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(object));
    made->Release();
    return answer;
  }

 private:
  const IID& InterfaceId() const override { return IID_IAcadDocument; }
  ~DocumentAutomation() override = default;
};

struct DocumentsState {
  std::map<const AcApDocument*, DocumentAutomation*> objects;  // one reference each
  std::set<const AcApDocument*> absent;

  void Reset() {
    // The map is emptied before the releases, so code reached from a Release finds no entry for an
    // object that is going away.
    auto held = std::move(objects);
    objects.clear();
    for (auto& [document, object] : held) object->Release();
    absent.clear();
  }
};

DocumentsState& State() {
  static auto* state = [] {
    auto* made = new DocumentsState();
    kvs::standin::host::EnsureReset();
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.documentAutomation",
                                  [made] { made->Reset(); });
    return made;
  }();
  return *state;
}

}  // namespace

IDispatch* AcApDocument::GetIDispatch(bool addReference) const {
  DocumentsState& state = State();
  // The absent mark wins over an object already made; that object stays in the map and is answered
  // again once the mark is lifted.
  if (state.absent.count(this)) return nullptr;
  auto found = state.objects.find(this);
  if (found == state.objects.end()) {
    auto* made = new (std::nothrow) DocumentAutomation();
    if (!made) return nullptr;
    found = state.objects.emplace(this, made).first;
  }
  IDispatch* object = found->second;
  // Without addReference the caller only borrows the pointer, which the map's reference keeps
  // alive until the document is forgotten or the host reset.
  if (addReference) object->AddRef();
  return object;
}

namespace kvs::standin::host {

void ForgetDocumentAutomation(const AcApDocument* document) {
  DocumentsState& state = State();
  // The keys are addresses, and a later document may get the same one, so both the mark and the
  // object must go.
  state.absent.erase(document);
  const auto found = state.objects.find(document);
  if (found == state.objects.end()) return;
  DocumentAutomation* object = found->second;
  state.objects.erase(found);
  object->Release();
}

}  // namespace kvs::standin::host

namespace kvs::testing::host {

void setDocumentAutomationPresent(const AcApDocument* document, bool present) {
  if (present)
    State().absent.erase(document);
  else
    State().absent.insert(document);
}

}  // namespace kvs::testing::host
