// The "fix266" row and its entry point.
#include "Dimensions/Fix266Rows.h"

#include "Commands/OwnCommands.h"

namespace {

void ReportFix266(void*) { ReportCommandCall(u"fix266"); }

}  // namespace

constinit WiringRow<void(void*)> Fix266Command(&ReportFix266);

void KvFix266Command(void* argument) { Fix266Command(argument); }
