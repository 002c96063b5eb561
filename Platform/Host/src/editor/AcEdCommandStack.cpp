// The public command services: the command stack object, acedCommandS, acedSetFunHelp and ads_queueexpr.
#include "editor/CommandStack.h"

#include "module/HostReset.h"

#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <cstdarg>

using kvs::standin::host::CommandStack;

Acad::ErrorStatus AcEdCommandStack::addCommand(const ACHAR* groupName, const ACHAR* globalName,
                                               const ACHAR* localName, Adesk::Int32 flags,
                                               AcRxFunctionPtr function, AcEdUIContext* uiContext,
                                               int functionCode, HINSTANCE resourceHandle, AcEdCommand** command) {
  return CommandStack::Instance().Add(groupName, globalName, localName, flags, function, uiContext, functionCode,
                                      resourceHandle, command);
}

AcEdCommand* AcEdCommandStack::lookupGlobalCmd(const ACHAR* name) { return CommandStack::Instance().Lookup(name, true); }

AcEdCommand* AcEdCommandStack::lookupLocalCmd(const ACHAR* name) { return CommandStack::Instance().Lookup(name, false); }

AcEdCommand* AcEdCommandStack::lookupCmd(const ACHAR* name, bool globalFlag) {
  return CommandStack::Instance().Lookup(name, globalFlag);
}

Acad::ErrorStatus AcEdCommandStack::removeCmd(const ACHAR* groupName, const ACHAR* globalName) {
  return CommandStack::Instance().RemoveCmd(groupName, globalName);
}

Acad::ErrorStatus AcEdCommandStack::removeGroup(const ACHAR* groupName) {
  return CommandStack::Instance().RemoveGroup(groupName);
}

AcEdCommandStack* kvsAcedRegCmds() {
  kvs::standin::host::EnsureReset();
  return CommandStack::Instance().Service();
}

namespace {

using kvs::standin::FromUtf8;
using kvs::standin::ToUtf8;

std::string Quoted(const std::u16string& token) {
  std::string text(1, '"');
  text += ToUtf8(token);
  text += '"';
  return text;
}

std::u16string Number(double value) { return FromUtf8(kvs::testing::num(value)); }

// The token of one (type, value) pair as command-line text; false for a type this host does not take.
bool TakeToken(int type, va_list& args, std::u16string& token) {
  switch (type) {
    case RTSTR: {
      const ACHAR* text = va_arg(args, const ACHAR*);
      token = text ? text : u"";
      return true;
    }
    case RTSHORT:
    case RTLONG:
      token = FromUtf8(std::to_string(va_arg(args, int)));
      return true;
    case RTREAL:
      token = Number(va_arg(args, double));
      return true;
    case RTPOINT: {
      const ads_real* point = va_arg(args, const ads_real*);
      if (!point) return false;
      token = Number(point[0]) + u"," + Number(point[1]) + u"," + Number(point[2]);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

int acedCommandS(int rtype, ...) {
  kvs::standin::host::EnsureReset();
  std::vector<std::u16string> tokens;
  va_list args;
  va_start(args, rtype);
  bool valid = true;
  for (int type = rtype; type != 0 && type != RTNONE; type = va_arg(args, int)) {
    std::u16string token;
    if (!TakeToken(type, args, token)) {
      valid = false;
      break;
    }
    tokens.push_back(std::move(token));
  }
  va_end(args);
  std::string line;
  for (const std::u16string& token : tokens) {
    if (!line.empty()) line += ' ';
    line += Quoted(token);
  }
  if (!valid || tokens.empty()) {
    kvs::testing::record("host.cmd", "refused acedCommandS", line);
    return RTERROR;
  }
  kvs::testing::record("host.cmd", "acedCommandS", line);
  CommandStack::Instance().RunTokens(tokens);
  return RTNORM;
}

int acedSetFunHelp(const ACHAR* functionName, const ACHAR* helpFile, const ACHAR* helpTopic, int) {
  kvs::standin::host::EnsureReset();
  if (!functionName || !*functionName) return RTERROR;
  CommandStack::Instance().SetHelp(functionName, helpFile, helpTopic);
  return RTNORM;
}

int ads_queueexpr(const ACHAR* expression) {
  kvs::standin::host::EnsureReset();
  if (!expression) return RTERROR;
  kvs::testing::record("host.cmd", "queueexpr", kvs::testing::text(expression));
  return RTNORM;
}

const ACHAR* kvsActiveCommandName() { return CommandStack::Instance().ActiveName(); }
