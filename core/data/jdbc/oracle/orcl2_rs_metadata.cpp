/*
 * Answers a caller's questions about a result set's columns from the descriptions the result set
 * already holds. The shared base gets the count, type and name through Count and Describe, and its
 * remaining answers come either from Constant, where the column plays no part, or from Answer,
 * which reads the column's description. Columns are numbered from 1 throughout, and the methods
 * here index the description array directly without a range test.
 */
#include "orcl2_rs_metadata.h"

#include "orcl2_result_set.h"

namespace {

constexpr GXJDBCTypeName kTypes[] = {
    {1, 1, "VARCHAR2"}, {2, 3, "NUMBER"},         {4, 3, "NUMBER"},
    {8, GX_JDBC_LONGVARCHAR, "LONG"}, {11, 1111, "ROWID"},      {12, 93, "DATE"},
    {23, 10002, "RAW"},               {24, 10004, "LONG RAW"},  {96, 0, "CHAR"},
    {105, 1, "MLSLABEL"},
};

constexpr GXJDBCMetaDataCodes kCodes = {"GXORCL2ResultSetMetaData", GXE_POINTER, GXE_NOINTERFACE, GXE_NOTAVAILABLE,
                                        GXM_ORCL2_BADARGUMENT,      GXM_ORCL2_NORECORD, GXM_ORCL2_NOTYPECODE};

}  // namespace

GXORCL2ResultSetMetaData::GXORCL2ResultSetMetaData(GXORCL2ResultSet* resultSet)
    : GXDriverResultSetMetaData(kCodes, kTypes, std::size(kTypes)),
      m_resultSet(GXPtr<GXORCL2ResultSet>::Share(resultSet)) {}

unsigned long GXORCL2ResultSetMetaData::Count() const { return m_resultSet->ColumnCount(); }

bool GXORCL2ResultSetMetaData::Describe(unsigned long column, int* type, std::string_view* name) const {
  // The name handed out is a view into this column's own string, so it stays valid only while the
  // column description does.
  const GXORCL2Column& c = m_resultSet->Columns()[column];
  *type = c.type;
  *name = c.name;
  return true;
}

bool GXORCL2ResultSetMetaData::Constant(Question question, unsigned long* answer) const {
  switch (question) {
    case kAutoIncrement: case kCurrency: case kReadOnly: case kDefinitelyWritable: *answer = 0; return true;
    case kWritable: *answer = 1; return true;
    default: return false;
  }
}

unsigned long GXORCL2ResultSetMetaData::Answer(unsigned long column, Question question) const {
  const GXORCL2Column& c = m_resultSet->Columns()[column];
  const int16_t t = c.type;
  switch (question) {
    case kCaseSensitive: return t == 1 || t == 9 || t == 8;
    case kSearchable: return t != 8 && t != 24;
    case kSigned: return t == 3 || t == 4;
    // Going through 16 unsigned bits keeps a negative value from widening: -1 becomes 65535, not
    // the largest unsigned long.
    case kNullable: return static_cast<uint16_t>(c.nullable);
    case kDisplaySize: return c.width;
    case kPrecision: return static_cast<unsigned long>(c.precision);
    case kScale: return static_cast<unsigned long>(c.scale);
    default: return 0;
  }
}

void GXORCL2ResultSetMetaData::Log(GXJDBCDataError* error, uint32_t id, const char* function, long number) {
  GXORCL2Module* module = m_resultSet->Module();
  // Without a module there is no message to build, so the entry is dropped.
  if (!module) return;
  if (function) module->LogNonDBError(error, id, GX_ORCL2_ERROR, GX_MSGARG_STRING, function, GX_MSGARG_END);
  else module->LogNonDBError(error, id, GX_ORCL2_ERROR, GX_MSGARG_NUMBER, number, GX_MSGARG_END);
}
