// What the outside modules share: their export macro and the answer of a scripted export.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#define KVS_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace kvs::standin::modules {

// The answer of one call of a scripted export. Under the test main the call is journaled to
// "modules.<module>" (kind: the export's name, text: args) and answered by the next ModuleAnswer
// event, which must name "<module>!<export>"; in programs the default answer is given and nothing is
// logged.
std::int64_t ScriptedAnswer(std::string_view module, std::string_view exportName, std::string args,
                            std::int64_t defaultAnswer);

// Journals the module's attach to "modules.<module>" (kind "attach") under the test main.
void RecordAttach(std::string_view module);

// A module's static object of this type journals the module's attach when it is loaded.
struct AttachRecord {
  explicit AttachRecord(std::string_view module) { RecordAttach(module); }
};

}  // namespace kvs::standin::modules
