// GXStreamBuffer: the memory stream behind GXCreateStreamBuffer. It keeps
// every byte written and passes each write on to an optional next stream.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "byte_copy.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/stream.h"
#include "gx/recycled.h"
#include "gx/word_lock.h"

namespace gx::stream {
namespace {

class GXStreamBuffer final : public IGXStreamBuffer, public GXRecycled<GXStreamBuffer> {
 public:
  explicit GXStreamBuffer(IGXStream* next) : m_next(GXPtr<IGXStream>::Share(next)) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, this},
                         {&IID_IGXObject, this},
                         {&IID_IGXStream, this},
                         {&IID_IGXStreamBuffer, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Send(unsigned long flags, const char* data, unsigned long length) override {
    if (length && !data) return GXE_POINTER;
    // The lock spans the forward so that the next stream sees the writes in
    // the order in which they were kept.
    std::lock_guard lock(m_mutex);
    if (m_closed) return GXE_STREAM_CLOSED;
    // A page comes in many small writes: room for a small page at the first
    // one, instead of a reallocation at every doubling from a few bytes up.
    if (m_bytes.capacity() == 0 && length) {
      try {
        m_bytes.reserve(std::max<size_t>(length, kFirstRoom));
      } catch (const std::bad_alloc&) {
        // AppendBytes below asks for what this write needs alone
      }
    }
    HRESULT r = AppendBytes(m_bytes, data, length);
    if (GXFailed(r)) return r;
    return m_next ? m_next->Send(flags, data, length) : GX_OK;
  }

  HRESULT SendBuffer(unsigned long flags, IGXBuffer* buffer) override {
    if (!buffer) return GXE_POINTER;
    return Send(flags, reinterpret_cast<const char*>(buffer->GetAddress()), buffer->GetSize());
  }

  HRESULT Flush() override {
    std::lock_guard lock(m_mutex);
    if (m_closed) return GXE_STREAM_CLOSED;
    return m_next ? m_next->Flush() : GX_OK;
  }

  HRESULT Close() override {
    std::lock_guard lock(m_mutex);
    if (m_closed) return GX_OK;
    m_closed = true;
    return m_next ? m_next->Close() : GX_OK;
  }

  HRESULT GetBuffer(unsigned long* length, IGXBuffer** buffer) override {
    if (!length || !buffer) return GXE_POINTER;
    *length = 0;
    *buffer = nullptr;
    std::lock_guard lock(m_mutex);
    HRESULT r = CopyToBuffer(m_bytes.data(), m_bytes.size(), false, buffer);
    if (GXSucceeded(r)) *length = m_bytes.size();
    return r;
  }

  HRESULT GetAttributes(unsigned long attribute, unsigned long* value) override {
    return m_next ? m_next->GetAttributes(attribute, value) : GXE_STREAM_NOTARGET;
  }
  HRESULT SetAttributes(unsigned long attribute, unsigned long* value) override {
    return m_next ? m_next->SetAttributes(attribute, value) : GXE_STREAM_NOTARGET;
  }

  HRESULT GetSize(unsigned long* size) override {
    if (!size) return GXE_POINTER;
    std::lock_guard lock(m_mutex);
    *size = m_bytes.size();
    return GX_OK;
  }

  HRESULT Read(unsigned long offset, uint8_t* out, unsigned long length, unsigned long* read) override {
    if (!read || (length && !out)) return GXE_POINTER;
    *read = 0;
    std::lock_guard lock(m_mutex);
    if (offset > m_bytes.size()) return GXE_STREAM_RANGE;
    unsigned long count = std::min<unsigned long>(length, m_bytes.size() - offset);
    if (count) std::memcpy(out, m_bytes.data() + offset, count);
    *read = count;
    return GX_OK;
  }

  HRESULT SendTo(IGXStream* stream) override {
    if (!stream) return GXE_POINTER;
    // A closed buffer never changes again, so its bytes are sent without the
    // lock: a slow receiver does not hold up other readers (cached replies
    // are sent to many requests at once). An open one is sent as a snapshot.
    std::vector<char> snapshot;
    const std::vector<char>* bytes = &m_bytes;
    {
      std::lock_guard lock(m_mutex);
      if (!m_closed) {
        HRESULT r = AppendBytes(snapshot, m_bytes.data(), m_bytes.size());
        if (GXFailed(r)) return r;
        bytes = &snapshot;
      }
    }
    if (bytes->empty()) return GX_OK;
    return stream->Send(0, bytes->data(), bytes->size());
  }

 private:
  ~GXStreamBuffer() = default;

  GXBasic m_ref;
  static constexpr size_t kFirstRoom = 2048;
  GXWordLock m_mutex;  // guards m_bytes and m_closed
  GXPtr<IGXStream> m_next;
  std::vector<char> m_bytes;
  bool m_closed = false;
};

}  // namespace
}  // namespace gx::stream

IGXStreamBuffer* GXCreateStreamBuffer(IGXStream* next) {
  return new (std::nothrow) gx::stream::GXStreamBuffer(next);
}
