// A small bean container for the transaction interceptors' tests: an
// interceptor manager that runs the registered hooks around each call,
// deployments and method tests from a table, bean object ids, and calls
// whose status, error and context slots travel marshalled (the stream pair)
// when the call is remote, as they would between engines. The container is
// also a loadable module (bean_module.cpp): there a remote call reaches the
// other engine as a remote request whose value lists carry the marshalled
// call and its reply.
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
#include "gx/value.h"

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
  const std::string& Text() const { return m_text; }
  const std::string& Key() const { return m_key; }
  unsigned long Type() const { return m_type; }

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
  // Its control records are made once, as a container keeps its descriptors.
  Deployment(std::shared_ptr<const Table> table, const BeanRow* bean) : m_table(std::move(table)), m_bean(bean) {
    m_default = GXPtr<Control>::Adopt(new Control(bean->defaultAttr, 0));
    for (const MethodRow& m : bean->methods) m_controls.push_back(GXPtr<Control>::Adopt(new Control(m.attr, m.isolation)));
  }
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    const GUID& face = std::is_same_v<Face, IGXEBMetaSession> ? IID_IGXEBMetaSession : IID_IGXEBMetaEntity;
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEBMetaDeployment, this},
                         {&face, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT GetControlDescriptor(const char* method, IGXEBControlDescriptor** out) override {
    *out = nullptr;
    const MethodRow* m = method ? FindMethod(*m_bean, method) : nullptr;
    if (method && !m) return GXE_NOTAVAILABLE;
    *out = m ? m_controls[static_cast<size_t>(m - m_bean->methods.data())].get() : m_default.get();
    (*out)->AddRef();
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
  GXPtr<Control> m_default;
  std::vector<GXPtr<Control>> m_controls;
};


// The deployments and the method tests, from one table.
class MetaMgr final : public IGXEBMetaMgr, public IGXEBMetaMethodInfo {
 public:
  explicit MetaMgr(Table table) : m_table(std::make_shared<const Table>(std::move(table))) { MakeDeployments(); }
  // One more bean (or a bean's new row); not while calls run. Deployments
  // handed out before keep the table they came from.
  void Add(BeanRow bean);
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
  // One deployment object per bean of the table, handed out by FindDeployment.
  void MakeDeployments();
  GXBasic m_ref;
  std::shared_ptr<const Table> m_table;
  std::map<std::string, GXPtr<IGXEBMetaDeployment>, std::less<>> m_deployments;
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
  const std::map<unsigned long, std::string>& Bytes() const { return m_bytes; }

  unsigned long status = 0, error = 0;
  std::string arg;  // what the bean method is given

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
  // One call to another engine: the client hooks, the marshalled call to
  // `send` as a value list (WriteCall), its reply read back (ReadCall), the
  // client's reply hooks. A failed transport fails the call (status 2).
  using Transport = std::function<HRESULT(IGXValList* call, IGXValList* reply)>;
  Outcome InvokeRemote(ObjectId* target, const char* method, const std::string& arg, const Transport& send);
  // The serving side of a call that arrived: the server hooks around the
  // bean and, for a remote call, the reply's slots as bytes.
  void Serve(Call* served, bool local, const Bean& bean, Outcome* outcome);

  std::vector<Registration> clients, servers;
  // Runs on the serving side's call before its hooks (to spoil what arrived).
  std::function<void(Call*)> onArrival;

 private:
  // The client hooks before the call leaves; false when they failed it.
  bool Send(Call* call, bool local, IGXEBClosure* closure);
  void Receive(Call* reply, bool local, IGXEBClosure* closure, Outcome* outcome);

  std::vector<GXPtr<IGXEBClientInterceptor>> m_clients;
  std::vector<GXPtr<IGXEBServerInterceptor>> m_servers;
};

// A marshalled call in a value list and back: "target", "key", "type",
// "method", "arg", "status", "error" and a BLOB "slot<id>" per slot. A slot
// whose object has not been marshalled is not written. ReadCall refuses
// (null) a list without target, key or method, or with a slot name that is
// not a number.
void WriteCall(const Call& call, const ObjectId& target, IGXValList* out);
GXPtr<Call> ReadCall(IGXValList* in, GXPtr<ObjectId>* target);

// The container as the test module publishes it (context name
// "IID_IGXEBTestContainer"): beans deployed by other libraries of the
// engine, and calls to the other engine's container.
struct IGXEBTestContainer : IGXObject {
  // The bean's row and its methods' code (by method name).
  virtual HRESULT Deploy(const BeanRow& row, const std::map<std::string, Bean>& code) = 0;
  // Bean `key`'s `method` on another engine, over `send`.
  virtual Outcome CallRemote(const char* key, const char* method, const std::string& arg,
                             const InterceptorMgr::Transport& send) = 0;

 protected:
  ~IGXEBTestContainer() = default;
};
inline constexpr char GX_EB_TEST_CONTAINER_NAME[] = "IID_IGXEBTestContainer";
// {5A3E0060-1111-2222-3344-5566778899A0}
inline constexpr GUID IID_IGXEBTestContainer =
    GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xA0);
// The module, and the AppLogic that serves a call from another engine:
// {...A1}, {...A2}.
inline constexpr GUID CLSID_BeanContainerModule =
    GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xA1);
inline constexpr GUID CLSID_BeanServe =
    GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xA2);

}  // namespace beantest
