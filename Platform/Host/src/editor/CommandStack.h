// The host's command stack: groups of registered commands, running them, their input and help records.
#pragma once

#include <Host/AcEd.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvs::standin::host {

// Implementation notes: groups are kept newest first; removed commands are retired, not freed, until the
// reset, so a command that removes its own group keeps running. Running commands form a stack: the
// innermost is last; each carries its remaining input words and whether an ESC line cancelled it.
class CommandStack {
 public:
  static CommandStack& Instance();

  AcEdCommandStack* Service();

  Acad::ErrorStatus Add(const ACHAR* group, const ACHAR* global, const ACHAR* local, Adesk::Int32 flags,
                        AcRxFunctionPtr function, AcEdUIContext* uiContext, int functionCode,
                        HINSTANCE resourceHandle, AcEdCommand** command);
  AcEdCommand* Lookup(const ACHAR* name, bool global) const;
  Acad::ErrorStatus RemoveCmd(const ACHAR* group, const ACHAR* global);
  Acad::ErrorStatus RemoveGroup(const ACHAR* group);

  // A line of the execute queue: its first word names the command, the rest is input.
  bool RunLine(const std::u16string& line);
  // Tokens of acedCommandS: the first names the command, which runs nested.
  void RunTokens(const std::vector<std::u16string>& tokens);

  const ACHAR* ActiveName() const;
  std::vector<std::u16string> Input() const;
  bool TakeInput(std::u16string& word);
  // Takes all remaining input as one text: the rest of the command's line as typed (its inner spaces
  // kept), or the remaining tokens joined by single spaces. False when there is none.
  bool TakeRest(std::u16string& text);

  void SetHelp(const ACHAR* name, const ACHAR* file, const ACHAR* topic);
  std::optional<std::pair<std::u16string, std::u16string>> Help(const std::u16string& name) const;

  struct Group {
    std::u16string name;
    std::vector<AcEdCommand*> commands;
  };
  const std::vector<Group>& Groups() const { return m_groups; }

  void Reset();

 private:
  struct Running {
    AcEdCommand* command;
    std::u16string name;
    std::deque<std::u16string> input;
    std::u16string line;                                    // the typed line, for a command run from one
    std::deque<std::pair<std::size_t, std::size_t>> spans;  // where each input word lies in the line
    bool cancelled = false;
  };

  // The command a word names: a leading "_" forces the global name; "." and "'" are dropped.
  AcEdCommand* Named(const std::u16string& word) const;
  bool Run(AcEdCommand* command, std::deque<std::u16string> input, bool nested, const std::u16string& line = {},
           std::deque<std::pair<std::size_t, std::size_t>> spans = {});
  Group* FindGroup(const ACHAR* name);
  void Retire(AcEdCommand* command);

  AcEdCommandStack* m_pService = nullptr;
  std::vector<Group> m_groups;            // newest first
  std::vector<AcEdCommand*> m_retired;    // removed, freed by the reset
  std::vector<Running> m_running;         // innermost last
  std::map<std::u16string, std::pair<std::u16string, std::u16string>> m_help;  // by upper-case name
};

}  // namespace kvs::standin::host
