// The driver's type helpers: the login of a connection request, the ODBC
// binding of a parameter by its value type, a fetched C-typed buffer as a
// value, and the maps between JDBC type codes, ODBC SQL and C types and
// value types. The maps from an ODBC SQL type to a value kind and a C type
// are the kit's (driver_kit/odbc_types.h).
#pragma once

#include <cstdint>

#include "gx/value.h"
#include "odbc2_api.h"

// "DSN", "DB", "USER" and "PSWD" of `props` into the four buffers: a missing
// value gives the empty text, a text value is copied (at most size - 1
// characters), a number is written in decimal, any other value is empty;
// each buffer is terminated at size - 1. GXE_POINTER for a null list, a null
// buffer or a size of 0 (nothing written).
HRESULT ODBCConnectInfo(IGXValList* props, char* dsn, unsigned long dsnSize, char* db, unsigned long dbSize,
                        char* user, unsigned long userSize, char* password, unsigned long passwordSize);

// The ODBC binding of one parameter of value type `valueType` (tagGXVAL's
// vt): C type, SQL type, buffer length, data length and column size for
// SQLBindParameter; the scale is always 0. A null (0 or 1) on SQL Server
// keeps the caller's C and SQL types. A text on DB2 of version kind 7 has
// its data length one longer. Value type 66 changes nothing. 0; 0x80240011
// for a value type that cannot be bound (nothing changed but the scale).
HRESULT SetParamVals(unsigned long valueType, SQLSMALLINT* cType, SQLSMALLINT* sqlType, SQLLEN* bufferLength,
                     SQLLEN* dataLength, SQLULEN* columnSize, SQLSMALLINT* scale, char flag, unsigned long dbmsKind,
                     unsigned long db2VersionKind);

// The value of `length` bytes at *data fetched as C type `cType`: numbers
// copied (never more than the value's size), a text copied into a new text
// (type 30), a date, time or timestamp structure written as "yyyy-mm-dd
// hh:mm:ss" (type 30; a date's time and a time's date are zeros). A negative
// length (SQL_NULL_DATA) gives a null value. 0; GXE_POINTER for a null
// argument; GXE_NOTAVAILABLE for another C type or a structure shorter than its
// type.
HRESULT GetParamVals(unsigned char** data, SQLLEN length, SQLSMALLINT cType, tagGXVAL* out);

// JDBC type code (10000 + n for a negative code -n) to the C type it binds
// with, the value type it reads as, and the largest output it takes; 0 for
// any other code, BIGINT (10005) included.
SQLSMALLINT JDBCTypeToSQLType(unsigned long jdbcType);
unsigned long JDBCTypeToDBType(unsigned long jdbcType);
unsigned long JDBCOutPutMaxSize(unsigned long jdbcType);
// ODBC SQL type to JDBC type code; 0 (JDBC NULL) for a type it does not know.
unsigned long SQLTypeToJDBCType(SQLSMALLINT sqlType);
