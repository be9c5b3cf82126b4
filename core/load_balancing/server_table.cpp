/*
 * Keeps each server in an owning vector, in an index by host and port, and in a linked list that
 * holds the load order. Find, InOrder and Size take the shared lock; the Editor's methods take
 * none, because Edit already holds the mutex exclusively, so code inside Edit must not call the
 * table's own locking methods. New figures do not move a record: it has to be unlinked and
 * inserted again.
 */
#include "server_table.h"

#include <new>

#include "loadb_log.h"

GXLoadBServerDB* GXLoadBServerTable::Find(uint32_t host, uint16_t port) const {
  std::shared_lock<std::shared_mutex> hold(m_mutex);
  auto found = m_index.find(Key(host, port));
  return found == m_index.end() ? nullptr : found->second;
}

GXLoadBServerDB* GXLoadBServerTable::Editor::Find(uint32_t host, uint16_t port) const {
  auto found = m_table.m_index.find(Key(host, port));
  return found == m_table.m_index.end() ? nullptr : found->second;
}

GXLoadBServerDB* GXLoadBServerTable::Editor::Create(uint32_t host, uint16_t port) try {
  GXLoadBServerTable& t = m_table;
  if (t.m_records.size() >= kMaxServers) return nullptr;
  auto record = std::make_unique<GXLoadBServerDB>(host, port);
  GXLoadBServerDB* raw = record.get();
  // Grown before the index is touched, so push_back has room and cannot fail once the index holds
  // the pointer.
  t.m_records.reserve(t.m_records.size() + 1);
  t.m_index.emplace(Key(host, port), raw);
  t.m_records.push_back(std::move(record));
  raw->m_prev = t.m_tail;
  if (t.m_tail) t.m_tail->m_next = raw; else t.m_head = raw;
  t.m_tail = raw;
  raw->m_linked = true;
  return raw;
} catch (const std::bad_alloc&) {
  m_table.m_index.erase(Key(host, port));
  return nullptr;
}

GXLoadBServerDB* GXLoadBServerTable::Editor::FindOrCreate(uint32_t host, uint16_t port) {
  GXLoadBServerDB* record = Find(host, port);
  return record ? record : Create(host, port);
}

// Takes the record out of the order only; m_records and m_index keep it, so Find still returns it.
void GXLoadBServerTable::Editor::Unlink(GXLoadBServerDB* r) {
  if (!r->m_linked) return;
  GXLoadBServerTable& t = m_table;
  (r->m_prev ? r->m_prev->m_next : t.m_head) = r->m_next;
  (r->m_next ? r->m_next->m_prev : t.m_tail) = r->m_prev;
  r->m_prev = r->m_next = nullptr;
  r->m_linked = false;
}

void GXLoadBServerTable::Editor::InsertInList(GXLoadBServerDB* r) {
  GXLoadBServerTable& t = m_table;
  if (r->m_linked) {
    t.m_log.Write(GXMSG_LOADB_SERVERINLIST, GX_SEV_ERROR, static_cast<long>(r->host), r->port);
    return;
  }
  const GXLoadFigures mine = r->Figures();
  // A result of 0 walks on, so a record lands behind its equals; when the walk finds no place,
  // `before` is null and the record becomes the tail.
  GXLoadBServerDB* before = t.m_head;
  while (before && GXLoadDiff(mine, before->Figures(), t.m_weights) >= 0) before = before->m_next;
  r->m_next = before;
  r->m_prev = before ? before->m_prev : t.m_tail;
  (r->m_prev ? r->m_prev->m_next : t.m_head) = r;
  (before ? before->m_prev : t.m_tail) = r;
  r->m_linked = true;
}

std::vector<GXLoadBServerDB*> GXLoadBServerTable::InOrder() const {
  std::shared_lock<std::shared_mutex> hold(m_mutex);
  std::vector<GXLoadBServerDB*> order;
  for (GXLoadBServerDB* r = m_head; r; r = r->m_next) order.push_back(r);
  return order;
}

size_t GXLoadBServerTable::Size() const {
  std::shared_lock<std::shared_mutex> hold(m_mutex);
  return m_records.size();
}
