// The module's one static tab manager of the tool windows. Its palettes, setup and saved layout come
// with the tab manager component; until then it is a placeholder the native gate hands out.
#pragma once

#include <IKvTabManager.h>

class CAcadTabManager final : public IKvTabManager {};

// The one tab manager; native gate slot 15 answers its address.
extern CAcadTabManager gAcadTabManager;
