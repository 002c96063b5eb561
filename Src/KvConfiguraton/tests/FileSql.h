// Direct statements on a database file, for checking what the tool did to it.
#pragma once

#include <string>

// Runs one statement on the file; a query's rows come back as "a|b" lines joined by ";", a failure as
// "<cannot open>" or "<error> message".
std::string FileSql(const std::string& database, const std::string& statement);

// The element ids of a database file in hexadecimal, in id order, joined by ";".
std::string FileElementIds(const std::string& database);

// Overwrites the first page of the table's tree with bytes that are no page (the file's header and the
// other tables stay readable): the table's rows then cannot be read. False when the table is not found.
bool DamageTable(const std::string& database, const std::string& table);

// The bytes of a file ("" when it cannot be read).
std::string FileBytes(const std::string& file);
