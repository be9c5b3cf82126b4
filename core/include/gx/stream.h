// Output streams: the interface a request's reply is written to (IGXStream),
// a stream that keeps what it is given (IGXStreamBuffer), the result cache's
// capturing stream (GXStream_Chain) and a buffering stream over a slower one,
// such as a connection stream (GXStream_BufferAuto).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "gx/basic.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/results.h"
#include "gx/types.h"
#include "gx/unknown.h"
#include "gx/value.h"

// Result codes of the base library's streams.
constexpr HRESULT GXE_STREAM_CLOSED = GXE_CLOSED;           // the stream was closed and takes nothing more
constexpr HRESULT GXE_STREAM_NOTARGET = GXE_NOTAVAILABLE;  // the stream has nothing to pass its bytes to
constexpr HRESULT GXE_STREAM_RANGE = 0x80240006;            // a read starts past the end of the bytes

// Bytes a GXStream_BufferAuto holds before it passes them on.
constexpr unsigned long GX_STREAM_AUTO_BUFFER_SIZE = 8192;

// Attribute of a connection stream (SetAttributes, value 1 on, 0 off): its
// writes from then on wait in the connection's send queue for the next frame
// the connection writes (the request's final reply, as a rule), so that the
// last output and the reply go out in one write. They go out anyway on
// Flush, when the stream is released, and once a quarter of a megabyte
// waits. Streams that are no connection's refuse it (GXE_STREAM_NOTARGET).
constexpr unsigned long GX_STREAM_ATTR_WITH_NEXT_FRAME = 0x47580001;

// An output stream. Writes are byte-exact: length counts bytes, zero bytes
// included, and the stream copies what it is given before returning.
struct IGXStream : IGXObject {
  // Writes length bytes of data. The first argument is passed on by
  // forwarding streams and otherwise not interpreted (writers pass 0).
  virtual HRESULT Send(unsigned long flags, const char* data, unsigned long length) = 0;
  // Writes the buffer's GetSize() bytes.
  virtual HRESULT SendBuffer(unsigned long flags, IGXBuffer* buffer) = 0;
  // Passes on whatever the stream still holds.
  virtual HRESULT Flush() = 0;
  // Ends the stream: what it holds is passed on, later writes fail with
  // GXE_STREAM_CLOSED. A second Close does nothing.
  virtual HRESULT Close() = 0;
  // The stream's bytes as a new buffer, where the stream keeps any; *length
  // and *buffer start at 0.
  virtual HRESULT GetBuffer(unsigned long* length, IGXBuffer** buffer) = 0;
  // Attributes of the stream underneath; SetAttributes may hand back the
  // previous value through *value.
  virtual HRESULT GetAttributes(unsigned long attribute, unsigned long* value) = 0;
  virtual HRESULT SetAttributes(unsigned long attribute, unsigned long* value) = 0;

 protected:
  ~IGXStream() = default;
};

// A stream that keeps every byte written to it, in order, and can read them
// back; made with GXCreateStreamBuffer. It also passes every write, Flush and
// Close on to the stream it was made over, if any: a write is kept even when
// that stream refuses it, and the write then returns that stream's code. Its
// bytes stay readable after Close; the attribute calls go to the next stream
// (GXE_STREAM_NOTARGET without one). Safe to use from several threads.
struct IGXStreamBuffer : IGXStream {
  // The number of bytes kept.
  virtual HRESULT GetSize(unsigned long* size) = 0;
  // Copies up to length bytes from offset into out; *read gets the count.
  // An offset past the end gives GXE_STREAM_RANGE.
  virtual HRESULT Read(unsigned long offset, uint8_t* out, unsigned long length,
                       unsigned long* read) = 0;
  // Writes all kept bytes to another stream with one Send (none when empty).
  virtual HRESULT SendTo(IGXStream* stream) = 0;

 protected:
  ~IGXStreamBuffer() = default;
};

// A stream that writes through to another and keeps a copy of what passed.
struct IGXStreamChain : IGXStream {
  // A closed stream buffer holding the bytes written so far, with one
  // reference for the caller. The copy does not change with later writes
  // and outlives the chain and the stream behind it.
  virtual HRESULT GetCopy(IGXStreamBuffer** copy) = 0;

 protected:
  ~IGXStreamChain() = default;
};

// A new stream buffer with one reference for the caller, passing its writes
// on to next when next is not null; null when memory runs out.
IGXStreamBuffer* GXCreateStreamBuffer(IGXStream* next);

// Everything a stream buffer holds, as bytes in a text; empty when it
// cannot be read.
inline std::string GXStreamBufferText(IGXStreamBuffer* buffer) {
  unsigned long size = 0;
  if (!buffer || buffer->GetSize(&size) != GX_OK) return {};
  std::string text(size, '\0');
  unsigned long read = 0;
  if (buffer->Read(0, reinterpret_cast<uint8_t*>(text.data()), size, &read) != GX_OK) return {};
  text.resize(read);
  return text;
}

// The result cache's capturing stream: put in front of a request's output
// stream, it passes every write on to the target and keeps the bytes, so that
// the reply can be stored and sent again later (GetCopy). Bytes are kept also
// when the target refuses them: the copy is the reply as it was written. Close
// closes the target; GetBuffer gives the captured bytes; the attribute calls
// go to the target. Made with new, starting with one reference; the
// constructor throws std::bad_alloc when memory runs out.
class GXStream_Chain : public IGXStreamChain {
 public:
  explicit GXStream_Chain(IGXStream* target);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Send(unsigned long flags, const char* data, unsigned long length) override;
  HRESULT SendBuffer(unsigned long flags, IGXBuffer* buffer) override;
  HRESULT Flush() override;
  HRESULT Close() override;
  HRESULT GetBuffer(unsigned long* length, IGXBuffer** buffer) override;
  HRESULT GetAttributes(unsigned long attribute, unsigned long* value) override;
  HRESULT SetAttributes(unsigned long attribute, unsigned long* value) override;
  HRESULT GetCopy(IGXStreamBuffer** copy) override;

 protected:
  virtual ~GXStream_Chain();

 private:
  GXBasic m_ref;
  GXPtr<IGXStreamBuffer> m_capture;  // keeps the bytes and forwards to the target
};

// A buffering stream over a target stream (typically a connection stream,
// where every Send is one message): writes are collected and passed on in
// pieces of up to the capacity, with one Send each, in the order written.
// What is held is passed on when the next write no longer fits, on Flush
// (which then flushes the target) and on Close (which then closes the
// target); a write of the capacity or more goes straight through after what
// is held. If the target refuses a piece, its bytes stay held and the write
// that needed the room fails with the target's code, nothing of it taken; a
// refusal of the last piece is Close's result, and the stream ends all the
// same. After Close every write fails with GXE_STREAM_CLOSED; without a
// target with GXE_STREAM_NOTARGET. Releasing the stream without Close still
// passes on what it holds. The first argument of a write is not passed on
// (pieces mix writes); the target gets 0. GetBuffer and the attribute calls
// go to the target. Safe to use from several threads. Made with new,
// starting with one reference.
class GXStream_BufferAuto : public IGXStream {
 public:
  // A capacity of 0 means GX_STREAM_AUTO_BUFFER_SIZE.
  explicit GXStream_BufferAuto(IGXStream* target,
                               unsigned long capacity = GX_STREAM_AUTO_BUFFER_SIZE);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Send(unsigned long flags, const char* data, unsigned long length) override;
  HRESULT SendBuffer(unsigned long flags, IGXBuffer* buffer) override;
  HRESULT Flush() override;
  HRESULT Close() override;
  HRESULT GetBuffer(unsigned long* length, IGXBuffer** buffer) override;
  HRESULT GetAttributes(unsigned long attribute, unsigned long* value) override;
  HRESULT SetAttributes(unsigned long attribute, unsigned long* value) override;

 protected:
  virtual ~GXStream_BufferAuto();

 private:
  HRESULT WriteLocked(const char* data, unsigned long length);
  HRESULT PassOnHeldLocked();

  GXBasic m_ref;
  // Held across the calls to the target: pieces must reach it in the order
  // they were written, also when several threads write.
  std::mutex m_mutex;
  GXPtr<IGXStream> m_target;
  std::vector<char> m_held;
  unsigned long m_capacity;
  bool m_closed = false;
};
