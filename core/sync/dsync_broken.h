// GXDSBrokenConnTable: the peers whose connection broke. The transport
// and the fail-over mark a peer when reaching it fails and test it before
// they try it again. Used from several threads: a mutex guards the table.
// A peer's key is its host and port in lower-case hexadecimal, "%x:%x".
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>

class GXDSBrokenConnTable {
 public:
  void InsertBrokenConn(uint32_t host, uint32_t port);
  void RemoveBrokenConn(uint32_t host, uint32_t port);
  int IsConnBroken(uint32_t host, uint32_t port);
  void RemoveAll();
  size_t Count();
  static std::string makeIDString(uint32_t host, uint32_t port);

 private:
  std::mutex m_mutex;
  std::unordered_set<std::string> m_peers;
};
