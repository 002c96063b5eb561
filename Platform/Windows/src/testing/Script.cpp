// The script queue: events taken in order by kind, standing defaults, and the hook run before each.
#include <Windows/Testing/Script.h>

#include "TestingSupport.h"

#include <Windows/Testing/Testing.h>
#include <Windows/WindowPos.h>

#include <cstring>
#include <deque>
#include <map>

namespace kvs::testing {
namespace {

struct State {
  std::deque<std::unique_ptr<ScriptEvent>> queue;
  std::map<std::string, std::function<std::unique_ptr<ScriptEvent>()>> defaults;
  std::function<void()> beforeEvent;
  Script::EmptyAnswerer emptyAnswerer;
  bool ranDry = false;
};

State& state() {
  static auto* const s = new State();  // never destroyed, like the other test support
  return *s;
}

std::unique_ptr<ScriptEvent> fromDefault(const char* expectedKind,
                                         const std::function<std::unique_ptr<ScriptEvent>()>& makeDefault) {
  auto it = state().defaults.find(expectedKind);
  if (it != state().defaults.end()) return it->second();
  if (state().emptyAnswerer) {
    const Script::EmptyAnswerer answerer = state().emptyAnswerer;  // the call may replace it
    std::unique_ptr<ScriptEvent> event = answerer(expectedKind, makeDefault);
    if (event && std::strcmp(event->kind(), expectedKind) == 0) return event;
  }
  state().ranDry = true;
  misuse(std::string("script: expected ") + expectedKind + ", but the script is empty");
}

}  // namespace

ScriptEvent::~ScriptEvent() = default;

void Script::push(std::unique_ptr<ScriptEvent> event) { state().queue.push_back(std::move(event)); }

void Script::setDefaultMaker(const char* kind, std::function<std::unique_ptr<ScriptEvent>()> maker) {
  state().defaults[kind] = std::move(maker);
}

void Script::setBeforeEvent(std::function<void()> hook) { state().beforeEvent = std::move(hook); }

// Drains the posted messages and runs the before-event hook, then pops the next event (null when the
// queue is empty).
std::unique_ptr<ScriptEvent> Script::pop() {
  kvs::standin::PumpMessages();  // posted messages drain before each event
  if (state().beforeEvent) {
    std::function<void()> hook = state().beforeEvent;  // the hook may replace itself
    hook();
  }
  if (state().queue.empty()) return nullptr;
  std::unique_ptr<ScriptEvent> event = std::move(state().queue.front());
  state().queue.pop_front();
  return event;
}

void Script::setEmptyAnswerer(EmptyAnswerer answerer) { state().emptyAnswerer = std::move(answerer); }

std::unique_ptr<ScriptEvent> Script::next(const char* expectedKind,
                                          const std::function<std::unique_ptr<ScriptEvent>()>& makeDefault) {
  std::unique_ptr<ScriptEvent> event = pop();
  if (!event) return fromDefault(expectedKind, makeDefault);
  if (std::strcmp(event->kind(), expectedKind) != 0)
    misuse(std::string("script: expected ") + expectedKind + ", got " + event->kind());
  return event;
}

std::unique_ptr<ScriptEvent> Script::takeAny(const char* consumer) {
  std::unique_ptr<ScriptEvent> event = pop();
  if (event) return event;
  state().ranDry = true;
  misuse(std::string("script: ") + consumer + " expected an event, but the script is empty");
}

void Script::refuse(const char* consumer, const ScriptEvent& event) {
  misuse(std::string("script: ") + consumer + " cannot take " + event.kind());
}

bool Script::empty() const { return state().queue.empty(); }
std::size_t Script::size() const { return state().queue.size(); }
bool Script::ranDry() const { return state().ranDry; }
void Script::clear() { state().queue.clear(); }

void Script::reset() {
  state().queue.clear();
  state().defaults.clear();
  state().beforeEvent = nullptr;
  state().emptyAnswerer = nullptr;
  state().ranDry = false;
}

Script& script() {
  static Script s;
  return s;
}

}  // namespace kvs::testing

namespace kvs::standin {

std::vector<std::string> scriptEndCheck() {
  std::vector<std::string> failures;
  const auto& queue = testing::state().queue;
  if (!queue.empty()) {
    std::string line = std::to_string(queue.size()) + " event(s) left:";
    for (const auto& event : queue) line += std::string(" ") + event->kind();
    failures.push_back(line);
  }
  if (testing::state().ranDry) failures.push_back("an input met an empty script");
  return failures;
}

}  // namespace kvs::standin
