// The options page row and its default.
#include "EventsCaller/OptionsPage.h"

#include <Host/AcUiTab.h>

#include <memory>

namespace {

// The default page: made on first use, destroyed with the module's objects.
std::unique_ptr<CAdUiTabChildDialog>& DefaultPage() {
  static std::unique_ptr<CAdUiTabChildDialog> page;
  return page;
}

CAdUiTabChildDialog* EmptyPage() {
  if (!DefaultPage()) DefaultPage() = std::make_unique<CAdUiTabChildDialog>();
  return DefaultPage().get();
}

}  // namespace

constinit WiringRow<CAdUiTabChildDialog*()> OptionsPage(&EmptyPage);

void DestroyDefaultOptionsPage() { DefaultPage().reset(); }
