#include "session_logins.h"

#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <utility>

#include "gx/basic.h"
#include "gx/iids.h"
#include "gx/object.h"

namespace gx::applogic {
namespace {

class NamedPrincipal final : public IGXPrincipal {
 public:
  explicit NamedPrincipal(std::string name) : m_name(std::move(name)) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXPrincipal, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT GetName(char* buffer, unsigned long size) override {
    if (!buffer) return GXE_POINTER;
    if (size < m_name.size() + 1) return GXE_NOTAVAILABLE;
    std::memcpy(buffer, m_name.c_str(), m_name.size() + 1);
    return GX_OK;
  }

 private:
  ~NamedPrincipal() = default;
  GXBasic m_ref;
  const std::string m_name;
};

class NamedCredential final : public IGXCred {
 public:
  explicit NamedCredential(GXPtr<IGXPrincipal> principal) : m_principal(std::move(principal)) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXCred, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT GetPrincipal(unsigned long, unsigned long, IGXPrincipal** out) override {
    if (!out) return GXE_POINTER;
    *out = GXPtr<IGXPrincipal>(m_principal).detach();
    return GX_OK;
  }

 private:
  ~NamedCredential() = default;
  GXBasic m_ref;
  const GXPtr<IGXPrincipal> m_principal;
};

struct Kept {
  std::mutex mutex;
  std::map<std::string, GXPtr<IGXCred>> creds;
  std::deque<std::string> order;  // oldest first; may name dropped keys
};

Kept& Store() {
  static Kept* kept = new Kept;  // never destroyed: threads may use it at exit
  return *kept;
}

std::string KeyOf(const std::string& application, const std::string& sessionId) {
  return application + '\n' + sessionId;
}

}  // namespace

void KeepSessionCred(const std::string& application, const std::string& sessionId, IGXCred* cred) {
  Kept& kept = Store();
  GXPtr<IGXCred> replaced;
  std::deque<GXPtr<IGXCred>> evicted;  // released outside the lock
  std::lock_guard<std::mutex> lock(kept.mutex);
  const std::string key = KeyOf(application, sessionId);
  auto [it, added] = kept.creds.try_emplace(key);
  replaced = std::move(it->second);
  it->second = GXPtr<IGXCred>::Share(cred);
  if (added) kept.order.push_back(key);
  while (kept.creds.size() > kMostKeptSessionCreds && !kept.order.empty()) {
    auto old = kept.creds.find(kept.order.front());
    kept.order.pop_front();
    if (old == kept.creds.end()) continue;
    evicted.push_back(std::move(old->second));
    kept.creds.erase(old);
  }
  // Keys of dropped credentials stay in the order until they reach its
  // front; never let them outnumber the kept ones by much.
  if (kept.order.size() > 2 * kMostKeptSessionCreds) {
    std::deque<std::string> live;
    for (std::string& k : kept.order)
      if (kept.creds.count(k)) live.push_back(std::move(k));
    kept.order.swap(live);
  }
}

void DropSessionCred(const std::string& application, const std::string& sessionId) {
  Kept& kept = Store();
  GXPtr<IGXCred> dropped;
  std::lock_guard<std::mutex> lock(kept.mutex);
  auto it = kept.creds.find(KeyOf(application, sessionId));
  if (it == kept.creds.end()) return;
  dropped = std::move(it->second);
  kept.creds.erase(it);
}

GXPtr<IGXCred> FindSessionCred(const std::string& application, const std::string& sessionId) {
  Kept& kept = Store();
  std::lock_guard<std::mutex> lock(kept.mutex);
  auto it = kept.creds.find(KeyOf(application, sessionId));
  return it == kept.creds.end() ? GXPtr<IGXCred>() : it->second;
}

GXPtr<IGXCred> NamedCred(const std::string& user) {
  auto principal = GXPtr<IGXPrincipal>::Adopt(new (std::nothrow) NamedPrincipal(user));
  if (!principal) return {};
  return GXPtr<IGXCred>::Adopt(new (std::nothrow) NamedCredential(principal));
}

std::string CredName(IGXCred* cred) {
  GXPtr<IGXPrincipal> principal;
  char name[256] = "";
  if (!cred || cred->GetPrincipal(0, 0, principal.put()) != GX_OK || !principal ||
      principal->GetName(name, sizeof name) != GX_OK)
    return "";
  return name;
}

}  // namespace gx::applogic
