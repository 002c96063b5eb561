// Host classes known only by name so far: the protocol classes of the match-properties and multi-mode
// grip extensions. Their interfaces come with the components that use them; until then plug-ins attach
// extensions for them by class object.
#include "rx/HostClass.h"

namespace {

using kvs::standin::host::HostClassRegistrar;
using kvs::standin::host::HostClassSpec;

const HostClassRegistrar kMultiModesGrip(HostClassSpec{u"AcDbMultiModesGripPE", u"AcRxObject", nullptr, nullptr});

}  // namespace
