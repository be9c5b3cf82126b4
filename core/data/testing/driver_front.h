// A classic driver behind the classic front end, for the drivers' tests and
// benchmarks: GXModuleBinder makes the driver's module for its class id in
// this process (and keeps it for the test), GXModulesBinder does so for
// several drivers, GXFrontQuery makes a query object of the front end, and
// GXDriverFront starts the front end in a test's context and runs
// statements through its connection.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data_conn.h"
#include "data_module.h"
#include "gx/binder.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/value.h"

// What the result-set tests of the drivers ask: the row-buffer properties,
// the rows fetched so far and an integer value.
struct GXResultSetProbe {
  static GXPtr<IGXValList> Rows(const char* buffering, long fetchSize, long maxRows = 0) {
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "RS_BUFFERING", buffering);
    GXSetValListInt(props.get(), "RS_FETCH_SIZE", static_cast<int32_t>(fetchSize));
    if (maxRows) GXSetValListInt(props.get(), "RS_MAX_ROWS", static_cast<int32_t>(maxRows));
    GXSetValListInt(props.get(), "RS_MAX_SIZE", 0);
    return props;
  }
  static unsigned long Count(IGXResultSet* rs) {
    unsigned long n = 0;
    rs->RowCount(&n);
    return n;
  }
  // The value as read (its result expected 0 by the caller's check).
  static long Int(IGXResultSet* rs, unsigned long ordinal, HRESULT* result = nullptr) {
    unsigned long value = 0;
    const HRESULT hr = rs->GetValueInt(ordinal, &value);
    if (result) *result = hr;
    return static_cast<long>(value);
  }
};

// A query object of the front end holding `sql` (null when none is made).
inline GXPtr<IGXQuery> GXFrontQuery(IGXModuleData* front, const std::string& sql) {
  GXPtr<IGXQuery> query;
  if (front->CreateQuery(query.put()) == GX_OK && query) query->SetSQL(sql.c_str());
  return query;
}

// Makes the modules of several drivers for their class ids (Add), keeping
// each module made for the test.
class GXModulesBinder : public IGXBinder {
 public:
  template <class Module>
  GXModulesBinder& Add(const GUID& classId) {
    m_makers.emplace_back(classId, [] { return static_cast<IGXModuleData*>(new Module); });
    return *this;
  }
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXBinder, this}});
  }
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override {
    unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }
  HRESULT Bind(const GUID& classId, unsigned long, unsigned long, IGXObject*, IGXObject** out) override {
    *out = nullptr;
    for (const auto& [id, make] : m_makers) {
      if (id != classId) continue;
      IGXModuleData* module = make();
      made.push_back(GXPtr<IGXModuleData>::Share(module));
      *out = module;
      return GX_OK;
    }
    return GXE_BIND_NOCLASS;
  }
  HRESULT BindData(const GUID&, unsigned long, unsigned long, unsigned long, IGXObject*, unsigned char**,
                   unsigned long*) override {
    return GXE_NOTAVAILABLE;
  }
  std::vector<GXPtr<IGXModuleData>> made;

 protected:
  virtual ~GXModulesBinder() = default;

 private:
  std::vector<std::pair<GUID, std::function<IGXModuleData*()>>> m_makers;
  GXBasic m_ref;
};

// One driver's module for its class id; Made() is the module made, once the
// front end has loaded it.
template <class Module>
class GXModuleBinder final : public GXModulesBinder {
 public:
  explicit GXModuleBinder(const GUID& classId) { Add<Module>(classId); }
  Module* Made() const { return made.empty() ? nullptr : static_cast<Module*>(made.front().get()); }
};

// The front end and one connection through it. Start with the test's
// context after the driver's test context has begun; Stop before it ends.
template <class Module>
class GXDriverFront {
 public:
  // The front end's Init result; the binder is set on the context first.
  HRESULT Start(IGXContext* context, const GUID& classId) {
    binder = GXPtr<GXModuleBinder<Module>>::Adopt(new GXModuleBinder<Module>(classId));
    context->SetObject(GX_BINDER_NAME, 0, 0, 0, binder.get(), 0, 0, 0);
    front = GXPtr<GXDataModule>::Adopt(new GXDataModule);
    return front->Init(context);
  }
  void Stop() {
    conn.reset();
    if (front) front->Uninit(nullptr);
    front.reset();
    if (binder) binder->made.clear();
    binder.reset();
  }
  // The driver's module, once the front end has loaded it.
  Module* Driver() const { return binder ? binder->Made() : nullptr; }

  GXPtr<IGXDataConn> Connect(IGXValList* props, unsigned long flags = 0, HRESULT* result = nullptr) {
    GXPtr<IGXDataConn> c;
    const HRESULT hr = front->CreateConn(flags, GX_DA_DRIVER_FROM_DSN, props, c.put());
    if (result) *result = hr;
    return c;
  }
  GXPtr<IGXQuery> Query(const std::string& sql) const {
    GXPtr<IGXQuery> query;
    if (front->CreateQuery(query.put()) == GX_OK) query->SetSQL(sql.c_str());
    return query;
  }
  // Runs a statement on the connection; its result and result set.
  HRESULT Execute(const std::string& sql, GXPtr<IGXResultSet>* out, unsigned long flags = 0,
                  IGXValList* props = nullptr) const {
    out->reset();
    GXPtr<IGXQuery> query = Query(sql);
    if (!query) return GXE_OUTOFMEMORY;
    return conn->ExecuteQuery(flags, query.get(), nullptr, props, out->put());
  }
  static std::string Text(IGXResultSet* rs, unsigned long ordinal) {
    char text[512] = "";
    rs->GetValueString(ordinal, text, sizeof text);
    return text;
  }

  GXPtr<GXModuleBinder<Module>> binder;
  GXPtr<GXDataModule> front;
  GXPtr<IGXDataConn> conn;
};
