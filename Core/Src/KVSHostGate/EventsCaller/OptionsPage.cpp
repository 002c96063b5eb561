// The options page row and its default.
#include "EventsCaller/OptionsPage.h"

#include <Host/AcUiTab.h>

namespace {

CAdUiTabChildDialog* EmptyPage() {
  static CAdUiTabChildDialog page;
  return &page;
}

}  // namespace

constinit WiringRow<CAdUiTabChildDialog*()> OptionsPage(&EmptyPage);
