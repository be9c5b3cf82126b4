// A small bean container for the transaction interceptors' tests: an
// interceptor manager that runs the registered hooks around each call,
// deployments and method tests from a table, bean object ids, and calls
// whose status, error and context slots travel marshalled (the stream pair)
// when the call is remote, as they would between engines.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gx/bean_container.h"
#include "gx/bean_mgr.h"
#include "gx/module_base.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/serializable.h"

namespace beantest {

struct MethodRow {
  std::string name;
  unsigned long attr;
  unsigned long isolation = 0;
  // Which of the five method tests say yes (the method-type bits).
  unsigned long bits = 0;
};

struct BeanRow {
  std::string key;
  unsigned long type;  // GX_EB_STATELESS_SESSION, ...
  unsigned long defaultAttr;
  std::vector<MethodRow> methods;
};

using Table = std::vector<BeanRow>;

inline const BeanRow* FindBean(const Table& table, const std::string& key) {
  for (const BeanRow& b : table)
    if (b.key == key) return &b;
  return nullptr;
}

inline const MethodRow* FindMethod(const BeanRow& bean, const char* name) {
  for (const MethodRow& m : bean.methods)
    if (name && m.name == name) return &m;
  return nullptr;
}

class ObjectId final : public IGXEBObjectId {
 public:
  ObjectId(std::string text, std::string key, unsigned long objectType)
      : m_text(std::move(text)), m_key(std::move(key)), m_type(objectType) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXObjectId, this},
                         {&IID_IGXEBObjectId, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT GetKind(unsigned long* out) override { return *out = 1, GX_OK; }
  HRESULT GetLength(unsigned long* out) override { return *out = m_text.size(), GX_OK; }
  HRESULT Hash(unsigned long* out) override {
    *out = std::hash<std::string>()(m_text) & 0xFFFFFFFFu;
    return GX_OK;
  }
  HRESULT GetBytes(unsigned char* buffer, unsigned long size) override {
    m_text.copy(reinterpret_cast<char*>(buffer), size);
    return GX_OK;
  }
  HRESULT Compare(IGXObjectId* other, char* equal) override {
    char text[256] = {};
    other->GetText(text, sizeof text);
    *equal = m_text == text;
    return GX_OK;
  }
  HRESULT GetText(char* buffer, unsigned long size) override {
    if (size == 0) return GXE_POINTER;
    const size_t n = m_text.copy(buffer, size - 1);
    buffer[n] = 0;
    return GX_OK;
  }
  HRESULT GetObjectType(unsigned long* out) override { return *out = m_type, GX_OK; }
  HRESULT GetDeploymentKey(const char** out) override { return *out = m_key.c_str(), GX_OK; }

 private:
  ~ObjectId() = default;
  GXBasic m_ref;
  std::string m_text, m_key;
  unsigned long m_type;
};

class Control final : public GXObjectBase<IGXEBControlDescriptor, IID_IGXEBControlDescriptor> {
 public:
  Control(unsigned long attr, unsigned long isolation) : m_attr(attr), m_isolation(isolation) {}
  HRESULT GetTransactionAttribute(unsigned long* out) override { return *out = m_attr, GX_OK; }
  HRESULT GetIsolationLevel(unsigned long* out) override { return *out = m_isolation, GX_OK; }

 private:
  unsigned long m_attr, m_isolation;
};

// A deployment: a session bean's answers IGXEBMetaSession, an entity's
// IGXEBMetaEntity.
template <class Face>
class Deployment final : public Face {
 public:
  Deployment(std::shared_ptr<const Table> table, const BeanRow* bean) : m_table(std::move(table)), m_bean(bean) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    const GUID& face = std::is_same_v<Face, IGXEBMetaSession> ? IID_IGXEBMetaSession : IID_IGXEBMetaEntity;
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEBMetaDeployment, this},
                         {&face, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT GetControlDescriptor(const char* method, IGXEBControlDescriptor** out) override {
    *out = nullptr;
    if (!method) return *out = new Control(m_bean->defaultAttr, 0), GX_OK;
    const MethodRow* m = FindMethod(*m_bean, method);
    if (!m) return GXE_NOTAVAILABLE;
    *out = new Control(m->attr, m->isolation);
    return GX_OK;
  }
  HRESULT GetIsStateless(char* out) {
    *out = m_bean->type == GX_EB_STATELESS_SESSION;
    return GX_OK;
  }

 private:
  ~Deployment() = default;
  GXBasic m_ref;
  std::shared_ptr<const Table> m_table;
  const BeanRow* m_bean;
};


// The deployments and the method tests, from one table.
class MetaMgr final : public IGXEBMetaMgr, public IGXEBMetaMethodInfo {
 public:
  explicit MetaMgr(Table table) : m_table(std::make_shared<const Table>(std::move(table))) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, static_cast<IGXEBMetaMgr*>(this)},
                         {&IID_IGXObject, static_cast<IGXEBMetaMgr*>(this)},
                         {&IID_IGXEBMetaMgr, static_cast<IGXEBMetaMgr*>(this)},
                         {&IID_IGXEBMetaMethodInfo, static_cast<IGXEBMetaMethodInfo*>(this)}});
  }
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override {
    const unsigned long left = m_ref.DecrRefCount();
    if (left == 0) delete this;
    return left;
  }
  HRESULT FindDeployment(const char* key, unsigned long, unsigned long, unsigned long,
                         IGXEBMetaDeployment** out) override;
  HRESULT IsHomeMethod(IGXObjectId* t, const char* m, char* out) override { return Test(t, m, GX_EB_METHOD_HOME, out); }
  HRESULT IsObjectMethod(IGXObjectId* t, const char* m, char* out) override {
    return Test(t, m, GX_EB_METHOD_OBJECT, out);
  }
  HRESULT IsFinderMethod(IGXObjectId* t, const char* m, char* out) override {
    return Test(t, m, GX_EB_METHOD_FINDER, out);
  }
  HRESULT IsRemoveMethod(IGXObjectId* t, const char* m, char* out) override {
    return Test(t, m, GX_EB_METHOD_REMOVE, out);
  }
  HRESULT IsCreateMethod(IGXObjectId* t, const char* m, char* out) override {
    return Test(t, m, GX_EB_METHOD_CREATE, out);
  }

 private:
  ~MetaMgr() = default;
  HRESULT Test(IGXObjectId* target, const char* method, unsigned long bit, char* out);
  GXBasic m_ref;
  std::shared_ptr<const Table> m_table;
};

// A call in flight: its target, method, status, error and context slots.
// A slot holds an object, or, after Marshal, the object's bytes, which the
// next reader turns back into an object through its factory.
class Call final : public GXObjectBase<IGXEBInterceptorRequest, IID_IGXEBInterceptorRequest> {
 public:
  Call(IGXObjectId* target, std::string method) : m_target(GXPtr<IGXObjectId>::Share(target)), m_method(std::move(method)) {}
  HRESULT GetMethodName(const char** out) override { return *out = m_method.c_str(), GX_OK; }
  HRESULT GetTarget(IGXObjectId** out) override {
    *out = m_target.get();
    if (*out) (*out)->AddRef();
    return GX_OK;
  }
  HRESULT GetServiceContext(unsigned long id, IGXObjectFactory* factory, IGXSerializable** out) override;
  HRESULT SetServiceContext(unsigned long id, IGXSerializable* context) override;
  HRESULT GetCallStatus(unsigned long* out) override { return *out = status, GX_OK; }
  HRESULT SetCallStatus(unsigned long s) override { return status = s, GX_OK; }
  HRESULT GetErrorCode(unsigned long* out) override { return *out = error, GX_OK; }
  HRESULT SetErrorCode(unsigned long e) override { return error = e, GX_OK; }

  // Writes every object slot as bytes (what crosses the wire).
  HRESULT Marshal();
  // The slots of `from` (objects shared, bytes copied).
  void CopySlots(const Call& from);
  bool HasSlot(unsigned long id) const { return m_objects.count(id) || m_bytes.count(id); }
  void SetBytes(unsigned long id, std::string bytes) {
    m_objects.erase(id);
    m_bytes[id] = std::move(bytes);
  }

  unsigned long status = 0, error = 0;

 private:
  GXPtr<IGXObjectId> m_target;
  std::string m_method;
  std::map<unsigned long, GXPtr<IGXSerializable>> m_objects;
  std::map<unsigned long, std::string> m_bytes;
};

class Closure final : public GXObjectBase<IGXEBClosure, IID_IGXEBClosure> {
 public:
  HRESULT SetObject(IGXObject* object) override {
    m_object = GXPtr<IGXObject>::Share(object);
    return GX_OK;
  }
  HRESULT GetObject(IGXObject** out) override {
    *out = m_object.get();
    if (*out) (*out)->AddRef();
    return GX_OK;
  }

 private:
  GXPtr<IGXObject> m_object;
};

// What a bean method does with the call that reached it.
using Bean = std::function<void(Call* call)>;

struct Outcome {
  unsigned long status = 0, error = 0;
  bool ran = false;            // the bean ran
  HRESULT receive = GX_OK;     // the result of ReceiveRequest
  HRESULT reply = GX_OK;       // the result of ReceiveReply
};

class InterceptorMgr final : public GXObjectBase<IGXEBInterceptorMgr, IID_IGXEBInterceptorMgr> {
 public:
  struct Registration {
    std::string name;
    char onLocal, onRemote, enabled;
  };
  HRESULT RegisterClientInterceptor(const char* name, IGXEBClientInterceptor* hooks, char onLocal, char onRemote,
                                    char enabled) override;
  HRESULT RegisterServerInterceptor(const char* name, IGXEBServerInterceptor* hooks, char onLocal, char onRemote,
                                    char enabled) override;

  // One call, in process: the client hooks, then (unless they failed the
  // call) the server hooks around the bean, then the client's reply hooks.
  // A remote call's slots are marshalled both ways.
  Outcome Invoke(IGXObjectId* target, const char* method, bool local, const Bean& bean);

  std::vector<Registration> clients, servers;
  // Runs on the serving side's call before its hooks (to spoil what arrived).
  std::function<void(Call*)> onArrival;

 private:
  std::vector<GXPtr<IGXEBClientInterceptor>> m_clients;
  std::vector<GXPtr<IGXEBServerInterceptor>> m_servers;
};

}  // namespace beantest
