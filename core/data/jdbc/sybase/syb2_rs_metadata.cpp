/*
 * Answers questions about a result set's columns from the server format that Client-Library
 * described for each of them. The shared base class is handed the error codes and the type table,
 * and reaches the Sybase side through the overrides of Count, Describe, Answer and Log. Describe
 * and Answer index the column table directly with the one-based number they are given, so it has
 * to be checked against Count before either is called. The answers read the result set's own
 * column table, which the shared pointer keeps in existence.
 */
#include "syb2_rs_metadata.h"

#include "syb2_result_set.h"

namespace {

// By Client-Library type; negative JDBC codes as 10000 and their magnitude.
constexpr GXJDBCTypeName kTypes[] = {
    {CS_CHAR_TYPE, 1, "CHAR"},           {CS_BINARY_TYPE, 10002, "BINARY"},
    {CS_LONGCHAR_TYPE, 10001, nullptr},  {CS_LONGBINARY_TYPE, 10004, nullptr},
    {CS_TEXT_TYPE, 10001, "TEXT"},       {CS_IMAGE_TYPE, 10004, "IMAGE"},
    {CS_TINYINT_TYPE, 10006, "TINYINT"}, {CS_SMALLINT_TYPE, 5, "SMALLINT"},
    {CS_INT_TYPE, 4, "INT"},             {CS_REAL_TYPE, 7, "REAL"},
    {CS_FLOAT_TYPE, 6, "FLOAT"},         {CS_BIT_TYPE, 10007, "BIT"},
    {CS_DATETIME_TYPE, 93, "DATETIME"},  {CS_DATETIME4_TYPE, 92, "SMALLDATETIME"},
    {CS_MONEY_TYPE, 3, "MONEY"},         {CS_MONEY4_TYPE, 3, "SMALLMONEY"},
    {CS_NUMERIC_TYPE, 2, "NUMERIC"},     {CS_DECIMAL_TYPE, 3, "DECIMAL"},
    {CS_VARCHAR_TYPE, 12, "VARCHAR"},    {CS_VARBINARY_TYPE, 10003, "VARBINARY"},
    {20, 10005, "INT"},                  {21, 1, "CHAR"},
    {22, 1, "CHAR"},
};

constexpr GXJDBCMetaDataCodes kCodes = {"GXSYB2ResultSetMetaData", GXE_CF_POINTER,        GXE_CF_NOINTERFACE,
                                        GXE_JDBC_NOOWNER,          GXM_SYB2_BADARGUMENT,  GXM_SYB2_NORECORD,
                                        GXM_SYB2_NOTYPECODE};

constexpr CS_INT kWritable = 0x10, kNullable = 0x20, kIdentity = 0x8000;

}  // namespace

GXSYB2ResultSetMetaData::GXSYB2ResultSetMetaData(GXSYB2ResultSet* resultSet)
    : GXDriverResultSetMetaData(kCodes, kTypes, std::size(kTypes)),
      m_resultSet(GXPtr<GXSYB2ResultSet>::Share(resultSet)) {}

unsigned long GXSYB2ResultSetMetaData::Count() const { return m_resultSet->ColumnCount(); }

bool GXSYB2ResultSetMetaData::Describe(unsigned long column, int* type, std::string_view* name) const {
  // The name is a view into the column's own array, so it lasts no longer than the result set. Its
  // length is forced into 0 to sizeof f.name: a namelen of -1 gives an empty name, and one larger
  // than the array is cut to it.
  const CS_DATAFMT& f = m_resultSet->Columns()[column].server;
  *type = f.datatype;
  *name = std::string_view(f.name, std::clamp<size_t>(static_cast<size_t>(std::max<CS_INT>(f.namelen, 0)), 0,
                                                      sizeof f.name));
  return true;
}

unsigned long GXSYB2ResultSetMetaData::Answer(unsigned long column, Question question) const {
  const CS_DATAFMT& f = m_resultSet->Columns()[column].server;
  const CS_INT t = f.datatype;
  switch (question) {
    case kAutoIncrement: return (f.status & kIdentity) != 0;
    case kCaseSensitive: return t == CS_CHAR_TYPE;
    case kSearchable: return t != CS_TEXT_TYPE && t != CS_IMAGE_TYPE;
    case kCurrency: return t == CS_MONEY_TYPE || t == CS_MONEY4_TYPE;
    case kNullable: return (f.status & kNullable) != 0;
    case kSigned:
      return t == CS_SMALLINT_TYPE || t == CS_INT_TYPE || t == CS_REAL_TYPE || t == CS_FLOAT_TYPE ||
             t == CS_NUMERIC_TYPE || t == CS_DECIMAL_TYPE;
    // CS_DATAFMT holds signed numbers; a negative one is raised to 0 first, since the cast alone
    // would turn -1 into a huge length.
    case kDisplaySize: return static_cast<unsigned long>(std::max<CS_INT>(f.maxlength, 0));
    case kPrecision: return static_cast<unsigned long>(std::max<CS_INT>(f.precision, 0));
    case kScale: return static_cast<unsigned long>(std::max<CS_INT>(f.scale, 0));
    case kReadOnly: return (f.status & kWritable) == 0;
    case kWritable: case kDefinitelyWritable: return (f.status & kWritable) != 0;
  }
  return 0;
}

// The message takes the function's name as its argument or, when that is null, the number. Without
// a module nothing is logged.
void GXSYB2ResultSetMetaData::Log(GXJDBCDataError* error, uint32_t id, const char* function, long number) {
  GXSYB2Module* module = m_resultSet->Module();
  if (!module) return;
  if (function) module->LogNonDBError(error, id, GX_SYB2_ERROR, GX_MSGARG_STRING, function, GX_MSGARG_END);
  else module->LogNonDBError(error, id, GX_SYB2_ERROR, GX_MSGARG_NUMBER, number, GX_MSGARG_END);
}
