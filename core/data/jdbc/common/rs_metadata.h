// GXDriverResultSetMetaData: what the drivers' result set metadata objects
// share: the reference count, the error object and the interfaces it
// answers, the argument checks of every answer, the flag, number and text
// answers, and the answers of a type table. A driver supplies its column
// records, its codes and messages, its type table and its logging; its
// object keeps its result set (and so the column records) alive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/ptr.h"
#include "jdbc/common/dbcommon_export.h"
#include "jdbc/common/jdbc_error.h"

// The operations of IGXDBResultSetMetaData in slot order, from
// GetColumnCount to IsDefinitelyWritable, declared as overrides: the class
// body of every implementation (the front end's wrapper in
// jdbc/front/metadata.h, the drivers' column metadata) holds this list in
// place of its own copy.
#define GX_RS_METADATA_OVERRIDES \
  HRESULT GetColumnCount(unsigned long* out) override; \
  HRESULT IsAutoIncrement(unsigned long column, char* out) override; \
  HRESULT IsCaseSensitive(unsigned long column, char* out) override; \
  HRESULT IsSearchable(unsigned long column, char* out) override; \
  HRESULT IsCurrency(unsigned long column, char* out) override; \
  HRESULT IsNullable(unsigned long column, unsigned long* out) override; \
  HRESULT IsSigned(unsigned long column, char* out) override; \
  HRESULT GetColumnDisplaySize(unsigned long column, unsigned long* out) override; \
  HRESULT GetColumnLabel(unsigned long column, char* buffer, unsigned long size) override; \
  HRESULT GetColumnName(unsigned long column, char* buffer, unsigned long size) override; \
  HRESULT GetSchemaName(unsigned long column, char* buffer, unsigned long size) override; \
  HRESULT GetPrecision(unsigned long column, unsigned long* out) override; \
  HRESULT GetScale(unsigned long column, unsigned long* out) override; \
  HRESULT GetTableName(unsigned long column, char* buffer, unsigned long size) override; \
  HRESULT GetCatalogName(unsigned long column, char* buffer, unsigned long size) override; \
  HRESULT GetColumnType(unsigned long column, unsigned long* out) override; \
  HRESULT GetColumnTypeName(unsigned long column, char* buffer, unsigned long size) override; \
  HRESULT IsReadOnly(unsigned long column, char* out) override; \
  HRESULT IsWritable(unsigned long column, char* out) override; \
  HRESULT IsDefinitelyWritable(unsigned long column, char* out) override;

// One native column type: the JDBC-style code GetColumnType answers (0:
// none) and the name GetColumnTypeName answers (null: none).
struct GXJDBCTypeName {
  int type;
  unsigned long code;
  const char* name;
};

// The driver's answers to a refused call: results and messages.
struct GXJDBCMetaDataCodes {
  const char* className;  // the messages name "<className>::<operation>"
  HRESULT badArgument;  // a null output, a column outside 1..count
  HRESULT noInterface;
  HRESULT noRecord;  // an empty column entry
  uint32_t badArgumentMessage;
  uint32_t noRecordMessage;
  uint32_t noTypeMessage;  // a type the table lacks (its number as argument)
};

class GX_DBCOMMON_API GXDriverResultSetMetaData : public IGXDBResultSetMetaData {
 public:
  // The per-column answers a driver gives from its record.
  enum Question : int {
    kAutoIncrement, kCaseSensitive, kSearchable, kCurrency, kNullable, kSigned, kDisplaySize, kPrecision,
    kScale, kReadOnly, kWritable, kDefinitelyWritable,
  };

  // A null out-pointer answers the bad-argument result (no message);
  // IUnknown, IGXObject and IGXDBResultSetMetaData this object, IGXDBError
  // and IGXError the error object (none: the no-interface result).
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  // Every per-column answer: a null output (a null buffer or size 0 for a
  // text) or a column outside 1..count logs the bad-argument message with
  // the function's qualified name and answers the bad-argument result; an
  // empty column entry the no-record message and result. A question the
  // driver answers as a constant checks only its output.
  // GetColumnLabel, GetColumnName: the name (label alike), cut to the caller's size and always terminated.
  // GetSchemaName, GetTableName, GetCatalogName: the empty text, only the buffer checked.
  // GetColumnType, GetColumnTypeName: the type table's code and name; a type without one logs the no-type
  // message with the type's number and answers 0, the output untouched.
  GX_RS_METADATA_OVERRIDES

  GXJDBCDataError* Error() const { return m_error.get(); }

 protected:
  // `types` (`typeCount` entries) outlives the object.
  GXDriverResultSetMetaData(const GXJDBCMetaDataCodes& codes, const GXJDBCTypeName* types, size_t typeCount);
  virtual ~GXDriverResultSetMetaData();

  virtual unsigned long Count() const = 0;
  // Column `column` (1..count): false for an empty entry; else its native
  // type and its name as the server reported it.
  virtual bool Describe(unsigned long column, int* type, std::string_view* name) const = 0;
  // The answer to `question` of column `column` (a described one).
  virtual unsigned long Answer(unsigned long column, Question question) const = 0;
  // A question the driver answers alike for every column (only its output
  // checked): true with the answer.
  virtual bool Constant(Question, unsigned long*) const { return false; }
  // Message `id` (kind 2) into `error`, with the text `function` (the
  // operation's qualified name) as its argument, or the number `number`
  // when `function` is null.
  virtual void Log(GXJDBCDataError* error, uint32_t id, const char* function, long number) = 0;

 private:
  const GXJDBCTypeName* FindType(int type) const;
  // The column's type and name, or false with the refusal logged (`*hr`).
  bool Checked(unsigned long column, const void* out, const char* function, int* type, std::string_view* name,
               HRESULT* hr);
  HRESULT Flag(unsigned long column, char* out, const char* function, Question question);
  HRESULT Number(unsigned long column, unsigned long* out, const char* function, Question question);
  HRESULT Name(unsigned long column, char* buffer, unsigned long size, const char* function);
  HRESULT EmptyText(char* buffer, unsigned long size, const char* function);
  void LogBadArgument(const char* function) { LogNamed(m_codes.badArgumentMessage, function); }
  void LogNamed(uint32_t id, const char* function);

  GXBasic m_ref;
  const GXJDBCMetaDataCodes m_codes;
  const GXJDBCTypeName* const m_types;
  const size_t m_typeCount;
  GXPtr<GXJDBCDataError> m_error;
};
