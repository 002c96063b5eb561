// Host classes known only by name so far: the protocol classes of the match-properties and multi-mode
// grip extensions and the graphics interfaces a plug-in derives its drawing context classes from. Their
// interfaces come with the components that use them; until then plug-ins register classes under them
// and attach extensions for them by class object.
#include "rx/HostClass.h"

namespace {

using kvs::standin::host::HostClassRegistrar;
using kvs::standin::host::HostClassSpec;

const HostClassRegistrar kMultiModesGrip(HostClassSpec{u"AcDbMultiModesGripPE", u"AcRxObject", nullptr, nullptr});
const HostClassRegistrar kGiContext(HostClassSpec{u"AcGiContext", u"AcRxObject", nullptr, nullptr});
const HostClassRegistrar kGiTraits(HostClassSpec{u"AcGiSubEntityTraits", u"AcRxObject", nullptr, nullptr});
const HostClassRegistrar kGiWorldGeometry(HostClassSpec{u"AcGiWorldGeometry", u"AcRxObject", nullptr, nullptr});
const HostClassRegistrar kGiWorldDraw(HostClassSpec{u"AcGiWorldDraw", u"AcRxObject", nullptr, nullptr});

}  // namespace
