// The SQL texts the driver reads and rewrites: date and time escapes for a
// database that has none of its own, and the one table of a single-table
// SELECT or of an INSERT.
#pragma once

#include <cstdint>
#include <string>

// `in` with its date and time escapes ({d '...'}, {t '...'}, {ts '...'})
// written as TO_DATE calls on Oracle (DBMS kind 1); for every other kind the
// driver manager or driver reads the escapes, and the text is copied as it
// stands. Other escapes ({fn ...}, {call ...}, {oj ...}), quoted literals and
// an escape whose date does not read are kept whole.
void EscapeSql(const std::string& in, int32_t dbmsKind, std::string* out);

// The table of "SELECT ... FROM <table> [alias] [WHERE | GROUP | HAVING |
// ORDER | OPTIMIZE | FOR | FETCH ...]", upper-cased; empty when the query
// names no table, several tables, or a union, intersection or difference.
std::string GetODBCTableName(const std::string& query);
// The table of "INSERT INTO <table> [(columns)] VALUES ...", upper-cased
// (a column list written against the name is cut off); empty when there is
// none or another word follows it.
std::string GetODBC2TableName(const std::string& query);
// Whether `query` is a change that can produce no rows: its first word is
// INSERT, UPDATE or DELETE and it holds neither RETURNING nor OUTPUT (any
// case, anywhere). Anything else may leave a cursor open.
bool GXODBC2ChangesWithoutRows(const std::string& query);
