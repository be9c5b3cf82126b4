// GXORCL2ResultSetMetaData: the described columns of a result set, which it
// keeps alive (the columns outlive the result set's Close), answered through
// the drivers' shared metadata base. NUMBER and CHAR columns, described as
// VARCHAR2, answer type 1 "VARCHAR2". A null output or a column outside
// 1..count logs 0x802900CA and answers GXE_POINTER; a type without a code
// logs 0x802900D0 and answers 0, the output untouched.
#pragma once

#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "jdbc/common/rs_metadata.h"

class GXORCL2ResultSet;

class GXORCL2ResultSetMetaData final : public GXDriverResultSetMetaData {
 public:
  explicit GXORCL2ResultSetMetaData(GXORCL2ResultSet* resultSet);

 private:
  ~GXORCL2ResultSetMetaData() override = default;
  unsigned long Count() const override;
  bool Describe(unsigned long column, int* type, std::string_view* name) const override;
  unsigned long Answer(unsigned long column, Question question) const override;
  // Auto-increment, currency and definitely writable 0, read-only 0,
  // writable 1, whatever the column.
  bool Constant(Question question, unsigned long* answer) const override;
  void Log(GXJDBCDataError* error, uint32_t id, const char* function, long number) override;

  GXDllLock m_lock;
  GXPtr<GXORCL2ResultSet> m_resultSet;
};
