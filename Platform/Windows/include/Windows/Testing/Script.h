// The script: one ordered queue of scripted user input for the whole process.
#pragma once

#include <Windows/Types.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

namespace kvs::testing {

// One scripted event. Each layer defines its kinds in its own Testing header.
struct KVS_WINDOWS_API ScriptEvent {
  virtual ~ScriptEvent();
  virtual const char* kind() const = 0;
};

class KVS_WINDOWS_API Script {
 public:
  void push(std::unique_ptr<ScriptEvent> event);
  template <class E>
  void add(E event) {
    push(std::make_unique<E>(std::move(event)));
  }
  // A standing default for kind E, copied out whenever an input of that kind meets an empty queue.
  // Only a test sets one; the reset removes it. E must be copyable.
  template <class E>
  void setDefault(E event) {
    const char* kind = event.kind();
    setDefaultMaker(kind, [event = std::move(event)]() -> std::unique_ptr<ScriptEvent> {
      return std::make_unique<E>(event);
    });
  }
  // Runs before each event is taken (posted messages drain there); an empty function removes it.
  void setBeforeEvent(std::function<void()> hook);

  // Takes the next event, which must be of kind E. An empty queue without a default for E, or an
  // event of another kind ("expected Click, got MessageBoxAnswer"), is misuse.
  template <class E>
  E take() {
    std::unique_ptr<ScriptEvent> event = next(E{}.kind(), [] { return std::make_unique<E>(); });
    return std::move(*static_cast<E*>(event.get()));
  }

  // What answers a take of a kind that meets an empty queue without a default, in place of the misuse
  // (a program that plays a user, such as the host run, sets it): it gets the kind and a maker of the
  // kind's default-constructed event, and answers an event of that kind, or null for the misuse after
  // all. An empty function removes it; the reset does too.
  using EmptyAnswerer = std::function<std::unique_ptr<ScriptEvent>(
      const char* kind, const std::function<std::unique_ptr<ScriptEvent>()>& makeDefault)>;
  void setEmptyAnswerer(EmptyAnswerer answerer);

  // Takes the next event whatever its kind, for an input that dispatches on the kinds it accepts.
  // Standing defaults do not apply; an empty queue is misuse naming the consumer.
  std::unique_ptr<ScriptEvent> takeAny(const char* consumer);
  // Reports an event the running input cannot take as misuse ("script: getKword cannot take Hover").
  void refuse(const char* consumer, const ScriptEvent& event);

  bool empty() const;
  std::size_t size() const;
  // True when an input met an empty queue since the last reset.
  bool ranDry() const;
  // Removes the queued events (defaults and the hook stay).
  void clear();
  // Back to the start of a test: no events, no defaults, no hook, never ran dry.
  void reset();

 private:
  void setDefaultMaker(const char* kind, std::function<std::unique_ptr<ScriptEvent>()> maker);
  std::unique_ptr<ScriptEvent> next(const char* expectedKind,
                                    const std::function<std::unique_ptr<ScriptEvent>()>& makeDefault);
  std::unique_ptr<ScriptEvent> pop();
};

KVS_WINDOWS_API Script& script();

// Answer of the next message box.
struct KVS_WINDOWS_API MessageBoxAnswer : ScriptEvent {
  int answer = 0;  // IDOK, IDYES, ...
  MessageBoxAnswer() = default;
  explicit MessageBoxAnswer(int a) : answer(a) {}
  const char* kind() const override { return "MessageBoxAnswer"; }
};

}  // namespace kvs::testing
