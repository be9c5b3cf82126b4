// The pages of a scrollable result set, in ten buffers and a spill file.
#include "result_set_cache.h"

#include <new>

GXResultSetCache::GXResultSetCache(unsigned long pageSize, unsigned long bufferCount, IGXDBError* error,
                                   IGXEventLog* log, IGXMsgDB* msgdb)
    : m_pageSize(pageSize ? pageSize : 1),
      m_count(bufferCount ? bufferCount : 1),
      m_buffers(m_count),
      m_page(m_count, -1),
      m_dirty(m_count, 0),
      m_error(error),
      m_log(log),
      m_msgdb(msgdb) {}

GXResultSetCache::~GXResultSetCache() {
  if (m_file) std::fclose(m_file);  // the anonymous file goes with it
}

HRESULT GXResultSetCache::Fail(const char* operation) {
  const long indicator = m_file ? std::ferror(m_file) : 0;
  if (m_file) std::clearerr(m_file);
  GXLogNonDBError(m_log, m_msgdb, m_error, GXM_DA2_PAGEFILE, 2, GX_MSGARG_NUMBER, indicator, GX_MSGARG_STRING,
                  operation, GX_MSGARG_END);
  return GXE_NOTAVAILABLE;
}

HRESULT GXResultSetCache::GetBuffer(long page, long* bufferIndex, unsigned char** buffer) {
  if (!bufferIndex || !buffer || page < 0) return GXE_POINTER;
  const unsigned long index = static_cast<unsigned long>(page) % m_count;
  if (!m_buffers[index]) {
    m_buffers[index].reset(new (std::nothrow) unsigned char[m_pageSize]);
    if (!m_buffers[index]) return GXE_OUTOFMEMORY;
    m_dirty[index] = 0;
    m_page[index] = page;
  } else if (m_page[index] != page) {
    if (m_dirty[index]) {
      if (HRESULT hr = WriteBuffers(index); hr != GX_OK) return hr;
    }
    if (page <= m_highest) {
      if (HRESULT hr = ReadBuffer(page, index); hr != GX_OK) return hr;
    }
    m_dirty[index] = 0;
    m_page[index] = page;
  }
  *bufferIndex = static_cast<long>(index);
  *buffer = m_buffers[index].get();
  return GX_OK;
}

HRESULT GXResultSetCache::MarkBufferDirty(unsigned long bufferIndex) {
  if (bufferIndex >= m_count) return GXE_POINTER;
  m_dirty[bufferIndex] = 1;
  return GX_OK;
}

HRESULT GXResultSetCache::WriteBuffers(unsigned long bufferIndex) {
  if (bufferIndex >= m_count) return GXE_POINTER;
  const long last = m_page[bufferIndex];
  if (!m_file) {
    m_file = std::tmpfile();
    if (!m_file) return Fail("GXResultSetCache::WriteBuffer");
    // Pages go straight to the file, so that a failed write is seen at once.
    std::setvbuf(m_file, nullptr, _IONBF, 0);
  }
  // After the last whole page: a write that failed half-way is overwritten.
  // A forward walk appends page after page, so the file is mostly there already.
  const long end = (m_highest + 1) * static_cast<long>(m_pageSize);
  if (m_position != end) {
    m_position = -1;
    if (std::fseek(m_file, end, SEEK_SET) != 0) return Fail("GXResultSetCache::WriteBuffer");
    m_position = end;
  }
  for (long p = m_highest + 1; p <= last; ++p) {
    const unsigned long index = static_cast<unsigned long>(p) % m_count;
    // Every page between the mark and this one is still in its buffer: a
    // buffer is only reused after the pages below its own were written.
    if (!m_buffers[index] || m_page[index] != p) return Fail("GXResultSetCache::WriteBuffer");
    if (std::fwrite(m_buffers[index].get(), 1, m_pageSize, m_file) != m_pageSize) {
      m_position = -1;  // part of the page may be in the file
      return Fail("GXResultSetCache::WriteBuffer");
    }
    m_position += static_cast<long>(m_pageSize);
    m_dirty[index] = 0;
    m_highest = p;
    ++m_writes;
  }
  m_dirty[bufferIndex] = 0;
  return GX_OK;
}

HRESULT GXResultSetCache::ReadBuffer(long page, unsigned long bufferIndex) {
  if (bufferIndex >= m_count || page < 0 || !m_buffers[bufferIndex]) return GXE_POINTER;
  // Whatever happens now, the buffer no longer holds its old page.
  m_page[bufferIndex] = -1;
  m_dirty[bufferIndex] = 0;
  if (!m_file || page > m_highest) return Fail("GXResultSetCache::ReadBuffer");
  m_position = -1;  // the read moves it
  if (std::fseek(m_file, static_cast<long>(page) * static_cast<long>(m_pageSize), SEEK_SET) != 0 ||
      std::fread(m_buffers[bufferIndex].get(), 1, m_pageSize, m_file) != m_pageSize)
    return Fail("GXResultSetCache::ReadBuffer");
  m_page[bufferIndex] = page;
  ++m_reads;
  return GX_OK;
}
