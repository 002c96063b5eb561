// The property palette's page of the running command's properties.
#include "PropManager2/CommandProperties.h"

namespace {

HRESULT NoCommandProperties(IKvPropertySource*) { return E_NOTIMPL; }

}  // namespace

constinit WiringRow<HRESULT(IKvPropertySource*)> FillRunningCommandProperties(&NoCommandProperties);
