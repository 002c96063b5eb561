// Reactor registries of the host's services: long transactions, the layout manager and the themes.
#include "services/ServiceReactors.h"

#include <Host/AcDbLayout.h>
#include <Host/AcDbLongTransaction.h>
#include <Host/AdUiTheme.h>

#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include "module/HostReset.h"
#include "module/ReactorList.h"

#include <algorithm>

namespace {

using kvs::standin::host::ReactorList;

template <class Reactor>
ReactorList<Reactor>& Registry(const char* resetName) {
  static auto* reactors = [resetName] {
    auto* made = new ReactorList<Reactor>();
    kvs::standin::host::EnsureReset();
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, resetName, [made] { made->Clear(); });
    return made;
  }();
  return *reactors;
}

ReactorList<AcApLongTransactionReactor>& LongTransactionReactors() {
  return Registry<AcApLongTransactionReactor>("host.longTransactionReactors");
}

ReactorList<AcDbLayoutManagerReactor>& LayoutReactors() {
  return Registry<AcDbLayoutManagerReactor>("host.layoutReactors");
}

}  // namespace

namespace kvs::standin::host {

void NotifyLongTransactionReactors(const char* event, const std::string& args,
                                   const std::function<void(AcApLongTransactionReactor&)>& call) {
  kvs::testing::record("host.events", event, args);
  LongTransactionReactors().Notify(call);
}

void NotifyLayoutReactors(const char* event, const std::string& args,
                          const std::function<void(AcDbLayoutManagerReactor&)>& call) {
  kvs::testing::record("host.events", event, args);
  LayoutReactors().Notify(call);
}

}  // namespace kvs::standin::host

void AcApLongTransactionManager::addReactor(AcApLongTransactionReactor* reactor) {
  kvs::testing::record("host.reactors", "add", "longTransaction");
  LongTransactionReactors().Add(reactor);
}

void AcApLongTransactionManager::removeReactor(AcApLongTransactionReactor* reactor) {
  kvs::testing::record("host.reactors", "remove", "longTransaction");
  LongTransactionReactors().Remove(reactor);
}

void AcDbLayoutManager::addReactor(AcDbLayoutManagerReactor* reactor) {
  kvs::testing::record("host.reactors", "add", "layoutManager");
  LayoutReactors().Add(reactor);
}

void AcDbLayoutManager::removeReactor(AcDbLayoutManagerReactor* reactor) {
  kvs::testing::record("host.reactors", "remove", "layoutManager");
  LayoutReactors().Remove(reactor);
}

AcDbLayoutManager* AcDbHostApplicationServices::layoutManager() const {
  static AcDbLayoutManager manager;
  if (kvs::testing::faults().check("host.layout.manager")) return nullptr;
  return &manager;
}

void CAdUiTheme::RegisterReactor(CAdUiThemeModifiedReactor* reactor) {
  kvs::testing::record("host.reactors", "add", "theme " + kvs::testing::text(m_name));
  if (reactor && !kvsHasReactor(reactor)) m_reactors.push_back(reactor);
}

void CAdUiTheme::UnregisterReactor(CAdUiThemeModifiedReactor* reactor) {
  kvs::testing::record("host.reactors", "remove", "theme " + kvs::testing::text(m_name));
  std::erase(m_reactors, reactor);
}

bool CAdUiTheme::kvsHasReactor(const CAdUiThemeModifiedReactor* reactor) const {
  return std::find(m_reactors.begin(), m_reactors.end(), reactor) != m_reactors.end();
}
