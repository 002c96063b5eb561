// The scripted answers and attach records every outside module compiles in.
#include <Modules/ModuleExports.h>
#include <Modules/Testing/ModuleAnswers.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

namespace kvs::standin::modules {

std::int64_t ScriptedAnswer(std::string_view module, std::string_view exportName, std::string args,
                            std::int64_t defaultAnswer) {
  if (!kvs::testing::active()) return defaultAnswer;
  std::string channel = "modules." + std::string(module);
  kvs::testing::record(channel, std::string(exportName), std::move(args));
  std::string call = std::string(module) + "!" + std::string(exportName);
  kvs::testing::ModuleAnswer event = kvs::testing::script().take<kvs::testing::ModuleAnswer>();
  if (event.call != call)
    kvs::testing::misuse("module answer for " + event.call + " reached the call " + call);
  return event.answer;
}

void RecordAttach(std::string_view module) {
  kvs::testing::record("modules." + std::string(module), "attach", "");
}

}  // namespace kvs::standin::modules
