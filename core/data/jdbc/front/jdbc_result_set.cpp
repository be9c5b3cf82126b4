// The front end's scrollable result set over a driver's forward-only one.
#include "jdbc_result_set.h"

#include <cstdint>
#include <new>

namespace {

using Lock = std::lock_guard<GXReentrantLock>;

// The wrapper's lock is taken by the check and held for the operation.
#define GX_RS_CHECK(name)                           \
  Lock hold(m_mutex);                               \
  if (HRESULT hr = CheckErrors(name); hr != GX_OK) \
  return hr

}  // namespace

// Takes a share of the module and the driver's result set; the statement is only asked for its row
// limit and not kept. The driver's settings are read once here, and later checks and getters use
// these stored values.
GXJDBCResultSet::GXJDBCResultSet(IGXData2Module* module, IGXDBResultSet* resultSet, IGXDBStatement* statement)
    : m_module(GXPtr<IGXData2Module>::Share(module)), m_driver(GXPtr<IGXDBResultSet>::Share(resultSet)) {
  if (m_driver) m_driver->QueryInterface(IID_IGXDBError, m_error.put_void());
  // Reached when the driver offers no error object, so that refusals still have a place to be
  // recorded.
  if (!m_error) m_error = GXPtr<IGXDBError>::Adopt(new (std::nothrow) GXJDBCDataError());
  if (m_module) {
    m_module->QueryInterface(IID_IGXEventLog, m_log.put_void());
    m_module->QueryInterface(IID_IGXMsgDB, m_msgdb.put_void());
  }
  if (m_driver) {
    m_driver->GetFetchSize(&m_fetchSize);
    m_driver->GetFetchDirection(&m_direction);
    m_driver->GetConcurrency(&m_concurrency);
    m_driver->GetType(&m_type);
    m_driver->GetColumnCount(&m_columns);
  }
  // Page arithmetic divides by the fetch size, so it must be at least 1.
  if (m_fetchSize < 1) m_fetchSize = 1;
  if (statement) statement->GetMaxRows(&m_maxRows);
  // 0 stands for no limit: the limit tests elsewhere begin with m_maxRows >= 1.
  if (m_maxRows < 0) m_maxRows = 0;
  // Needs m_error, m_log and m_msgdb, so it comes after they are obtained. If no cache results,
  // FetchPage and ScrollTo answer GXE_NOTAVAILABLE.
  if (m_type == GX_JDBC_TYPE_SCROLL_INSENSITIVE && m_driver) {
    unsigned long pageSize = 0;
    if (m_driver->GetPageSize(&pageSize) == GX_OK && pageSize)
      m_cache.reset(new (std::nothrow) GXResultSetCache(pageSize, kCacheBuffers, m_error.get(), m_log.get(),
                                                        m_msgdb.get()));
  }
}

// Close does nothing the second time, so a caller may or may not have closed the result set before
// the last release.
GXJDBCResultSet::~GXJDBCResultSet() { Close(); }

// The error interfaces are answered by m_error, the same object Refuse hands to the log call, not
// by the result set itself.
HRESULT GXJDBCResultSet::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IGXDBResultSet, this},
                       {&IID_IUnknown, this},
                       {&IID_IGXObject, this},
                       {&IID_IGXDBError, m_error.get()},
                       {&IID_IGXError, m_error.get()}});
}

// Logs the message and hands `code` back, so a check can refuse in one return statement. `name`
// becomes the message's string argument; null leaves the argument list empty.
HRESULT GXJDBCResultSet::Refuse(unsigned long message, HRESULT code, const char* name) {
  if (name)
    GXLogNonDBError(m_log.get(), m_msgdb.get(), m_error.get(), message, 2, GX_MSGARG_STRING, name, GX_MSGARG_END);
  else
    GXLogNonDBError(m_log.get(), m_msgdb.get(), m_error.get(), message, 2, GX_MSGARG_END);
  return code;
}

// Once this returns GX_OK, m_driver is not null, which is why the methods use it without a test of
// their own. The caller must hold m_mutex, or Close could come between the check and the use.
HRESULT GXJDBCResultSet::CheckErrors(const char* name) {
  if (m_closed) return Refuse(GXM_DA2_RS_CLOSED, GXE_NOTAVAILABLE, name);
  if (!m_driver) return Refuse(GXM_DA2_RS_NODRIVER, GXE_NOTAVAILABLE, name);
  return GX_OK;
}

// The getters' refusal, once the inline check has found something wrong.
HRESULT GXJDBCResultSet::RefuseGet(unsigned long column, const void* out, unsigned long size, const char* name) {
  // The tests run again one by one to find which message fits. A closed result set is reported
  // before a bad argument, and a bad argument before a missing row.
  if (HRESULT hr = CheckErrors(name); hr != GX_OK) return hr;
  if (column < 1 || column > m_columns || !out || size == 0) return Refuse(GXM_DA2_RS_BADARG, GXE_POINTER, name);
  if (!OnRow()) return Refuse(GXM_DA2_RS_NOROW, GXE_NOTAVAILABLE);
  return GX_OK;
}

// The gate for all column updates. It passes on a real row or on the insert row, which is why
// being off the rows is refused only when GX_RS_INSERT_ROW is clear too.
HRESULT GXJDBCResultSet::CheckUpdateErrors(unsigned long column, const char* name) {
  if (HRESULT hr = CheckErrors(name); hr != GX_OK) return hr;
  if (m_concurrency != GX_JDBC_CONCUR_UPDATABLE) return Refuse(GXM_DA2_RS_READONLY, GXE_NOTAVAILABLE);
  if (column < 1 || column > m_columns) return Refuse(GXM_DA2_RS_BADARG, GXE_POINTER, name);
  if (!OnRow() && !(m_flags & GX_RS_INSERT_ROW)) return Refuse(GXM_DA2_RS_NOROW, GXE_NOTAVAILABLE);
  return GX_OK;
}

// Moving off the rows is a success with *hasRow 0, not an error. Only the flags change;
// m_currentRow and the page fields keep their old values, so the flags must be looked at first.
// Callers have already checked `hasRow` for null.
HRESULT GXJDBCResultSet::NoRow(unsigned long flags, char* hasRow) {
  m_flags = flags;
  *hasRow = 0;
  return GX_OK;
}

// ---------------------------------------------------------------------------
// Moving.

HRESULT GXJDBCResultSet::Next(char* hasRow) {
  if (!hasRow) return GXE_POINTER;
  // The lock is reentrant, so the calls below to Absolute, Relative and SetRow can take it again
  // on the same thread.
  GX_RS_CHECK("GXJDBCResultSet::Next");
  if (m_type == GX_JDBC_TYPE_SCROLL_INSENSITIVE) {
    // Stays after the last row however often it is called. Passing m_flags back also keeps the
    // double mark of an empty result, before first and after last.
    if (m_flags & GX_RS_AFTER_LAST) return NoRow(m_flags, hasRow);
    // The next row in the current page: what Absolute would do, without its checks.
    const int next = m_currentRow + m_pageFirst;
    // m_currentRow counts from 1 within the page, so m_currentRow + m_pageFirst is already the
    // following row: page first 11 and current row 3 is row 13, and next is 14. Past m_pageLast
    // the slower path has to change pages.
    if (OnRow() && m_pageFirst > 0 && next <= m_pageLast) {
      m_driver->SetRow(++m_currentRow);
      // GX_RS_FIRST cannot apply, because a row reached from another row is at least row 2.
      m_flags = m_countKnown && next == m_rowCount ? GX_RS_LAST : 0ul;
      *hasRow = 1;
      return GX_OK;
    }
    // Relative refuses to move from before the first row, so that case goes to row 1 directly.
    return (m_flags & GX_RS_BEFORE_FIRST) ? Absolute(1, hasRow) : Relative(1, hasRow);
  }
  // Forward-only: m_currentRow counts from the start of the result, not within a page, and a new
  // block is fetched only when the rows already fetched are used up.
  if (m_currentRow >= m_rowsFetched) {
    if ((m_maxRows >= 1 && m_rowsFetched >= m_maxRows) || m_countKnown) {
      m_countKnown = true;
      m_rowCount = m_rowsFetched;
      // NoRow's GX_OK is dropped: the forward-only end is reported as GX_JDBC_NOMOREROWS, while
      // the scrollable path above reports it as GX_OK with *hasRow 0.
      NoRow(GX_RS_AFTER_LAST, hasRow);
      return GX_JDBC_NOMOREROWS;
    }
    int rows = 0;
    if (HRESULT hr = m_driver->FetchData(&rows); hr != GX_OK) return hr;
    // IsLast reads this count to tell whether the driver's rows are still the first block.
    ++m_fetches;
    // Needed when the rows fill the last block exactly: 20 rows at fetch size 10 look unfinished
    // after two fetches, and only the third, empty one settles the count at 20.
    if (rows <= 0) {
      m_countKnown = true;
      m_rowCount = m_rowsFetched;
      NoRow(GX_RS_AFTER_LAST, hasRow);
      return GX_JDBC_NOMOREROWS;
    }
    m_rowsFetched += rows;
    // A short block is the last one: 7 rows at fetch size 10 end the result without another fetch.
    if (rows < m_fetchSize) m_countKnown = true;
    // The last block may overshoot the limit. With a limit of 25 and blocks of 10, the third fetch
    // makes 30, which is cut to 25, so the surplus rows are never reached.
    if (m_maxRows >= 1 && m_rowsFetched >= m_maxRows) {
      m_rowsFetched = m_maxRows;
      m_countKnown = true;
    }
    if (m_countKnown) m_rowCount = m_rowsFetched;
  }
  m_driver->SetRow(++m_currentRow);
  m_flags = (m_currentRow == 1 ? GX_RS_FIRST : 0ul) | (m_countKnown && m_currentRow == m_rowCount ? GX_RS_LAST : 0ul);
  *hasRow = 1;
  return GX_OK;
}

// Fills a cache buffer with the driver's next rows. The buffer must be set and bound before
// FetchData, as that is where the rows are to land. The driver only fetches forward, so `page` has
// to be the page after the last one fetched; the page and count fields are left to Absolute.
HRESULT GXJDBCResultSet::FetchPage(long page, int* rows, long* bufferIndex) {
  unsigned char* buffer = nullptr;
  if (!m_cache) return GXE_NOTAVAILABLE;
  if (HRESULT hr = m_cache->GetBuffer(page, bufferIndex, &buffer); hr != GX_OK) return hr;
  if (HRESULT hr = m_driver->SetBuffer(buffer, 0); hr != GX_OK) return hr;
  if (HRESULT hr = m_driver->BindBuffer(); hr != GX_OK) return hr;
  return m_driver->FetchData(rows);
}

// Goes to a row that was fetched before: it takes the page from the cache and points the driver at
// it, with no fetch. `row` must lie between 1 and m_rowsFetched. With fetch size 10, row 20 is on
// page 19 / 10 = 1, which holds rows 11 to 20.
HRESULT GXJDBCResultSet::ScrollTo(int row) {
  const long page = (row - 1) / m_fetchSize;
  unsigned char* buffer = nullptr;
  long index = 0;
  if (!m_cache) return GXE_NOTAVAILABLE;
  if (HRESULT hr = m_cache->GetBuffer(page, &index, &buffer); hr != GX_OK) return hr;
  if (HRESULT hr = m_driver->SetBuffer(buffer, 0); hr != GX_OK) return hr;
  // The page fields change only after the cache and the driver have both succeeded, so they do not
  // name a page that could not be loaded.
  m_currentBuffer = index;
  m_currentPage = page;
  m_pageFirst = static_cast<int>(page * m_fetchSize + 1);
  m_pageLast = static_cast<int>((page + 1) * m_fetchSize);
  // The last page may be short: with 25 rows, page 2 ends at 25 and not at 30.
  if (m_countKnown && m_pageLast > m_rowCount) m_pageLast = m_rowCount;
  // The last row of a full page has remainder 0: row 20 at fetch size 10 is row 10 of its page.
  const int inPage = row % m_fetchSize;
  SetRow(inPage ? inPage : m_fetchSize);
  return GX_OK;
}

// The move that the other scrolling moves end in. It tries the cheapest way first: the page at
// hand, then a page already fetched, then new fetches. A negative row counts from the end, so it
// needs the row count, and with the count still unknown it makes the loop fetch all remaining
// rows.
HRESULT GXJDBCResultSet::Absolute(int row, char* hasRow) {
  GX_RS_CHECK("GXJDBCResultSet::Absolute");
  if (m_type != GX_JDBC_TYPE_SCROLL_INSENSITIVE) return Refuse(GXM_DA2_RS_NOSCROLL, GXE_NOTAVAILABLE);
  if (row == 0) return Refuse(GXM_DA2_RS_ABSOLUTEZERO, GXE_NOTAVAILABLE);
  if (!hasRow) return Refuse(GXM_DA2_RS_BADARG, GXE_POINTER, "GXJDBCResultSet::Absolute");
  if (m_countKnown) {
    if (row > m_rowCount) return NoRow(m_rowCount == 0 ? GX_RS_BEFORE_FIRST | GX_RS_AFTER_LAST : GX_RS_AFTER_LAST, hasRow);
    // With 10 rows, -1 becomes 10 and -10 becomes 1; -11 becomes 0 and ends up before the first
    // row.
    if (row < 0) row = m_rowCount + row + 1;
    if (row <= 0) return NoRow(GX_RS_BEFORE_FIRST, hasRow);
  }
  // A row still negative here, its count unknown, fits neither this range nor the next one and
  // falls through to fetching.
  if (m_pageFirst > 0 && row >= m_pageFirst && row <= m_pageLast) {
    SetRow(row - m_pageFirst + 1);
  } else if (row > 0 && row <= m_rowsFetched) {
    if (HRESULT hr = ScrollTo(row); hr != GX_OK) return hr;
  } else {
    // Fetch pages forward until the row is in or the rows end. A failure
    // puts the driver back on the page of the current row.
    bool found = false;
    while (!found) {
      if ((m_maxRows >= 1 && m_rowsFetched >= m_maxRows) || m_countKnown) break;
      // Rounds up to the first page not fetched yet: 20 rows at fetch size 10 give 29 / 10 = 2,
      // the page of rows 21 to 30. Pages count from 0.
      const long page = (m_rowsFetched + m_fetchSize - 1) / m_fetchSize;
      int rows = 0;
      long index = 0;
      if (HRESULT hr = FetchPage(page, &rows, &index); hr != GX_OK) {
        if (m_currentPage >= 0 && m_pageFirst > 0) {
          const int current = m_currentRow + m_pageFirst - 1;
          ScrollTo(current);
        }
        return hr;
      }
      if (rows <= 0) {
        m_countKnown = true;
        break;
      }
      m_rowsFetched += rows;
      if (rows < m_fetchSize) m_countKnown = true;
      // The same cut as in Next, so both ways of reading end at the same row.
      if (m_maxRows >= 1 && m_rowsFetched >= m_maxRows) {
        m_rowsFetched = m_maxRows;
        m_countKnown = true;
      }
      // The buffer now holds rows just fetched, and the cache has to be told, since the driver
      // filled it directly.
      m_cache->MarkBufferDirty(static_cast<unsigned long>(index));
      m_currentBuffer = index;
      m_currentPage = page;
      m_pageFirst = static_cast<int>(page * m_fetchSize + 1);
      m_pageLast = m_rowsFetched;
      // Negative rows are never found here; they keep the loop going until the rows end or the
      // limit is reached.
      if (row > 0 && row <= m_rowsFetched) found = true;
    }
    // The rows ended first, so m_rowsFetched is the final count and a negative row can now be
    // resolved.
    if (!found) {
      m_countKnown = true;
      m_rowCount = m_rowsFetched;
      // The driver may have been left on the buffer of an empty fetch. Clearing the page range
      // stops a later move from taking that buffer for a loaded page and sends it through
      // ScrollTo.
      m_pageFirst = m_pageLast = 0;
      m_currentPage = -1;
      // An empty result is before its first and after its last row at once.
      if (m_rowCount == 0) return NoRow(GX_RS_BEFORE_FIRST | GX_RS_AFTER_LAST, hasRow);
      if (row < 0) row = m_rowCount + row + 1;
      if (row <= 0) return NoRow(GX_RS_BEFORE_FIRST, hasRow);
      if (row > m_rowCount) return NoRow(GX_RS_AFTER_LAST, hasRow);
      if (HRESULT hr = ScrollTo(row); hr != GX_OK) return hr;
    } else {
      if (m_countKnown) m_rowCount = m_rowsFetched;
      const int inPage = row % m_fetchSize;
      SetRow(inPage ? inPage : m_fetchSize);
    }
  }
  if (m_countKnown) m_rowCount = m_rowsFetched;
  // A result of one row gets both flags once its count is known. While the count is unknown
  // GX_RS_LAST stays off, even on the last row; IsLast then looks ahead.
  m_flags = (row == 1 ? GX_RS_FIRST : 0ul) | (m_countKnown && row == m_rowCount ? GX_RS_LAST : 0ul);
  *hasRow = 1;
  return GX_OK;
}

// Turns the distance into a row number and leaves the move to Absolute. Before the first or after
// the last row there is no current row to count from, so it refuses.
HRESULT GXJDBCResultSet::Relative(int rows, char* hasRow) {
  GX_RS_CHECK("GXJDBCResultSet::Relative");
  if (m_type != GX_JDBC_TYPE_SCROLL_INSENSITIVE) return Refuse(GXM_DA2_RS_NOSCROLL, GXE_NOTAVAILABLE);
  if (!hasRow) return Refuse(GXM_DA2_RS_BADARG, GXE_POINTER, "GXJDBCResultSet::Relative");
  if (m_flags & (GX_RS_BEFORE_FIRST | GX_RS_AFTER_LAST)) return Refuse(GXM_DA2_RS_NOROW, GXE_NOTAVAILABLE);
  // Page first 11 and current row 3 is row 13; a distance of -5 gives 11 + 3 - 1 - 5 = 8.
  const long target = static_cast<long>(rows) + m_currentRow + m_pageFirst - 1;
  // Must be caught here: Absolute would refuse 0 and would count a negative target from the end.
  if (target <= 0) return NoRow(GX_RS_BEFORE_FIRST, hasRow);
  if (target > INT32_MAX) return NoRow(GX_RS_AFTER_LAST, hasRow);
  return Absolute(static_cast<int>(target), hasRow);
}

// From after the last row it goes to the last row, otherwise one row back. A forward-only result
// is refused by the Absolute or Relative it calls.
HRESULT GXJDBCResultSet::Previous(char* hasRow) {
  GX_RS_CHECK("GXJDBCResultSet::Previous");
  if (!hasRow) return Refuse(GXM_DA2_RS_BADARG, GXE_POINTER, "GXJDBCResultSet::Previous");
  // Already before the first row, it stays there, since Relative would refuse. An empty result
  // carries both flags and goes on to Absolute instead.
  if (m_type == GX_JDBC_TYPE_SCROLL_INSENSITIVE && (m_flags & GX_RS_BEFORE_FIRST) && !(m_flags & GX_RS_AFTER_LAST))
    return NoRow(GX_RS_BEFORE_FIRST, hasRow);
  return (m_flags & GX_RS_AFTER_LAST) ? Absolute(-1, hasRow) : Relative(-1, hasRow);
}

HRESULT GXJDBCResultSet::First(char* out) { return Absolute(1, out); }
// While the row count is unknown this fetches all remaining pages, up to the row limit.
HRESULT GXJDBCResultSet::Last(char* out) { return Absolute(-1, out); }

// Only the flag moves. The loaded page stays, so a following Next can find row 1 in it without a
// fetch if it is the first page.
HRESULT GXJDBCResultSet::BeforeFirst() {
  GX_RS_CHECK("GXJDBCResultSet::BeforeFirst");
  if (m_type != GX_JDBC_TYPE_SCROLL_INSENSITIVE) return Refuse(GXM_DA2_RS_NOSCROLL, GXE_NOTAVAILABLE);
  m_flags = GX_RS_BEFORE_FIRST;
  return GX_OK;
}

// Does not fetch to the end, so the row count may stay unknown until a move such as Previous asks
// for the last row.
HRESULT GXJDBCResultSet::AfterLast() {
  GX_RS_CHECK("GXJDBCResultSet::AfterLast");
  if (m_type != GX_JDBC_TYPE_SCROLL_INSENSITIVE) return Refuse(GXM_DA2_RS_NOSCROLL, GXE_NOTAVAILABLE);
  m_flags = GX_RS_AFTER_LAST;
  return GX_OK;
}

// Answered from the flags the last move left, without asking the driver. For an empty result this
// and IsAfterLast can both be 1.
HRESULT GXJDBCResultSet::IsBeforeFirst(char* out) {
  GX_RS_CHECK("GXJDBCResultSet::IsBeforeFirst");
  if (!out) return Refuse(GXM_DA2_RS_BADARG, GXE_POINTER, "GXJDBCResultSet::IsBeforeFirst");
  *out = (m_flags & GX_RS_BEFORE_FIRST) ? 1 : 0;
  return GX_OK;
}

HRESULT GXJDBCResultSet::IsAfterLast(char* out) {
  GX_RS_CHECK("GXJDBCResultSet::IsAfterLast");
  if (!out) return Refuse(GXM_DA2_RS_BADARG, GXE_POINTER, "GXJDBCResultSet::IsAfterLast");
  *out = (m_flags & GX_RS_AFTER_LAST) ? 1 : 0;
  return GX_OK;
}

HRESULT GXJDBCResultSet::IsFirst(char* out) {
  GX_RS_CHECK("GXJDBCResultSet::IsFirst");
  if (!out) return Refuse(GXM_DA2_RS_BADARG, GXE_POINTER, "GXJDBCResultSet::IsFirst");
  *out = (m_flags & GX_RS_FIRST) ? 1 : 0;
  return GX_OK;
}

// The driver's rows become the cache's page 0: only while they still are
// the first page (one fetch at most) of a read-only result.
HRESULT GXJDBCResultSet::MakeScrollable() {
  if (!m_cache) {
    unsigned long pageSize = 0;
    if (HRESULT hr = m_driver->GetPageSize(&pageSize); hr != GX_OK) return hr;
    m_cache.reset(new (std::nothrow)
                      GXResultSetCache(pageSize, kCacheBuffers, m_error.get(), m_log.get(), m_msgdb.get()));
    // The reset above used a non-throwing new, so a failed allocation shows up as an empty
    // pointer.
    if (!m_cache) return GXE_OUTOFMEMORY;
  }
  long index = 0;
  unsigned char* buffer = nullptr;
  if (HRESULT hr = m_cache->GetBuffer(0, &index, &buffer); hr != GX_OK) return hr;
  // The one call that passes 1: no fetch follows, so the buffer has to get the rows the driver
  // already holds.
  if (HRESULT hr = m_driver->SetBuffer(buffer, 1); hr != GX_OK) return hr;
  m_cache->MarkBufferDirty(static_cast<unsigned long>(index));
  // Lasting: from here on Next takes its page branch, the scrolling moves are allowed and GetType
  // reports the new type.
  m_type = GX_JDBC_TYPE_SCROLL_INSENSITIVE;
  m_currentBuffer = index;
  m_currentPage = 0;
  // With page first 1, a row number within the page equals the one within the result, so
  // m_currentRow stays right without a change.
  m_pageFirst = 1;
  m_pageLast = m_rowsFetched;
  return GX_OK;
}

// Answers from the flags or the known count where it can; otherwise it steps one row ahead and
// back again. That step may fetch a page and may turn a forward-only result into a scrollable one
// for good.
HRESULT GXJDBCResultSet::IsLast(char* out) {
  GX_RS_CHECK("GXJDBCResultSet::IsLast");
  if (!out) return Refuse(GXM_DA2_RS_BADARG, GXE_POINTER, "GXJDBCResultSet::IsLast");
  if (m_flags & GX_RS_LAST) {
    *out = 1;
    return GX_OK;
  }
  if (!OnRow()) {
    *out = 0;
    return GX_OK;
  }
  if (m_type != GX_JDBC_TYPE_SCROLL_INSENSITIVE) {
    if (m_countKnown) {
      *out = m_currentRow == m_rowCount ? 1 : 0;
      return GX_OK;
    }
    // Looking ahead would move the driver off the caller's row (which an
    // update acts on), or its rows are no longer the first page.
    if (m_concurrency == GX_JDBC_CONCUR_UPDATABLE || m_fetches > 1)
      return Refuse(GXM_DA2_RS_ISLAST, GXE_JDBC_NOTSUPPORTED);
    if (HRESULT hr = MakeScrollable(); hr != GX_OK) return hr;
  }
  char found = 0;
  // With 10 rows and fetch size 10, standing on row 10 with the count unknown, this fetches an
  // empty page, finds no row and leaves the position after the last.
  if (HRESULT hr = Relative(1, &found); hr != GX_OK) return hr;
  *out = found ? 0 : 1;
  char back = 0;
  // The way back depends on where the look ahead ended: Relative refuses to start after the last
  // row, so there Absolute(-1) returns to the last row, which is the caller's row.
  return (m_flags & GX_RS_AFTER_LAST) ? Absolute(-1, &back) : Relative(-1, &back);
}

HRESULT GXJDBCResultSet::GetRow(unsigned long* out) {
  GX_RS_CHECK("GXJDBCResultSet::GetRow");
  if (!out) return Refuse(GXM_DA2_RS_BADARG, GXE_POINTER, "GXJDBCResultSet::GetRow");
  // 0 means no current row. In a scrollable result the row within the page is converted: page
  // first 21 and current row 4 give 24.
  if (!OnRow()) *out = 0;
  else if (m_type == GX_JDBC_TYPE_SCROLL_INSENSITIVE) *out = static_cast<unsigned long>(m_currentRow + m_pageFirst - 1);
  else *out = static_cast<unsigned long>(m_currentRow);
  return GX_OK;
}

// ---------------------------------------------------------------------------
// Paging: the wrapper's own do nothing.

HRESULT GXJDBCResultSet::GetPageSize(unsigned long*) { return GX_OK; }
// The out parameters of FetchData and GetPageSize are not written, so GX_OK says nothing about
// their values. Real paging goes straight to m_driver.
HRESULT GXJDBCResultSet::FetchData(int*) { return GX_OK; }
HRESULT GXJDBCResultSet::BindBuffer() { return GX_OK; }
HRESULT GXJDBCResultSet::SetBuffer(unsigned char*, char) { return GX_OK; }

// Keeps the wrapper's row and the driver's in step. In a scrollable result `row` counts within the
// loaded page, not from the start of the result. It leaves m_flags alone; Absolute sets them after
// calling it.
HRESULT GXJDBCResultSet::SetRow(int row) {
  Lock hold(m_mutex);
  m_currentRow = row;
  if (m_driver && !m_closed) m_driver->SetRow(row);
  return GX_OK;
}

// ---------------------------------------------------------------------------
// Settings.

HRESULT GXJDBCResultSet::SetFetchDirection(int direction) {
  GX_RS_CHECK("GXJDBCResultSet::SetFetchDirection");
  if (m_type == GX_JDBC_TYPE_FORWARD_ONLY && direction != GX_JDBC_FETCH_FORWARD)
    return Refuse(GXM_DA2_RS_DIRECTION, GXE_NOTAVAILABLE);
  // Only stored for GetFetchDirection; the driver is not told and fetching does not change.
  m_direction = direction;
  return GX_OK;
}

HRESULT GXJDBCResultSet::SetFetchSize(int rows) {
  GX_RS_CHECK("GXJDBCResultSet::SetFetchSize");
  // 0 is accepted, and without a row limit there is no upper bound.
  if (rows < 0 || (m_maxRows >= 1 && rows > m_maxRows)) return Refuse(GXM_DA2_RS_FETCHSIZE, GXE_NOTAVAILABLE);
  return GX_OK;  // pages keep the fetch size they were made with
}

#define GX_RS_STORED(Op, Type, field)                                             \
  HRESULT GXJDBCResultSet::Op(Type* out) {                                        \
    GX_RS_CHECK("GXJDBCResultSet::" #Op);                                         \
    if (!out) return Refuse(GXM_DA2_RS_BADARG, GXE_POINTER, "GXJDBCResultSet::" #Op); \
    *out = field;                                                                 \
    return GX_OK;                                                                 \
  }
// These report the stored values: the fetch size is at least 1 whatever the driver said, and the
// type may have been changed by IsLast.
GX_RS_STORED(GetFetchDirection, int, m_direction)
GX_RS_STORED(GetFetchSize, int, m_fetchSize)
GX_RS_STORED(GetType, int, m_type)
GX_RS_STORED(GetConcurrency, int, m_concurrency)
#undef GX_RS_STORED

// ---------------------------------------------------------------------------
// Values: checked, then the driver's.

#define GX_RS_GET(Op, Type)                                                    \
  HRESULT GXJDBCResultSet::Op(unsigned long column, Type out) {                \
    Lock hold(m_mutex);                                                        \
    if (HRESULT hr = CheckGetErrors(column, out, 1, "GXJDBCResultSet::" #Op); hr != GX_OK) return hr; \
    return m_driver->Op(column, out);                                          \
  }
GX_RS_GET(GetBoolean, char*)
GX_RS_GET(GetByte, unsigned char*)
GX_RS_GET(GetShort, short*)
GX_RS_GET(GetInt, int*)
GX_RS_GET(GetLong, long*)
GX_RS_GET(GetFloat, float*)
GX_RS_GET(GetDouble, double*)
GX_RS_GET(GetDate, tagGXDate*)
GX_RS_GET(GetBytes, IGXBuffer**)
GX_RS_GET(GetTime, tagGXTime*)
GX_RS_GET(GetTimestamp, tagGXTimestamp*)
GX_RS_GET(GetAsciiStream, IGXDBStream**)
GX_RS_GET(GetBinaryStream, IGXDBStream**)
#undef GX_RS_GET

HRESULT GXJDBCResultSet::GetString(unsigned long column, char* buffer, unsigned long size) {
  Lock hold(m_mutex);
  // The real size is checked, so an empty buffer is refused; the getters above pass a fixed 1
  // because they have no size.
  if (HRESULT hr = CheckGetErrors(column, buffer, size, "GXJDBCResultSet::GetString"); hr != GX_OK) return hr;
  return m_driver->GetString(column, buffer, size);
}

HRESULT GXJDBCResultSet::WasNull(char* out) {
  GX_RS_CHECK("GXJDBCResultSet::WasNull");
  if (!out) return Refuse(GXM_DA2_RS_BADARG, GXE_POINTER, "GXJDBCResultSet::WasNull");
  // The answer belongs to a value read from the current row, so being on a row is required here as
  // for the getters.
  if (!OnRow()) return Refuse(GXM_DA2_RS_NOROW, GXE_NOTAVAILABLE);
  return m_driver->WasNull(out);
}

HRESULT GXJDBCResultSet::GetCursorName(char* buffer, unsigned long size) {
  GX_RS_CHECK("GXJDBCResultSet::GetCursorName");
  // The arguments go to the driver unchecked, as in the other plain forwards below; only a closed
  // or missing driver result set is refused here.
  return m_driver->GetCursorName(buffer, size);
}

HRESULT GXJDBCResultSet::GetMetaData(IGXDBResultSetMetaData** out) {
  GX_RS_CHECK("GXJDBCResultSet::GetMetaData");
  return m_driver->GetMetaData(out);
}

HRESULT GXJDBCResultSet::FindColumn(const char* name, unsigned long* column) {
  GX_RS_CHECK("GXJDBCResultSet::FindColumn");
  return m_driver->FindColumn(name, column);
}

HRESULT GXJDBCResultSet::GetNextBuffer(unsigned long column, unsigned long size, IGXBuffer** out) {
  // Neither the column nor the position is checked, unlike in the getters.
  GX_RS_CHECK("GXJDBCResultSet::GetNextBuffer");
  return m_driver->GetNextBuffer(column, size, out);
}

HRESULT GXJDBCResultSet::GetCurBufferSize(unsigned long* out) {
  GX_RS_CHECK("GXJDBCResultSet::GetCurBufferSize");
  return m_driver->GetCurBufferSize(out);
}

HRESULT GXJDBCResultSet::GetColumnCount(unsigned long* out) {
  GX_RS_CHECK("GXJDBCResultSet::GetColumnCount");
  // Asks the driver again, while the range checks on columns use m_columns as read by the
  // constructor.
  return m_driver->GetColumnCount(out);
}

HRESULT GXJDBCResultSet::GetBlobColumn(unsigned long* out) {
  GX_RS_CHECK("GXJDBCResultSet::GetBlobColumn");
  return m_driver->GetBlobColumn(out);
}

HRESULT GXJDBCResultSet::UpdateBlobPiece(const unsigned char* bytes, int length) {
  GX_RS_CHECK("GXJDBCResultSet::UpdateBlobPiece");
  return m_driver->UpdateBlobPiece(bytes, length);
}

HRESULT GXJDBCResultSet::RefreshRow() {
  GX_RS_CHECK("GXJDBCResultSet::RefreshRow");
  return m_driver->RefreshRow();
}

// Tests just the two off-row flags, so GX_RS_INSERT_ROW alone does not cause a refusal.
#define GX_RS_ROWSTATE(Op)                                                        \
  HRESULT GXJDBCResultSet::Op(char* out) {                                        \
    GX_RS_CHECK("GXJDBCResultSet::" #Op);                                         \
    if (m_flags & (GX_RS_BEFORE_FIRST | GX_RS_AFTER_LAST)) return Refuse(GXM_DA2_RS_NOROW, GXE_NOTAVAILABLE); \
    return m_driver->Op(out);                                                     \
  }
GX_RS_ROWSTATE(RowUpdated)
GX_RS_ROWSTATE(RowInserted)
GX_RS_ROWSTATE(RowDeleted)
#undef GX_RS_ROWSTATE

// ---------------------------------------------------------------------------
// Row changes.

#define GX_RS_UPDATE(Op, Type)                                                     \
  HRESULT GXJDBCResultSet::Op(unsigned long column, Type value) {                  \
    Lock hold(m_mutex);                                                            \
    if (HRESULT hr = CheckUpdateErrors(column, "GXJDBCResultSet::" #Op); hr != GX_OK) return hr; \
    return m_driver->Op(column, value);                                            \
  }
GX_RS_UPDATE(UpdateBoolean, char)
GX_RS_UPDATE(UpdateByte, unsigned char)
GX_RS_UPDATE(UpdateShort, short)
GX_RS_UPDATE(UpdateInt, int)
GX_RS_UPDATE(UpdateLong, long)
GX_RS_UPDATE(UpdateFloat, float)
GX_RS_UPDATE(UpdateDouble, double)
GX_RS_UPDATE(UpdateString, const char*)
GX_RS_UPDATE(UpdateBytes, const unsigned char*)
GX_RS_UPDATE(UpdateDate, tagGXDate*)
GX_RS_UPDATE(UpdateTime, tagGXTime*)
GX_RS_UPDATE(UpdateTimestamp, tagGXTimestamp*)
GX_RS_UPDATE(UpdateAsciiStream, unsigned long)
GX_RS_UPDATE(UpdateBinaryStream, unsigned long)
#undef GX_RS_UPDATE

HRESULT GXJDBCResultSet::UpdateNull(unsigned long column) {
  // Written out because the macro above needs a value parameter; the check and the lock are the
  // same.
  Lock hold(m_mutex);
  if (HRESULT hr = CheckUpdateErrors(column, "GXJDBCResultSet::UpdateNull"); hr != GX_OK) return hr;
  return m_driver->UpdateNull(column);
}

HRESULT GXJDBCResultSet::InsertRow(unsigned long* pendingLongData) {
  GX_RS_CHECK("GXJDBCResultSet::InsertRow");
  if (m_concurrency != GX_JDBC_CONCUR_UPDATABLE) return Refuse(GXM_DA2_RS_READONLY, GXE_NOTAVAILABLE);
  // Values reach the insert row only between MoveToInsertRow and a move away, and this call does
  // not clear the flag itself.
  if (!(m_flags & GX_RS_INSERT_ROW)) return Refuse(GXM_DA2_RS_NOTINSERTROW, GXE_NOTAVAILABLE);
  return m_driver->InsertRow(pendingLongData);
}

// `Call` is the driver's method with its arguments, and the user of the macro supplies the closing
// semicolon. A read-only result is reported before a missing row.
#define GX_RS_ONROW(Op, Call)                                                  \
  GX_RS_CHECK("GXJDBCResultSet::" #Op);                                        \
  if (m_concurrency != GX_JDBC_CONCUR_UPDATABLE) return Refuse(GXM_DA2_RS_READONLY, GXE_NOTAVAILABLE); \
  if (!OnRow()) return Refuse(GXM_DA2_RS_NOROW, GXE_NOTAVAILABLE);             \
  return m_driver->Call

HRESULT GXJDBCResultSet::UpdateRow(unsigned long* pendingLongData) { GX_RS_ONROW(UpdateRow, UpdateRow(pendingLongData)); }
HRESULT GXJDBCResultSet::DeleteRow() { GX_RS_ONROW(DeleteRow, DeleteRow()); }
HRESULT GXJDBCResultSet::CancelRowUpdates() { GX_RS_ONROW(CancelRowUpdates, CancelRowUpdates()); }
#undef GX_RS_ONROW

HRESULT GXJDBCResultSet::MoveToInsertRow() {
  GX_RS_CHECK("GXJDBCResultSet::MoveToInsertRow");
  if (m_concurrency != GX_JDBC_CONCUR_UPDATABLE) return Refuse(GXM_DA2_RS_READONLY, GXE_NOTAVAILABLE);
  // Added to the position flags rather than replacing them, so a mark such as GX_RS_LAST is still
  // there when MoveToCurrentRow takes this one away.
  m_flags |= GX_RS_INSERT_ROW;
  return m_driver->MoveToInsertRow();
}

HRESULT GXJDBCResultSet::MoveToCurrentRow() {
  GX_RS_CHECK("GXJDBCResultSet::MoveToCurrentRow");
  if (m_concurrency != GX_JDBC_CONCUR_UPDATABLE) return Refuse(GXM_DA2_RS_READONLY, GXE_NOTAVAILABLE);
  // Clears this flag alone, which brings back the position held before MoveToInsertRow.
  m_flags &= ~GX_RS_INSERT_ROW;
  return m_driver->MoveToCurrentRow();
}

// Takes the lock itself instead of using GX_RS_CHECK, which would log a refusal on a second call;
// closing again is simply GX_OK.
HRESULT GXJDBCResultSet::Close() {
  Lock hold(m_mutex);
  if (m_closed) return GX_OK;
  m_closed = true;
  // The driver closes before the cache goes, because it may still be set to one of the cache's
  // buffers. Its result is returned, but the wrapper counts as closed even when it failed.
  HRESULT hr = m_driver ? m_driver->Close() : GX_OK;
  m_cache.reset();  // its buffers and temporary file
  return hr;
}
