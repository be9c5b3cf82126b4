// Objects that write themselves into a marshalled call and read themselves
// back: IGXSerializable over a pair of streams with three primitives (one
// byte, one 32-bit integer, a byte array of a given length). The bean-call
// machinery owns the streams of a real call; GXBufferOutputStream and
// GXBufferInputStream are a pair over a byte buffer (integers big-endian)
// for the tests and for calls that carry the marshalled bytes themselves.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "gx/basic.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/results.h"

struct IGXOutputStream : IGXObject {
  virtual HRESULT WriteByte(uint8_t value) = 0;
  virtual HRESULT WriteInt(int32_t value) = 0;
  virtual HRESULT WriteBytes(const void* data, uint32_t length) = 0;

 protected:
  ~IGXOutputStream() = default;
};

// Each read fails (GXE_NOTAVAILABLE) when the stream holds fewer bytes than it
// asks for, and then reads nothing. Available tells how many bytes are left,
// so that a reader can refuse a length before allocating for it.
struct IGXInputStream : IGXObject {
  virtual HRESULT ReadByte(uint8_t* value) = 0;
  virtual HRESULT ReadInt(int32_t* value) = 0;
  virtual HRESULT ReadBytes(void* data, uint32_t length) = 0;
  virtual HRESULT Available(uint32_t* bytes) = 0;

 protected:
  ~IGXInputStream() = default;
};

struct IGXSerializable : IGXObject {
  virtual HRESULT Serialize(IGXOutputStream* out) = 0;
  virtual HRESULT Unserialize(IGXInputStream* in) = 0;

 protected:
  ~IGXSerializable() = default;
};

class GXBufferOutputStream final : public IGXOutputStream {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXOutputStream, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT WriteByte(uint8_t value) override {
    bytes.push_back(value);
    return GX_OK;
  }
  HRESULT WriteInt(int32_t value) override {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(v >> shift));
    return GX_OK;
  }
  HRESULT WriteBytes(const void* data, uint32_t length) override {
    if (length && !data) return GXE_POINTER;
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + length);
    return GX_OK;
  }
  std::vector<uint8_t> bytes;

 private:
  ~GXBufferOutputStream() = default;
  GXBasic m_ref;
};

// Reads over bytes it does not own: they must outlive the stream.
class GXBufferInputStream final : public IGXInputStream {
 public:
  GXBufferInputStream(const void* data, size_t length) : m_data(static_cast<const uint8_t*>(data)), m_length(length) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXInputStream, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT ReadByte(uint8_t* value) override { return ReadBytes(value, 1); }
  HRESULT ReadInt(int32_t* value) override {
    uint8_t b[4];
    if (HRESULT hr = ReadBytes(b, 4)) return hr;
    *value = static_cast<int32_t>(static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                                  static_cast<uint32_t>(b[2]) << 8 | b[3]);
    return GX_OK;
  }
  HRESULT ReadBytes(void* data, uint32_t length) override {
    if (length > m_length - m_at) return GXE_NOTAVAILABLE;
    if (length && !data) return GXE_POINTER;
    if (length) std::memcpy(data, m_data + m_at, length);
    m_at += length;
    return GX_OK;
  }
  HRESULT Available(uint32_t* bytes) override {
    if (!bytes) return GXE_POINTER;
    const size_t left = m_length - m_at;
    *bytes = left > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(left);
    return GX_OK;
  }

 private:
  ~GXBufferInputStream() = default;
  GXBasic m_ref;
  const uint8_t* m_data;
  size_t m_length;
  size_t m_at = 0;
};
