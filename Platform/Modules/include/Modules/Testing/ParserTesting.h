// Test control of the outside module kvsparser: a user's call of a registered parser function.
#pragma once

#include <cstdint>

// The module's test export: calls the function registered under parserName (ignoring case) with count
// arguments of the given values, looking its module up among the loaded modules and taking its
// export by name, as the parser does when the user calls the function. Answers the function's answer;
// -1 when no function is registered under the name, its module is not loaded or has no such export.
// Journaled to "modules.kvsparser": "Call <parserName> <count> <answer>".
using KvsParserCallFunction = std::int32_t (*)(const char16_t* parserName, std::int32_t count, const double* values);
inline constexpr const char* KVS_PARSER_CALL_EXPORT = "KvsParserCall";
