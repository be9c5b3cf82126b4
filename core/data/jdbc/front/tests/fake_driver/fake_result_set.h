// The fake driver's result set: forward-only, a fetch size of rows at a time
// into a page laid out as the drivers lay theirs (column by column, each
// column's values and then its lengths, every part 8-byte aligned), on its
// own page or the one the front end gives it (SetBuffer), the getters reading
// row (row − 1) mod fetch size of the page (SetRow).
#pragma once

#include <memory>
#include <vector>

#include "fake_table.h"
#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/module_glue.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "jdbc/common/jdbc_error.h"
#include "jdbc/front/jdbc_result_set.h"

class GXFakeResultSet final : public IGXDBResultSet {
 public:
  GXFakeResultSet(std::shared_ptr<const GXFakeTable> table, int type, int concurrency, int fetchSize,
                  std::shared_ptr<GXFakeDriverActivity> activity);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  GX_RESULT_SET_OVERRIDES

  bool Closed() const { return m_closed; }

 private:
  ~GXFakeResultSet() = default;
  // The scripted failure of an operation, recorded in the error chain.
  HRESULT Scripted(const char* operation);
  // The value slot and length of `column` (from 1) in the current row of the page.
  unsigned char* Slot(unsigned long column) const;
  int32_t& Length(unsigned long column) const;
  HRESULT Record(const char* operation, unsigned long column, std::string value);
  void Layout();

  GXBasic m_ref;
  GXDllLock m_lock;
  std::shared_ptr<const GXFakeTable> m_table;
  std::shared_ptr<GXFakeDriverActivity> m_activity;
  GXPtr<GXJDBCDataError> m_error;
  int m_type, m_concurrency, m_fetchSize;
  int m_direction = GX_JDBC_FETCH_FORWARD;
  std::vector<size_t> m_valueOffset, m_lengthOffset, m_width;
  size_t m_pageSize = 0;
  std::unique_ptr<unsigned char[]> m_ownPage;
  unsigned char* m_page = nullptr;
  long m_next = 0;    // the next row of the table to fetch
  int m_inPage = 0;   // rows in the page
  int m_row = 0;      // SetRow's row
  bool m_wasNull = false;
  bool m_closed = false;
};
