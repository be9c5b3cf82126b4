// The Sybase driver's value utilities: a value as a Sybase literal, the
// column formats in which values are held and reported, and a
// Client-Library datetime as a date record.
#pragma once

#include <ctpublic.h>

#include <cstdint>
#include <string>

#include "gx/dataaccess.h"
#include "gx/value.h"
#include "syb_types.h"

class GXDSSYBConn;

// The literal of a value of a column of SQL type `sqlType` (a
// Client-Library type number) appended to *out: texts quoted with `quote`
// doubled inside (a NUL refused: GXE_NOTAVAILABLE), bytes as 0x and hex, numbers,
// dates as 'yyyy-mm-dd hh:mm:ss'; a length of -1 is NULL. 0x80240011 for
// smalldatetime, varbinary and unknown types.
HRESULT AppendValue(std::string* out, const uint8_t* data, long length, int sqlType, char quote);

// The format a column is held in, and the format reported to callers (its
// datatype a value kind); 0, or 13 for a type outside the list.
int SQLFmtToCFmt(const CS_DATAFMT& sql, CS_DATAFMT* c);
int SQLFmtToDBFmt(const CS_DATAFMT& sql, CS_DATAFMT* db);
// A datetime of C type 12 in `data` (room *length, at least 16) replaced by
// a tagGXDATETIME; types 0, 1, 8 and 10 stay as they are. The context is
// the connection's (none: the module's). 0; 0x80240001; GXE_NOTAVAILABLE.
HRESULT SQLCDataToGXData(CS_CONNECTION* connection, int cType, uint8_t* data, unsigned int* length);
// Sets nothing; 0.
HRESULT SYBSetConnectOptions(CS_CONNECTION* connection);
