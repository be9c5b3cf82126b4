// GXDSBrokenConnTable: the peers whose connection broke. The transport
// and the fail-over mark a peer when reaching it fails and test it before
// they try it again. A mark holds for the retry pause (ReconnectPauseSeconds)
// and then lets the peer be tried again: a peer that was only stopped for a
// while (its process held, its host busy) is reached again once it runs, a
// connection made to it takes the mark away, and a failed try marks it
// anew. Used from several threads: a mutex guards the table. A peer's key is
// its host and port in lower-case hexadecimal, "%x:%x".
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class GXDSBrokenConnTable {
 public:
  void InsertBrokenConn(uint32_t host, uint32_t port);
  void RemoveBrokenConn(uint32_t host, uint32_t port);
  int IsConnBroken(uint32_t host, uint32_t port);
  void RemoveAll();
  size_t Count();
  // How long a mark keeps a peer from being tried (0: not at all).
  void SetRetryPause(std::chrono::seconds pause);
  static std::string makeIDString(uint32_t host, uint32_t port);

 private:
  using Clock = std::chrono::steady_clock;
  std::mutex m_mutex;
  Clock::duration m_pause = std::chrono::seconds(5);
  std::unordered_map<std::string, Clock::time_point> m_peers;  // peer, when marked
};
