/*
 * Joins a multicast/unicast datagram group over UDP: it reads the group's settings, opens the
 * sockets and runs a thread for each receiving socket. An incoming datagram goes from ReceiveLoop
 * to Receive, which checks it, updates the server table and hands the payload to the client queues
 * that GetNextBuffer drains. Send builds one proven datagram and passes it to the multicast group
 * or to listed hosts. Setup must finish loading the key before the threads start, because they
 * read it without a lock. Stop ends the threads through one eventfd, and each thread holds a
 * reference to the core until it returns.
 */
#include "gms_core.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <vector>

#include "gms_datagram.h"
#include "gx/engine_identity.h"
#include "install_key.h"

namespace gx::gms {

namespace {

// Wall-clock time rather than a steady clock, because receivers on other hosts compare it with
// their own.
uint64_t NowMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

// Send times never fall across the process, even when the clock is set
// back: a receiver refuses a datagram older than the sender's newest.
uint64_t NextSendMs() {
  static std::atomic<uint64_t> last{0};
  // If the clock reads 990 after 1000 was handed out, the loop is skipped and 1000 is returned
  // again. When another thread wins the exchange, `seen` is reloaded, and the loop ends once that
  // value has reached `now`. Two sends can therefore share a time, and the digest tells them
  // apart.
  const uint64_t now = NowMs();
  uint64_t seen = last.load(std::memory_order_relaxed);
  while (now > seen && !last.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
  return now > seen ? now : seen;
}

// Takes host-order values and keeps only the low 16 bits of the port. Host 0 gives the wildcard
// address when binding.
sockaddr_in SocketAddress(uint32_t host, uint32_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(host);
  a.sin_port = htons(static_cast<uint16_t>(port));
  return a;
}

// The default also stands in for a null key and for a value that is not a number; `present` lets
// the caller tell a stored value from the default.
unsigned long Number(IGXGDSKey* key, const char* name, unsigned long def, bool* present = nullptr) {
  uint32_t value = 0;
  unsigned long type = 0, size = sizeof value;
  const bool found = key && key->GetValue(name, &type, &value, &size) == GX_OK && type == GX_GDS_TYPE_NUMBER;
  if (present) *present = found;
  return found ? value : def;
}

}  // namespace

std::string AddressText(uint32_t host) {
  char text[INET_ADDRSTRLEN] = "0.0.0.0";
  const in_addr a{htonl(host)};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

// The constructor cannot report a failed eventfd, so m_stopFd stays negative and Setup turns that
// into an error.
GroupCore::GroupCore(std::string name, const JoinValues& values, GroupServices services)
    : m_name(std::move(name)), m_values(values), m_services(std::move(services)) {
  m_stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

// Each daemon holds a shared reference, so this runs only after the last one has returned and none
// can still be polling m_stopFd.
GroupCore::~GroupCore() {
  if (m_sendFd >= 0) close(m_sendFd);
  if (m_stopFd >= 0) close(m_stopFd);
}

// The order matters: ReadSettings opens the group key that LoadServerDB needs, and the digest key
// has to be in place before a daemon can call Receive. A socket or thread that fails is logged and
// left out, and the join still succeeds with the rest. The core must already be owned by a
// shared_ptr, since StartDaemon calls shared_from_this.
HRESULT GroupCore::Setup() {
  if (m_values.multicastAddress == 0 && m_values.multicastPort == 0 && m_values.unicastPort == 0) return GXE_POINTER;
  if (m_stopFd < 0) return GXE_OUTOFMEMORY;
  ReadSettings();
  LoadServerDB();
  LoadKey();
  OpenSendSocket();
  const uint16_t mport = static_cast<uint16_t>(m_values.multicastPort);
  const uint16_t uport = static_cast<uint16_t>(m_values.unicastPort);
  // The multicast socket binds to the wildcard address and joins the group, while the unicast one
  // binds to the own host.
  if (m_values.multicastAddress && mport) {
    int fd = OpenReceiveSocket(mport, 0, m_values.multicastAddress);
    if (fd >= 0) StartDaemon(Daemon::kMulticast, fd);
  }
  if (uport) {
    int fd = OpenReceiveSocket(uport, m_values.ownHost, 0);
    if (fd >= 0) StartDaemon(Daemon::kUnicast, fd);
  }
  if (m_echoPort) {
    int fd = OpenReceiveSocket(static_cast<uint16_t>(m_echoPort), 0, 0);
    if (fd >= 0) StartDaemon(Daemon::kEcho, fd);
  }
  return GX_OK;
}

void GroupCore::ReadSettings() {
  // Without the group key the defaults stay in force, and LoadServerDB and Learnt skip their
  // stored values.
  if (GXGetGMSGroupRegKeyCTX(m_services.context.get(), m_name.c_str(), m_groupKey.put()) != GX_OK) return;
  bool present = false;
  m_echoPort = static_cast<uint32_t>(Number(m_groupKey.get(), "UDPEchoPort", GX_GMS_DEFAULT_ECHO_PORT, &present));
  // Writes the default back, so that the setting can be found and edited in the group's key.
  if (!present) {
    const uint32_t def = GX_GMS_DEFAULT_ECHO_PORT;
    m_groupKey->SetValue("UDPEchoPort", GX_GDS_TYPE_NUMBER, &def, sizeof def);
  }
  // Keeps the port in 16 bits. A result of 0 means that Setup starts no echo daemon.
  m_echoPort &= 0xFFFF;
  m_skewMs = Number(m_groupKey.get(), "MaxClockSkewSeconds", GX_GMS_DEFAULT_SKEW_SECONDS) * 1000ull;
}

// A missing or unusable key does not fail the join. The group then runs without one: Send refuses
// and Receive drops everything, both without logging again.
void GroupCore::LoadKey() {
  std::string problem;
  std::vector<uint8_t> key;
  if (conn::LoadInstallKey(conn::ConfiguredKeyFilePath(), &key, &problem) != GX_OK || !m_key.UseKey(key)) {
    Log(GXMSG_GMS_NOKEY, GX_SEV_WARNING, m_name, problem);
    return;
  }
}

// Feeds the server table from value names of the form "address:port"; the data of the values is
// not read.
void GroupCore::LoadServerDB() {
  if (!m_groupKey) return;
  GXPtr<IGXGDSKey> servers;
  if (m_groupKey->GetSubKey("SERVERS", servers.put()) != GX_OK) return;
  // Names without a colon are collected here and deleted after the loop, so the enumeration by
  // index runs over an unchanged key.
  std::vector<std::string> undone;
  size_t values = 0;
  char name[256];
  for (unsigned long i = 0;; ++i) {
    unsigned long size = sizeof name;
    const HRESULT hr = servers->EnumValues(i, name, &size, nullptr, nullptr, nullptr);
    if (hr == GXE_GDS_TOOSMALL) continue;  // no server name is that long
    if (hr != GX_OK) break;
    ++values;
    const char* colon = std::strrchr(name, ':');
    if (!colon) {
      undone.emplace_back(name);
      continue;
    }
    const std::string host(name, static_cast<size_t>(colon - name));
    char* end = nullptr;
    const unsigned long port = std::strtoul(colon + 1, &end, 10);
    // Trailing characters or a port above 65535 skip the entry, but the value stays stored and
    // counted.
    if (*end != '\0' || port > 0xFFFF) continue;
    const uint32_t address = GXHostStringToINET(host.c_str());
    if (address == 0) continue;
    m_servers.Configure(address, static_cast<uint16_t>(port));
  }
  for (const std::string& n : undone) servers->DeleteValue(n.c_str());
  std::lock_guard<std::mutex> hold(m_serversValuesMutex);
  // Ten values with two deleted leave 8, which Learnt counts towards kMaxServersValues.
  m_serversValues = values - undone.size();
}

void GroupCore::OpenSendSocket() {
  m_sendFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (m_sendFd < 0) {
    GXLogFacilityMsg(m_services.log.get(), pOSFACILITY, errno, GX_SEV_WARNING, 1);
    Log(GXMSG_GMS_SENDSOCKET, GX_SEV_WARNING, m_name);
    return;
  }
  if (m_values.ownHost) {
    // Datagrams leave from the own address (their source names the sender)
    // and multicast goes out on its interface, never on whichever the
    // routing table prefers.
    sockaddr_in own = SocketAddress(m_values.ownHost, 0);
    // Port 0 lets the kernel choose the source port, so receivers identify a sender by the port in
    // the datagram header instead.
    bind(m_sendFd, reinterpret_cast<sockaddr*>(&own), sizeof own);
    in_addr ifAddress{htonl(m_values.ownHost)};
    setsockopt(m_sendFd, IPPROTO_IP, IP_MULTICAST_IF, &ifAddress, sizeof ifAddress);
  }
}

// Returns a bound socket that the caller owns, or -1 after logging the reason. A `multicast` of 0
// means that no group is joined.
int GroupCore::OpenReceiveSocket(uint32_t port, uint32_t bindHost, uint32_t multicast) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    GXLogFacilityMsg(m_services.log.get(), pOSFACILITY, errno, GX_SEV_WARNING, 1);
    Log(GXMSG_GMS_SOCKET, GX_SEV_WARNING, m_name, port);
    return -1;
  }
  const int on = 1;
  // Has to be set before bind. It lets several sockets on this host share the port, as members of
  // one multicast group need.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in local = SocketAddress(bindHost, port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    GXLogFacilityMsg(m_services.log.get(), pOSFACILITY, errno, GX_SEV_WARNING, 1);
    Log(GXMSG_GMS_BIND, GX_SEV_WARNING, m_name, port);
    close(fd);
    return -1;
  }
  if (multicast) {
    const int off = 0;  // only the groups this socket joined, not every group the host did
    setsockopt(fd, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off);
    ip_mreq membership{};
    membership.imr_multiaddr.s_addr = htonl(multicast);
    // With an own host of 0 the kernel picks the interface for the membership.
    membership.imr_interface.s_addr = htonl(m_values.ownHost);
    if (setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0) {
      GXLogFacilityMsg(m_services.log.get(), pOSFACILITY, errno, GX_SEV_WARNING, 1);
      Log(GXMSG_GMS_MEMBERSHIP, GX_SEV_WARNING, m_name, AddressText(multicast));
      close(fd);
      return -1;
    }
  }
  return fd;
}

// Takes ownership of `fd`. Once the thread has started, DaemonProc owns the start block and the
// loop closes the socket; on failure both are released here.
void GroupCore::StartDaemon(Daemon kind, int fd) {
  auto* start = new (std::nothrow) DaemonStart{shared_from_this(), kind, fd};
  GXPtr<IGXThread> thread;
  if (start && m_services.threads && m_services.threads->CreateThread(thread.put(), &DaemonProc, start) == GX_OK &&
      thread->Start() == GX_OK)
    return;
  // Also reached when the thread was created but did not start, in which case nothing else will
  // free `start` or close `fd`.
  if (thread) thread->Abandon();
  delete start;
  close(fd);
  Log(GXMSG_GMS_DAEMONENDED, GX_SEV_WARNING, m_name);
}

unsigned long GroupCore::DaemonProc(void* argument) {
  // Destroyed after the loop returns, which drops the daemon's reference; if it was the last one,
  // the core is destroyed on this thread.
  std::unique_ptr<DaemonStart> start(static_cast<DaemonStart*>(argument));
  GroupCore& core = *start->core;
  if (start->kind == Daemon::kEcho) core.EchoLoop(start->fd);
  else core.ReceiveLoop(start->fd, start->kind == Daemon::kMulticast);
  return 0;
}

void GroupCore::Stop() {
  // Only the first call goes on, so repeated calls are harmless.
  if (m_stopped.exchange(true)) return;
  if (m_stopFd >= 0) {
    const uint64_t one = 1;
    // Nobody reads the eventfd, so this single write keeps it readable and wakes every daemon,
    // including one that polls later.
    [[maybe_unused]] ssize_t w = write(m_stopFd, &one, sizeof one);
  }
  m_clients.CloseAll();
}

bool GroupCore::WaitReadable(int fd) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
  for (;;) {
    if (m_stopped.load(std::memory_order_relaxed)) return false;
    const int n = poll(fds, 2, -1);
    if (n < 0 && errno == EINTR) continue;
    // A stop takes precedence over data that is waiting on the socket.
    if (n < 0 || (fds[1].revents & POLLIN)) return false;
    // Any event counts, including POLLERR, so that the caller's receive call picks up the error.
    if (fds[0].revents) return true;
  }
}

void GroupCore::ReceiveLoop(int fd, bool multicast) {
  // Up to kBatch datagrams per system call: under load the socket holds many.
  constexpr unsigned kBatch = 16;
  // One block with a fixed slot per datagram, reused for every batch.
  std::vector<uint8_t> space(kBatch * GX_GMS_DATAGRAM_BYTES);
  mmsghdr messages[kBatch];
  iovec pieces[kBatch];
  sockaddr_in from[kBatch];
  bool failed = false;
  while (!failed && WaitReadable(fd)) {
    // Everything queued on the socket, then the next wait.
    while (!m_stopped.load(std::memory_order_relaxed)) {
      // The headers are rebuilt for each call because recvmmsg overwrites fields such as
      // msg_namelen.
      for (unsigned i = 0; i < kBatch; ++i) {
        pieces[i] = {space.data() + i * GX_GMS_DATAGRAM_BYTES, GX_GMS_DATAGRAM_BYTES};
        messages[i] = {};
        messages[i].msg_hdr.msg_iov = &pieces[i];
        messages[i].msg_hdr.msg_iovlen = 1;
        messages[i].msg_hdr.msg_name = &from[i];
        messages[i].msg_hdr.msg_namelen = sizeof from[i];
      }
      const int n = recvmmsg(fd, messages, kBatch, MSG_DONTWAIT, nullptr);
      if (n < 0) {
        if (errno == EINTR) continue;
        // The socket is empty, so control goes back to the poll. Other errors end the daemon.
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        GXLogFacilityMsg(m_services.log.get(), pOSFACILITY, errno, GX_SEV_WARNING, 1);
        Log(GXMSG_GMS_RECEIVE, GX_SEV_WARNING, m_name);
        failed = true;
        break;
      }
      for (int i = 0; i < n; ++i)
        Receive(static_cast<const uint8_t*>(pieces[i].iov_base), messages[i].msg_len, ntohl(from[i].sin_addr.s_addr));
      // A short batch means the socket was drained: 5 of 16 goes back to waiting, while a full 16
      // tries again at once.
      if (static_cast<unsigned>(n) < kBatch) break;
    }
  }
  if (multicast) {
    // Must name the same group and interface as the join in OpenReceiveSocket.
    ip_mreq membership{};
    membership.imr_multiaddr.s_addr = htonl(m_values.multicastAddress);
    membership.imr_interface.s_addr = htonl(m_values.ownHost);
    if (setsockopt(fd, IPPROTO_IP, IP_DROP_MEMBERSHIP, &membership, sizeof membership) != 0) {
      GXLogFacilityMsg(m_services.log.get(), pOSFACILITY, errno, GX_SEV_WARNING, 1);
      Log(GXMSG_GMS_LEAVEMEMBERSHIP, GX_SEV_WARNING, m_name);
    }
  } else if (!m_stopped) {
    // Logged only when the loop ended by itself, not through Stop.
    Log(GXMSG_GMS_DAEMONENDED, GX_SEV_INFO, m_name);
  }
  close(fd);
}

// Answers probes without needing the key or touching the server table, one datagram per wait.
void GroupCore::EchoLoop(int fd) {
  uint8_t bytes[GX_GMS_DATAGRAM_BYTES];
  while (WaitReadable(fd)) {
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    const ssize_t n = recvfrom(fd, bytes, sizeof bytes, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (n < 0) {
      // A datagram can be gone by the time it is read although poll reported it, so an empty
      // socket only leads to another wait.
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      GXLogFacilityMsg(m_services.log.get(), pOSFACILITY, errno, GX_SEV_WARNING, 1);
      Log(GXMSG_GMS_RECEIVE, GX_SEV_WARNING, m_name);
      Log(GXMSG_GMS_DAEMONENDED, GX_SEV_WARNING, m_name);
      break;
    }
    if (IsEchoProbe(bytes, static_cast<size_t>(n)))
      sendto(fd, kEchoProbe, sizeof kEchoProbe, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), fromSize);
  }
  close(fd);
}

// The limiter is shared with the checksum and full-queue messages in Receive. `held` is filled by
// Allow and goes into the message.
void GroupCore::Dropped(uint32_t host, uint16_t port, const char* why) {
  unsigned long held = 0;
  if (m_dropLimit.Allow(&held)) Log(GXMSG_GMS_UNPROVEN, GX_SEV_WARNING, m_name, AddressText(host), port, why, held);
}

// The checks run from the datagram itself to the state kept about its sender, so one that fails
// the sum or digest never reaches the server table. Both receive daemons can be in here at once.
void GroupCore::Receive(const uint8_t* bytes, size_t size, uint32_t sourceHost) {
  if (!m_key.HasKey()) return;  // said once at the set-up
  const Opened d = OpenDatagram(m_key, bytes, size);
  switch (d.verdict) {
    case Verdict::kShort:
      // The header was not read in this case, so the logged port is 0.
      Dropped(sourceHost, d.senderPort, "too short");
      return;
    case Verdict::kBadSum: {
      unsigned long held = 0;
      if (m_dropLimit.Allow(&held)) Log(GXMSG_GMS_CHECKSUM, GX_SEV_WARNING, m_name, AddressText(sourceHost), d.senderPort);
      return;
    }
    case Verdict::kUnproven:
      Dropped(sourceHost, d.senderPort, "no or a wrong digest");
      return;
    case Verdict::kGood:
      break;
  }
  // Multicast can loop back to the sending host. Address and header port must both match, so
  // another member on the same host is still heard.
  if (sourceHost == m_values.ownHost && d.senderPort == static_cast<uint16_t>(m_values.ownPort)) return;  // own
  const uint64_t now = NowMs();
  // The skew is added on either side because `now - sendMs` would wrap for a sender whose clock is
  // ahead. With a skew of 5000 and now at 100000, times from 95000 to 105000 pass.
  if (d.sendMs + m_skewMs < now || d.sendMs > now + m_skewMs) {
    Dropped(sourceHost, d.senderPort, "sent too far from this clock");
    return;
  }
  // Comes after the clock check, so a time far ahead is never recorded as the sender's newest.
  if (!m_servers.TakeSendTime(sourceHost, d.senderPort, d.sendMs, d.digestWord)) {
    Dropped(sourceHost, d.senderPort, "a replay, or older than the sender's newest");
    return;
  }
  const uint32_t seconds = static_cast<uint32_t>(now / 1000);
  if (m_servers.Hear(sourceHost, d.senderPort, seconds) == ServerTable::Heard::kLearnt) Learnt(sourceHost, d.senderPort);
  // A leave notice is class bit 0 with 1 in the low half of the type: 0x00020001 qualifies,
  // 0x00010002 does not. It is still delivered to clients below.
  if ((d.classMask & 1) && (d.type & 0xFFFF) == 1 && m_servers.Leave(sourceHost, d.senderPort, seconds))
    Log(GXMSG_GMS_LEAVING, GX_SEV_INFO, AddressText(sourceHost), d.senderPort, m_name);
  // A datagram without classes has no client to go to, but it has already marked its sender as
  // heard.
  if (d.classMask == 0) return;
  // The payload points into the receive loop's buffer, which the next batch overwrites, so it is
  // valid only during this call.
  const ClientTable::Delivery delivery =
      m_clients.Deliver(sourceHost, d.senderPort, d.classMask, d.type, d.payload, d.payloadSize);
  if (delivery.missingId != 0xFFFFFFFF) Log(GXMSG_GMS_CLIENTMISSING, GX_SEV_WARNING, m_name, delivery.missingId);
  if (delivery.noBuffer) Log(GXMSG_GMS_NOBUFFER, GX_SEV_WARNING, m_name);
  if (delivery.full) {
    unsigned long held = 0;
    if (m_dropLimit.Allow(&held)) Log(GXMSG_GMS_QUEUEFULL, GX_SEV_WARNING, m_name, delivery.full);
  }
}

// Stores a newly heard server under the name format that LoadServerDB parses, so a later join
// knows it from the start.
void GroupCore::Learnt(uint32_t host, uint16_t port) {
  const std::string address = AddressText(host);
  Log(GXMSG_GMS_LEARNT, GX_SEV_INFO, address, port, m_name);
  if (!m_groupKey) return;
  {
    // The place is reserved under the lock and the value written outside it. Two daemons learning
    // servers at a count of 255 therefore cannot both write: one takes it to 256 and the other
    // returns.
    std::lock_guard<std::mutex> hold(m_serversValuesMutex);
    if (m_serversValues >= kMaxServersValues) return;
    ++m_serversValues;
  }
  GXPtr<IGXGDSKey> servers;
  if (m_groupKey->CreateSubKey("SERVERS", nullptr, 0, servers.put()) != GX_OK) return;
  const std::string name = address + ":" + std::to_string(port);
  const uint32_t one = 1;
  servers->SetValue(name.c_str(), GX_GDS_TYPE_NUMBER, &one, sizeof one);
}

// Sends to the listed hosts on the unicast port or, without a list, to the multicast group.
// Delivery is best effort: sendto results are not examined.
HRESULT GroupCore::Send(uint32_t classMask, uint32_t type, const uint8_t* payload, size_t size, const uint32_t* hosts,
                        uint32_t count) {
  // This limit has to keep header, payload and trailer within the stack buffer below.
  if (size > GX_GMS_MAX_PAYLOAD) {
    Log(GXMSG_GMS_TOOLONG, GX_SEV_WARNING, m_name, size, GX_GMS_MAX_PAYLOAD);
    return GXE_NOTAVAILABLE;
  }
  const bool listed = hosts && count > 0;
  if (listed ? !m_values.unicastPort : !(m_values.multicastAddress && m_values.multicastPort)) return GXE_NOTAVAILABLE;
  if (!m_key.HasKey()) return GXE_NOTAVAILABLE;  // said once at the set-up
  if (m_sendFd < 0) return GX_OK;
  uint8_t bytes[GX_GMS_DATAGRAM_BYTES];
  // An empty message may come with a null payload, which memcpy must not be given.
  if (size) std::memcpy(bytes + GX_GMS_HEADER_BYTES, payload, size);
  // The payload has to be in place first because the header's sum covers it, and the trailer comes
  // last because its digest covers both.
  WriteHeader(bytes, classMask, type, static_cast<uint16_t>(m_values.ownPort), size);
  const size_t body = GX_GMS_HEADER_BYTES + size;
  WriteTrailer(m_key, bytes, body, NextSendMs());
  const size_t total = body + GX_GMS_TRAILER_BYTES;
  if (listed) {
    // Every host gets the same bytes, with one send time and one digest.
    for (uint32_t i = count; i-- > 0;) {
      sockaddr_in to = SocketAddress(hosts[i], m_values.unicastPort);
      sendto(m_sendFd, bytes, total, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
  } else {
    sockaddr_in to = SocketAddress(m_values.multicastAddress, m_values.multicastPort);
    sendto(m_sendFd, bytes, total, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  return GX_OK;
}

// On success the caller receives the buffer's reference and must release it. On any other result
// *buffer is null, provided the pointers were valid, and the remaining outputs are untouched.
HRESULT GroupCore::GetNextBuffer(uint32_t clientId, uint32_t flags, IGXBuffer** buffer, uint32_t* host, uint32_t* port,
                                 uint32_t* classMask, uint32_t* type) {
  if (!buffer || !host || !port || !classMask || !type) {
    Log(GXMSG_GMS_NULLOUT, GX_SEV_WARNING, m_name);
    return GXE_NOTAVAILABLE;
  }
  *buffer = nullptr;
  QueuedMessage m;
  bool unknown = false;
  const HRESULT hr = m_clients.Take(clientId, flags, m_services.events.get(), &m, &unknown);
  if (unknown) {
    Log(GXMSG_GMS_NOCLIENT, GX_SEV_WARNING, m_name, clientId);
    return GX_GMS_EMPTY;
  }
  // These two codes reach the caller unchanged, whereas a failed wait is reported as
  // GXE_NOTAVAILABLE.
  if (hr == GXMSG_GMS_SECONDWAITER || hr == GXMSG_GMS_NOWAITEVENT) {
    Log(hr, GX_SEV_ERROR, m_name, clientId);
    return hr;
  }
  if (hr == GXMSG_GMS_WAITFAILED) {
    Log(hr, GX_SEV_WARNING, m_name);
    return GXE_NOTAVAILABLE;
  }
  // Mostly the empty queue, an ordinary result that is not logged.
  if (hr != GX_OK) return hr;
  *buffer = m.buffer.detach();
  *host = m.host;
  *port = m.port;
  *classMask = m.classMask;
  *type = m.type;
  return GX_OK;
}

}  // namespace gx::gms
