#include "dsync_broken.h"

#include <cstdio>

#include "dsync_module.h"

std::string GXDSBrokenConnTable::makeIDString(uint32_t host, uint32_t port) {
  char key[30];
  std::snprintf(key, sizeof key, "%x:%x", host, port);
  return key;
}

void GXDSBrokenConnTable::InsertBrokenConn(uint32_t host, uint32_t port) {
  GXDSyncModule::Debug("broken Conn: host=%x port=%u\n", host, port);
  std::lock_guard<std::mutex> hold(m_mutex);
  m_peers.insert(makeIDString(host, port));
}

void GXDSBrokenConnTable::RemoveBrokenConn(uint32_t host, uint32_t port) {
  GXDSyncModule::Debug("Repaired Conn: host=%x port=%u\n", host, port);
  std::lock_guard<std::mutex> hold(m_mutex);
  m_peers.erase(makeIDString(host, port));
}

int GXDSBrokenConnTable::IsConnBroken(uint32_t host, uint32_t port) {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_peers.count(makeIDString(host, port)) ? 1 : 0;
}

void GXDSBrokenConnTable::RemoveAll() {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_peers.clear();
}

size_t GXDSBrokenConnTable::Count() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_peers.size();
}
