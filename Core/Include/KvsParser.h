// The platform's expression parser module "kvsparser", as the system calls it: the parser core it
// makes, the functions it registers from other modules and the argument record those functions get.
// The system never loads the module; it only looks for it among the loaded modules.
#pragma once

#include <Windows/Com.h>
#include <Windows/Types.h>

#include <cstddef>
#include <cstdint>

// One argument of a parser function. Only the numeric value is the system's: the double at byte
// offset 48, where the parser keeps it. The fields before it are the parser's (kind, flags and the
// argument's text as the user wrote it, cut to 19 units); m_pData is the parser's too.
struct KvsParserArg {
  std::int32_t m_nType;
  std::int32_t m_nFlags;
  WCHAR m_szText[20];
  double m_dValue;
  void* m_pData;
};
static_assert(offsetof(KvsParserArg, m_dValue) == 48, "the parser reads an argument's value at byte 48");
static_assert(sizeof(KvsParserArg) == 64);

// A function the parser calls: the count of arguments and the array of argument records; 1 on
// success, 0 on failure.
using KvsParserFunction = std::int32_t (*)(std::int32_t* count, KvsParserArg* arguments);

// The parser core: a COM object whose only operations the system uses are its reference count.
struct IKvsStdCore : IUnknown {
 protected:
  ~IKvsStdCore() = default;
};

// The module's exports by name:
//   CreateIStdCore: a new parser core with one reference for the caller (null when none can be made).
//   RegisterStdFunction(parser name, export name, module file name): the parser looks the module up
//     among the loaded modules and takes the export from it when the user calls the function; TRUE
//     when the registration is kept.
using KvsCreateIStdCore = IKvsStdCore* (*)();
using KvsRegisterStdFunction = BOOL (*)(const WCHAR* parserName, const WCHAR* exportName, const WCHAR* moduleName);

inline constexpr const char16_t* KVS_PARSER_MODULE = u"kvsparser.dll";
inline constexpr const char* KVS_PARSER_CREATE_CORE = "CreateIStdCore";
inline constexpr const char* KVS_PARSER_REGISTER_FUNCTION = "RegisterStdFunction";
