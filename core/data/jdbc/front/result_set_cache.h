// GXResultSetCache: the pages of a scrollable result set. A page is the
// byte area into which the driver fetches one fetch size of rows. Page p
// lives in buffer p mod the buffer count and, once it has been written out,
// in an anonymous temporary file at p × page size. The file holds pages 0 to
// the highest page written, contiguously, each written once; a page above
// that mark is only in its buffer. A buffer needed for another page first
// writes every page up to the one it holds (so the file stays contiguous),
// then reads the new page back if the file has it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "gx/eventlog.h"
#include "gx/msgdb.h"
#include "jdbc/common/jdbc_error.h"

// Message id of "gxdata": a page could not be written or read (the stream's
// error indicator, the operation).
constexpr unsigned long GXM_DA2_PAGEFILE = 0x801600D8;

class GXResultSetCache {
 public:
  // Failures are logged to `log` with `msgdb` and recorded in `error`
  // (none is kept referenced: they outlive the cache).
  GXResultSetCache(unsigned long pageSize, unsigned long bufferCount, IGXDBError* error, IGXEventLog* log,
                   IGXMsgDB* msgdb);
  GXResultSetCache(const GXResultSetCache&) = delete;
  GXResultSetCache& operator=(const GXResultSetCache&) = delete;
  ~GXResultSetCache();

  // The buffer that holds `page` (read back from the file when it was
  // spilled, empty for a page not fetched yet). GXE_POINTER for a null
  // out-pointer or a negative page; GXE_NOTAVAILABLE when a page could not be
  // written or read; GXE_OUTOFMEMORY when memory runs out.
  HRESULT GetBuffer(long page, long* bufferIndex, unsigned char** buffer);
  // The page in that buffer has been fetched and is not in the file yet.
  HRESULT MarkBufferDirty(unsigned long bufferIndex);
  // Writes every page up to the one that buffer holds.
  HRESULT WriteBuffers(unsigned long bufferIndex);
  // Reads `page` from the file into that buffer.
  HRESULT ReadBuffer(long page, unsigned long bufferIndex);

  long HighestPageWritten() const { return m_highest; }
  bool IsDirty(unsigned long bufferIndex) const { return bufferIndex < m_count && m_dirty[bufferIndex]; }
  long PageIn(unsigned long bufferIndex) const { return bufferIndex < m_count ? m_page[bufferIndex] : -1; }
  // Pages written to and read from the file so far.
  uint64_t PagesWritten() const { return m_writes; }
  uint64_t PagesRead() const { return m_reads; }

 private:
  HRESULT Fail(const char* operation);

  const unsigned long m_pageSize;
  const unsigned long m_count;
  long m_highest = -1;  // 32-bit at least: a result may have more than 32,767 pages
  std::FILE* m_file = nullptr;
  long m_position = -1;  // the file's position when known
  std::vector<std::unique_ptr<unsigned char[]>> m_buffers;
  std::vector<long> m_page;
  std::vector<char> m_dirty;
  IGXDBError* m_error;
  IGXEventLog* m_log;
  IGXMsgDB* m_msgdb;
  uint64_t m_writes = 0, m_reads = 0;
};
