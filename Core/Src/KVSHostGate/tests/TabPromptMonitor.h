// An entity monitor for the tab commands' tests: its keyword prompts answer a queue of scripted
// answers (status, keyword id, typed text, and what happens while the prompt waits) and every call is
// recorded. The factory installs it as the
// monitor the platform context hands out.
#pragma once

#include <IKvEntityMonitor.h>
#include <KvTyp/Testing/KvTypInputTesting.h>
#include <KvxCtl/KvEntityMonitorPrototype.h>
#include <Windows/Strings.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kvs::testing::gate {

struct KeywordAnswer {
  KeywordAnswer(HRESULT status = S_OK, std::int32_t id = -1, std::u16string text = {},
                std::function<void()> meanwhile = {})
      : status(status), id(id), text(std::move(text)), meanwhile(std::move(meanwhile)) {}

  HRESULT status;
  std::int32_t id;
  std::u16string text;
  // Runs while the prompt waits, as the host's input loop would run other work.
  std::function<void()> meanwhile;
};

class TabPromptMonitor final : public KvEntityMonitorPrototype {
 public:
  // "SetOptions <sink|null> <default|changed>", "SetCommands <flags hex> <setup>" and "Prompt <text>".
  static inline std::vector<std::string> calls;
  static inline std::deque<KeywordAnswer> answers;

  // The context hands out a new monitor for every request; the queues start empty.
  static void Install() {
    calls.clear();
    answers.clear();
    kvs::testing::kvtyp::setEntityMonitorFactory([] { return static_cast<IEntityMonitor*>(new TabPromptMonitor); });
  }
  static void Uninstall() { kvs::testing::kvtyp::setEntityMonitorFactory({}); }

  HRESULT SetOptions(IUniEntMonitorSink* sink, const EM_Options* options) override {
    const EM_Options defaults;
    const bool standard = options && std::memcmp(options, &defaults, sizeof defaults) == 0;
    calls.push_back(std::string("SetOptions ") + (sink ? "sink" : "null") + (standard ? " default" : " changed"));
    return S_OK;
  }
  HRESULT SetCommands(DWORD flags, const WCHAR* setup) override {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", static_cast<unsigned>(flags));
    calls.push_back(std::string("SetCommands ") + hex + " " + kvs::standin::ToUtf8(setup ? setup : u"null"));
    return S_OK;
  }
  HRESULT GetKeywordInput(const WCHAR* prompt) override {
    calls.push_back("Prompt " + kvs::standin::ToUtf8(prompt ? prompt : u"null"));
    m_last = KeywordAnswer{E_FAIL, -1, {}};
    if (!answers.empty()) {
      m_last = answers.front();
      answers.pop_front();
    }
    if (m_last.meanwhile) m_last.meanwhile();
    return m_last.status;
  }
  HRESULT GetKeyword(std::int32_t& id, KvsStringW* text) override {
    id = m_last.id;
    if (text) *text = m_last.text.c_str();
    return S_OK;
  }

 private:
  KeywordAnswer m_last;
};

}  // namespace kvs::testing::gate
