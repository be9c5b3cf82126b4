// The clients registered with the connection manager's IGXNotifySource, and
// the notices to them. Clients are called on a counted snapshot taken under
// the mutex, so one may register or leave from inside OnNotify.
#pragma once

#include <mutex>
#include <vector>

#include "gx/notify.h"
#include "gx/ptr.h"

namespace gx::conn {

class NotifyHub {
 public:
  HRESULT Add(IGXNotify* client, unsigned long value, unsigned long* cookie);
  HRESULT Remove(unsigned long cookie);
  // Each client gets `kind` with the object; with `handOver` each also gets
  // one reference to the object that it must release.
  void Notify(IGXObject* source, unsigned long kind, IGXObject* object, bool handOver);

 private:
  struct Client {
    GXPtr<IGXNotify> client;
    unsigned long value;
    unsigned long cookie;
  };
  std::mutex m_mutex;
  std::vector<Client> m_clients;
  unsigned long m_nextCookie = 1;
};

}  // namespace gx::conn
