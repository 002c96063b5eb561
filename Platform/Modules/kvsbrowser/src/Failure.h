// The reason of the last failed call into the library, kept per thread for the caller's message.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace kvs::standin::kvsbrowser {

// Forgets the reason kept; every export and every operation of a handed-out object starts with it.
void ClearFailure();
// Keeps reason (its first line) unless one is kept already (the innermost failure names the cause);
// answers code.
std::int32_t Fail(std::int32_t code, std::string reason);
// The same for operations that answer true or false: answers false.
bool Fail(std::string reason);
// Replaces the reason kept with one that names the file the caller gave and its role, so a message
// never blames another file: "<role> "<file>" does not exist" when it is missing, else
// "<role> "<file>": <reason kept>". Answers code.
std::int32_t FailWithFile(std::int32_t code, const std::string& role, const std::filesystem::path& file);
// The same for operations that answer true or false: answers false.
bool FailWithFile(const std::string& role, const std::filesystem::path& file);
// The reason kept ("" when none).
const std::string& FailureReason();
// Keeps a note on an operation that succeeded with something the user should know ("nothing to
// translate"); forgotten with the reason by ClearFailure.
void Note(std::string note);
// The note kept ("" when none).
const std::string& OperationNote();

// The reasons that more than one place gives.
inline constexpr const char* kNotStandards = "not a standards database";
inline constexpr const char* kSameAsSource = "the destination is the source";

}  // namespace kvs::standin::kvsbrowser
