// One client connection of the administration port served from the client
// loop (client_loop.h): its socket, non-blocking, read a frame at a time by
// the loop, and the connection object a request replies through. Frames go
// in clear: a 16-byte header {first word, type word, request key, length},
// each big-endian, then `length` bytes.
//
// A reply is written at once as far as the socket takes it; what is left
// waits in the connection's queue for the loop to write when the socket has
// room. The loop reads no further request while a request of the
// connection is being served or its reply is still queued, so a connection
// holds one frame in and one reply out at most.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "gx/basic.h"
#include "gx/conn.h"
#include "gx/ptr.h"
#include "request_frame.h"

namespace gx::tas {

class ClientSocket final : public IGXConn, public IGXConnPeer {
 public:
  // Takes over the socket; `maxMessage` bounds a frame's length.
  ClientSocket(int fd, size_t maxMessage);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  // Shuts the socket down: the loop sees it end and lets it go (the loop
  // alone closes the descriptor, so no other socket ever gets shut).
  HRESULT Close() override;
  HRESULT Send(unsigned long first, unsigned long type, unsigned long requestKey, const uint8_t* data,
               unsigned long length, unsigned long reserved) override;
  HRESULT SendBuffer(unsigned long first, unsigned long type, unsigned long requestKey, IGXBuffer* buffer,
                     unsigned long reserved) override;
  // A client's connection carries the client's requests and their replies
  // only: nothing is asked of a client.
  HRESULT SendBufferRequest(unsigned long, IGXBuffer*, IGXEvent**) override { return GXE_NOTAVAILABLE; }
  HRESULT SendBufferRequestCallback(unsigned long, IGXBuffer*, IGXConnCallback*, unsigned long) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT GetNextBuffer(IGXEvent*, unsigned long, IGXBuffer**, unsigned long*) override { return GXE_NOTAVAILABLE; }
  // The loop reads the frames; nobody receives on the connection itself.
  HRESULT RecvBuffer(unsigned long*, unsigned long*, unsigned long*, IGXBuffer**) override { return GXE_NOTAVAILABLE; }
  HRESULT CreateStream(unsigned long, unsigned long, IGXStream**) override { return GXE_NOTAVAILABLE; }
  HRESULT SendBufferWithEvent(unsigned long, unsigned long, unsigned long, unsigned long, IGXBuffer*,
                              IGXEvent**) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT ConnBreakDetection(unsigned long) override { return GX_OK; }
  HRESULT GetPeer(uint32_t* address, uint16_t* port, bool* keyProven) override;

  // The loop's side. A frame that came whole.
  struct Frame {
    uint32_t first = 0, type = 0, key = 0;
    GXPtr<IGXBuffer> body;
  };
  enum class Read { kMore, kFrame, kEnded, kTooLong };
  // Reads what the socket holds of the next frame; kFrame with the frame
  // once it is whole (nothing more is read then), kEnded when the socket
  // ended or failed, kTooLong for a length over the bound.
  Read ReadSome(Frame* frame);
  // Writes what the reply queue holds; false when the socket failed.
  bool WriteQueued();
  bool QueueEmpty();
  int Fd() const { return m_fd; }
  // Closes the descriptor; the object may live on with a request's
  // reference, but touches no socket any more.
  void CloseSocket();

  // What the server knows of the client: the serving thread's while a
  // request runs, the loop's otherwise.
  ClientState client;

 private:
  ~ClientSocket();
  // Writes from the queue as far as the socket takes it, under m_mutex.
  bool WriteLocked();

  GXBasic m_ref;
  const int m_fd;
  const size_t m_maxMessage;
  // The frame being read: its header, then its body, which grows with the
  // bytes that came (a header's length alone reserves nothing).
  uint8_t m_header[16];
  size_t m_headerHave = 0;
  std::vector<uint8_t> m_body;
  size_t m_bodyLength = 0, m_bodyHave = 0;

  std::mutex m_mutex;  // the descriptor's state and the reply queue
  bool m_open = true;  // the descriptor is this socket's (false once closed)
  std::vector<uint8_t> m_out;
  size_t m_outStart = 0;
};

}  // namespace gx::tas
