// Notifications of the host services' reactor registries (long transactions, the layout manager).
#pragma once

#include <Host/AcDbLayout.h>
#include <Host/AcDbLongTransaction.h>

#include <functional>
#include <string>

namespace kvs::standin::host {

// Each journals "<event> <args>" to host.events, then calls the registry's reactors over a snapshot.
void NotifyLongTransactionReactors(const char* event, const std::string& args,
                                   const std::function<void(AcApLongTransactionReactor&)>& call);
void NotifyLayoutReactors(const char* event, const std::string& args,
                          const std::function<void(AcDbLayoutManagerReactor&)>& call);

}  // namespace kvs::standin::host
