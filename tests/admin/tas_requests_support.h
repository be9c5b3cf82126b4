// Administration requests handed to the request frame of tas_core in this
// process, as a client holding the installation key sends them, and their
// replies taken apart.
#pragma once

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "gx/admin_wire.h"
#include "gx/bigendian.h"
#include "gx/conn.h"
#include "gx/value.h"
#include "reply_conn.h"
#include "request_frame.h"
#include "tas_state.h"

namespace gx::tas::test {

struct AdminReply {
  int replies = 0;
  unsigned long id = 0xFFFFFFFF;  // the reply's request id (the request's is 7)
  uint8_t status = 0xFF;
  std::string text;
  std::vector<uint8_t> data;
};

// Payload builder: big-endian numbers and texts.
class Payload {
 public:
  Payload& u8(uint8_t v) { return Put(&v, 1); }
  Payload& u16(uint16_t v) {
    uint8_t b[2];
    gx::be::put16(b, v);
    return Put(b, 2);
  }
  Payload& u32(uint32_t v) {
    uint8_t b[4];
    gx::be::put32(b, v);
    return Put(b, 4);
  }
  Payload& text(const std::string& t) { return Put(reinterpret_cast<const uint8_t*>(t.c_str()), t.size() + 1); }
  Payload& bytes(const std::vector<uint8_t>& v) { return Put(v.data(), v.size()); }
  const std::vector<uint8_t>& get() const { return m_bytes; }
  operator const std::vector<uint8_t>&() const { return m_bytes; }

 private:
  Payload& Put(const uint8_t* p, size_t n) {
    m_bytes.insert(m_bytes.end(), p, p + n);
    return *this;
  }
  std::vector<uint8_t> m_bytes;
};

// The request's header, then the payload, in a new buffer.
inline GXPtr<IGXBuffer> RequestBuffer(const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> message(GXADMIN_HEADER_BYTES, 0);
  unsigned char* cursor = message.data();
  const unsigned char record[8] = {0, 0, 0, 1, 0, 0, 0, 0};
  GXSetInPrefix(&cursor, record, 1);
  message.insert(message.end(), payload.begin(), payload.end());
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  buffer->Alloc(static_cast<unsigned long>(message.size()));
  std::memcpy(buffer->GetAddress(), message.data(), message.size());
  return buffer;
}

// One request of `command` with the payload, from a key-proven client.
inline AdminReply CallAdmin(uint16_t command, const std::vector<uint8_t>& payload) {
  GXPtr<IGXBuffer> buffer = RequestBuffer(payload);
  ReplyConn conn;
  ClientState client;
  client.keyProven = true;
  client.address = 0x7F000001;
  {
    std::lock_guard<RequestLock> hold(g_tas.clientLock);
    ProcessIncomingRequest(&conn, 0, 0x04000000u | command, 7, buffer.get(), &client);
  }
  AdminReply reply;
  reply.replies = conn.replies;
  reply.id = conn.key;
  char text[256] = {};
  const unsigned long prefix = GXCheckOutPrefix(conn.sent.data(), static_cast<unsigned long>(conn.sent.size()),
                                                &reply.status, text, sizeof text);
  reply.text = text;
  if (prefix) reply.data.assign(conn.sent.begin() + prefix, conn.sent.end());
  return reply;
}

// The zero-terminated texts behind a 16-bit count.
inline std::vector<std::string> CountedTexts(const std::vector<uint8_t>& data, uint16_t* count) {
  std::vector<std::string> texts;
  *count = data.size() >= 2 ? gx::be::get16(data.data()) : 0xFFFF;
  for (size_t at = 2; at < data.size();) {
    const std::string text(reinterpret_cast<const char*>(data.data() + at));
    texts.push_back(text);
    at += text.size() + 1;
  }
  return texts;
}

}  // namespace gx::tas::test
