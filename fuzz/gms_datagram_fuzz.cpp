// Datagrams as a group member receives them from the network: a series of
// [op][u32 source host][u16 length][bytes]. Op 0 hands the bytes over as
// they are; op 1 first writes a good header sum and a proof under the
// group's key (the send time from the bytes' first 8, taken relative to
// now), so that what follows the proof (replays, the server table, leaving,
// delivery to the clients, full queues) is reached too.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "gms_core.h"
#include "gms_datagram.h"
#include "gx/bigendian.h"
#include "gx/eventlog.h"

using namespace gx::gms;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GroupServices services;
  services.log = GXPtr<IGXEventLog>::Adopt(new GXEventLogCapture());
  JoinValues values{0xEF000001, 9000, 9001, 0, 0x7F000001, 7001};
  auto core = std::make_shared<GroupCore>("F", values, services);
  static Digester key;
  if (!key.HasKey()) key.UseKey(std::vector<uint8_t>(32, 0xA5));
  core->UseKey(std::vector<uint8_t>(32, 0xA5));
  uint32_t all = 0, some = 0;
  core->Clients().Register(0xFFFFFFFF, &all);
  core->Clients().Register(0x5, &some);
  const uint64_t now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  gx::be::Reader in(data, size);
  uint8_t op = 0;
  uint32_t host = 0;
  uint16_t length = 0;
  const uint8_t* bytes = nullptr;
  while (in.u8(op) && in.u32(host) && in.u16(length) && in.bytes(bytes, length)) {
    if ((op & 1) == 0 || length < GX_GMS_HEADER_BYTES + GX_GMS_TRAILER_BYTES || length > GX_GMS_DATAGRAM_BYTES) {
      core->Receive(bytes, length, host);
      continue;
    }
    std::vector<uint8_t> sealed(bytes, bytes + length);
    const size_t body = length - GX_GMS_TRAILER_BYTES;
    const uint16_t port = gx::be::get16(sealed.data() + 8);
    WriteHeader(sealed.data(), gx::be::get32(sealed.data()), gx::be::get32(sealed.data() + 4), port,
                body - GX_GMS_HEADER_BYTES);
    const uint64_t offset = gx::be::get64(sealed.data() + body) % 120000;  // up to a minute either way
    WriteTrailer(key, sealed.data(), body, now + offset - 60000);
    core->Receive(sealed.data(), sealed.size(), host);
  }
  QueuedMessage m;
  bool unknown = false;
  while (core->Clients().Take(all, GX_GMS_NOWAIT, nullptr, &m, &unknown) == GX_OK) {
  }
  core->Stop();
  return 0;
}
