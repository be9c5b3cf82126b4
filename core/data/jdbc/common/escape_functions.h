// The scalar function names of the JDBC escape syntax ({fn name(...)}), one
// table per category, and the lookups that give a name's position in its
// table. A driver that translates the escapes looks a name up category by
// category and takes its database's function from its own table at the same
// position (its tables have these sizes and this order).
#pragma once

#include "gx/types.h"
#include "jdbc/common/dbcommon_export.h"

constexpr unsigned long GX_NUMERIC_FUNCTION_COUNT = 23;
constexpr unsigned long GX_STRING_FUNCTION_COUNT = 18;
constexpr unsigned long GX_DATETIME_FUNCTION_COUNT = 17;
constexpr unsigned long GX_SYSTEM_FUNCTION_COUNT = 3;
constexpr unsigned long GX_CONVERSION_FUNCTION_COUNT = 1;

GX_DBCOMMON_API extern const char* const NumericFunctions[GX_NUMERIC_FUNCTION_COUNT];
GX_DBCOMMON_API extern const char* const StringFunctions[GX_STRING_FUNCTION_COUNT];
GX_DBCOMMON_API extern const char* const DateTimeFunctions[GX_DATETIME_FUNCTION_COUNT];
GX_DBCOMMON_API extern const char* const SystemFunctions[GX_SYSTEM_FUNCTION_COUNT];
GX_DBCOMMON_API extern const char* const ConversionFunctions[GX_CONVERSION_FUNCTION_COUNT];

// Each compares `name` with the names of its own table, exactly and
// case-sensitively, and on a match stores the position in *index. With no
// match *index keeps what the caller put there (callers preset a value
// outside every table). 0; GXE_NOTAVAILABLE for a null name; GXE_POINTER for a
// null index. GetSystemNativeFuncIndex also writes "the index is <index> \n"
// to standard output.
GX_DBCOMMON_API HRESULT GetNumericNativeFuncIndex(const char* name, unsigned long* index);
GX_DBCOMMON_API HRESULT GetStringNativeFuncIndex(const char* name, unsigned long* index);
GX_DBCOMMON_API HRESULT GetDateTimeNativeFuncIndex(const char* name, unsigned long* index);
GX_DBCOMMON_API HRESULT GetSystemNativeFuncIndex(const char* name, unsigned long* index);
GX_DBCOMMON_API HRESULT GetConversionNativeFuncIndex(const char* name, unsigned long* index);
