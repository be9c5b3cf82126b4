// The notification clients of a request, newest first. Clients are called
// without the list's mutex held, so a client may add or remove clients (its
// own registration included) from inside OnNotify.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "gx/word_lock.h"
#include "gx/notify.h"
#include "gx/ptr.h"

class GXNotifyList {
 public:
  // 0 and the new cookie (from 1 up); GXE_OUTOFMEMORY.
  HRESULT Add(IGXNotify* client, unsigned long value, unsigned long* cookie);
  // Removes every entry of that cookie; a client removed while a notification
  // is under way is not called any more by it.
  void Remove(unsigned long cookie);
  // Calls OnNotify(source, kind, a, b, value) on each client registered when
  // the call began, newest first, skipping those removed meanwhile.
  void Notify(IGXObject* source, unsigned long kind, unsigned long a, unsigned long b);
  void Clear();
  size_t Count() const;

 private:
  struct Entry {
    GXPtr<IGXNotify> client;
    unsigned long value = 0;
    unsigned long cookie = 0;
  };
  // Whether the entry of `cookie` is still registered.
  bool Holds(unsigned long cookie) const;

  mutable GXWordLock m_mutex;
  std::vector<Entry> m_entries;  // oldest first: new ones go to the back
  unsigned long m_nextCookie = 1;
  // Counts removals (and clears), so that a notification looks its clients
  // up again only when one may have gone since it took its snapshot.
  std::atomic<uint64_t> m_removals{0};
};
