// The request table of a manager: every request from its creation until it is
// killed, with the table's own reference, found by its full 64-bit id. Two
// ids never share an entry, so no request can push another out.
#pragma once

#include <cstdint>
#include <vector>

#include "gx/id_table.h"
#include "gx/ptr.h"
#include "gx/request.h"

class GXRequestAdmin;

class GXRequestTable {
 public:
  GXRequestTable() = default;
  GXRequestTable(const GXRequestTable&) = delete;
  GXRequestTable& operator=(const GXRequestTable&) = delete;
  ~GXRequestTable();

  static uint64_t Key(const tagGXRequestID& id) { return (uint64_t{id.high} << 32) | id.low; }

  // Enters the request with a reference of the table's; false when memory
  // runs out or the id is already taken.
  bool Add(const tagGXRequestID& id, GXRequestAdmin* request);
  // The request with one reference for the caller, taken under its entry's lock.
  GXPtr<GXRequestAdmin> Find(const tagGXRequestID& id) const;
  // Takes out the entry of that id when it holds `request` (null: whatever it
  // holds); the table's reference is released after the mutex is given back.
  bool Remove(const tagGXRequestID& id, const GXRequestAdmin* request);
  size_t Count() const;
  // Every request in the table, each with a reference for the caller.
  std::vector<GXPtr<GXRequestAdmin>> All() const;

 private:
  GXIdTable<GXRequestAdmin*> m_entries;  // each entry holds a reference
};
