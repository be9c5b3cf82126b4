// GXSYB2ResultSetMetaData: the described columns of a result set, which it
// keeps alive (the columns outlive the result set's Close), answered from
// the server format of each column through the drivers' shared metadata
// base: status bits 0x10 (writable), 0x20 (nullable) and 0x8000 (identity),
// the type table (SMALLDATETIME 92, DATETIME 93, TEXT 10001, IMAGE 10004).
// A null output or a column outside 1..count logs 0x803100CA and answers
// GXE_CF_POINTER; a type the table lacks logs 0x803100D0 and answers 0, the
// output untouched. An expression's name is empty here (the result set
// finds it under its position).
#pragma once

#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "jdbc/common/rs_metadata.h"

class GXSYB2ResultSet;

class GXSYB2ResultSetMetaData final : public GXDriverResultSetMetaData {
 public:
  explicit GXSYB2ResultSetMetaData(GXSYB2ResultSet* resultSet);

 private:
  ~GXSYB2ResultSetMetaData() override = default;
  unsigned long Count() const override;
  bool Describe(unsigned long column, int* type, std::string_view* name) const override;
  unsigned long Answer(unsigned long column, Question question) const override;
  void Log(GXJDBCDataError* error, uint32_t id, const char* function, long number) override;

  GXDllLock m_lock;
  GXPtr<GXSYB2ResultSet> m_resultSet;
};
