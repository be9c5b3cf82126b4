// Administration requests as the administration server's frame takes them:
// the first byte picks a command of the index, the second whether the
// client is a key-proven peer (every right), the rest is the message (its
// header and payload). Every reply is checked to hold a whole status prefix.
#include <cstdint>
#include <cstring>
#include <vector>

#include "gx/admin_wire.h"
#include "gx/conn.h"
#include "gx/value.h"
#include "reply_conn.h"
#include "request_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const auto& index = gx::tas::CommandIndex();
  const uint16_t command = index[data[0] % index.size()].number;
  gx::tas::ClientState client;
  client.keyProven = data[1] & 1;
  client.address = 0x7F000001;
  IGXBuffer* made = GXCreateBuffer();
  if (!made) return 0;
  made->Alloc(size - 2);
  if (size > 2) std::memcpy(made->GetAddress(), data + 2, size - 2);
  gx::tas::test::ReplyConn conn;
  gx::tas::ProcessIncomingRequest(&conn, 0, 0x04000000u | command, 7, made, &client);
  uint8_t status = 0;
  char text[256];
  if (conn.replies != 1 ||
      GXCheckOutPrefix(conn.sent.data(), static_cast<unsigned long>(conn.sent.size()), &status, text, sizeof text) == 0)
    __builtin_trap();
  made->Release();
  return 0;
}
