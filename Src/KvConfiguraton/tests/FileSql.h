// Direct statements on a database file, for checking what the tool did to it.
#pragma once

#include <string>

// Runs one statement on the file; a query's rows come back as "a|b" lines joined by ";", a failure as
// "<cannot open>" or "<error> message".
std::string FileSql(const std::string& database, const std::string& statement);

// The element ids of a database file in hexadecimal, in id order, joined by ";".
std::string FileElementIds(const std::string& database);
