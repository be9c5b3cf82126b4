// The update record of an updatable Sybase result set: one changed value
// per column, and the statements made from it. Every value goes as a
// named language parameter ("@p1", "@p2" ... sent with ct_param by its
// kind), never as text in the statement; TEXT and IMAGE values to come
// are written as NULL and their columns collected in the pending list,
// for their bytes to follow through their I/O descriptors. Table and
// column names must be identifiers (GXIsIdentifier) to stand in a
// statement.
#pragma once

#include <ctpublic.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gx/records.h"
#include "gx/results.h"

namespace syb2 {

// A changed value. Kinds as the record keeps them, numbered as the value
// types AppendValue knows (syb2_row_values.h): a null, a 32-bit integer, a
// single and a double precision number, a byte block, a text, a datetime
// built from its fields (a timestamp), and the two streams to come (with
// their announced length).
struct UpdateValue {
  enum Kind : uint8_t {
    kNull = 1,
    kInt = 3,
    kFloat = 4,
    kDouble = 5,
    kBytes = 24,
    kText = 30,
    kDateTime = 101,
    kBinaryStream = 65,
    kTextStream = 103
  };
  Kind kind = kNull;
  CS_INT integer = 0;
  CS_REAL single = 0;
  CS_FLOAT real = 0;
  CS_DATETIME when{};
  std::string bytes;          // a text or a byte block
  unsigned long length = 0;   // a stream's announced total
  bool Stream() const { return kind == kBinaryStream || kind == kTextStream; }
};

// One parameter of a generated statement: its format (named "@pN") and
// its value, held here or pointing at bytes that outlive the send (the
// record's, or the current row's in the result set's page).
struct UpdateParam {
  CS_DATAFMT format{};
  const void* data = nullptr;  // null: the held scalar
  CS_INT length = 0;
  union {
    CS_INT integer;
    CS_REAL single;
    CS_FLOAT real;
    CS_DATETIME when;
  } held{};
  const void* Data() const { return data ? data : static_cast<const void*>(&held); }
};

// Each parameter sent with ct_param on `command`; false at the first the
// library refuses.
bool SendUpdateParams(CS_COMMAND* command, const std::vector<UpdateParam>& params);

// Appends what AppendValue writes for `value` to `text`: "@pN" (N the
// parameter's place), its parameter added to `params`; a null or a stream
// as NULL without a parameter. 0x80240011 for a kind it does not know.
HRESULT AppendParam(const UpdateValue& value, std::string* text, std::vector<UpdateParam>* params);

// Appends "@pN" and a parameter of `type` over `length` bytes at `data`
// (which outlive the send).
void AppendBytes(CS_INT type, const void* data, CS_INT length, std::string* text, std::vector<UpdateParam>* params);

// The value of an integer: 32-bit as kInt, up to 2^53 in magnitude as an
// exact kDouble; false beyond.
bool IntegerValue(int64_t number, UpdateValue* out);

class GXSYB2UpdateRecord {
 public:
  // `columns` are the result's columns (index 0 unused).
  explicit GXSYB2UpdateRecord(size_t columns) : m_values(columns + 1), m_changed(columns + 1, 0) {}

  size_t Count() const { return m_values.size() - 1; }
  // The column's value replaced and marked changed (column checked by the
  // caller).
  void Set(unsigned long column, UpdateValue value) {
    m_values[column] = std::move(value);
    if (!m_changed[column]) {
      m_changed[column] = 1;
      ++m_changedCount;
    }
  }
  void ClearChanged() {
    m_changed.assign(m_changed.size(), 0);
    m_changedCount = 0;
  }
  bool AnyChanged() const { return m_changedCount > 0; }
  bool Changed(unsigned long column) const { return m_changed[column] != 0; }
  const UpdateValue& Value(unsigned long column) const { return m_values[column]; }

  // "INSERT t (a,b) VALUES (@p1,NULL)" and "UPDATE t SET a=@p1,b=NULL
  // WHERE CURRENT OF c" of the changed columns, with their parameters and
  // the stream columns in `pending` (column order). `names` by column.
  // AppendParam's failure is theirs.
  HRESULT InsertText(const std::string& table, const std::vector<std::string>& names, std::string* text,
                     std::vector<UpdateParam>* params, std::vector<unsigned long>* pending) const;
  HRESULT UpdateText(const std::string& table, const std::string& cursor, const std::vector<std::string>& names,
                     std::string* text, std::vector<UpdateParam>* params,
                     std::vector<unsigned long>* pending) const;

 private:
  std::vector<UpdateValue> m_values;
  std::vector<uint8_t> m_changed;
  size_t m_changedCount = 0;
};

}  // namespace syb2
