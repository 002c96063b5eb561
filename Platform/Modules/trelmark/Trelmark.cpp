// The outside module Trelmark (sketch symbols): its one export, ZolnSketchOpen, answers from the script
// in tests and 0 in programs.
#include <Modules/ModuleExports.h>
#include <Windows/Testing/Journal.h>

namespace {

const kvs::standin::modules::AttachRecord s_attach("trelmark");

}  // namespace

// Opens the sketch of a symbol text; journaled as "ZolnSketchOpen <text>" (UTF-8, empty for null).
KVS_MODULE_EXPORT int ZolnSketchOpen(const char16_t* text) {
  return static_cast<int>(kvs::standin::modules::ScriptedAnswer(
      "trelmark", "ZolnSketchOpen", text ? kvs::testing::text(text) : std::string(), 0));
}
