// The administration step finds the addressed object's administration
// object and forwards the nine arguments to it unchanged.
#include <gtest/gtest.h>

#include "admin_step.h"
#include "gx/admin.h"
#include "gx/admincli.h"
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/value.h"

namespace {

// An administration object that records the call it gets.
class RecordingAdmin final : public IGXAdmin {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXAdmin, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Execute(unsigned long flags, IGXObject* in, IGXObject* out, IGXObject* extra, unsigned long b,
                  unsigned long c, unsigned long d, IGXObject* context, IGXObject* request) override {
    ++calls;
    seen = {flags, in, out, extra, b, c, d, context, request};
    return 0x40001234;
  }
  struct Call {
    unsigned long flags;
    IGXObject *in, *out, *extra;
    unsigned long b, c, d;
    IGXObject *context, *request;
  } seen{};
  int calls = 0;

 private:
  ~RecordingAdmin() = default;
  GXBasic m_ref;
};

// An object registered in the context that is no administration object.
class PlainObject final : public IGXObject {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

 private:
  ~PlainObject() = default;
  GXBasic m_ref;
};

struct Fixture {
  Fixture() {
    context->SetObject("IID_IGXReposit", 0, 0, 0, admin.get(), 0, 0, 0);
    context->SetObject("IID_IGXConnMgr", 0, 0, 0, plain.get(), 0, 0, 0);
  }
  HRESULT Run(const char* name, IGXObject* request) {
    auto in = GXPtr<IGXValList>::Adopt(GXCreateValList());
    if (name) GXSetValListString(in.get(), GXADMIN_ADMIN, name);
    return step->Execute(7, in.get(), out.get(), nullptr, 1, 2, 3, context.get(), request);
  }
  GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  GXPtr<RecordingAdmin> admin = GXPtr<RecordingAdmin>::Adopt(new RecordingAdmin());
  GXPtr<PlainObject> plain = GXPtr<PlainObject>::Adopt(new PlainObject());
  GXPtr<IGXValList> out = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXPtr<GXAdminP> step = GXPtr<GXAdminP>::Adopt(new GXAdminP());
  GXPtr<PlainObject> request = GXPtr<PlainObject>::Adopt(new PlainObject());
};

TEST(AdminStepTest, ForwardsTheNineArgumentsToTheNamedObjectsAdministration) {
  Fixture f;
  auto in = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(in.get(), GXADMIN_ADMIN, "IID_IGXReposit");
  EXPECT_EQ(f.step->Execute(7, in.get(), f.out.get(), f.plain.get(), 1, 2, 3, f.context.get(), f.request.get()),
            0x40001234u);
  ASSERT_EQ(f.admin->calls, 1);
  const RecordingAdmin::Call& c = f.admin->seen;
  EXPECT_EQ(c.flags, 7u);
  EXPECT_EQ(c.in, in.get());
  EXPECT_EQ(c.out, f.out.get());
  EXPECT_EQ(c.extra, f.plain.get());
  EXPECT_EQ(c.b + c.c * 10 + c.d * 100, 321u);
  EXPECT_EQ(c.context, f.context.get());
  EXPECT_EQ(c.request, f.request.get());
}

TEST(AdminStepTest, WithoutAnAdministrationObjectNothingIsCalled) {
  struct Case {
    const char* name;  // null: no "admin" in the input list
    bool request;
  };
  const Case cases[] = {
      {nullptr, true},              // no "admin"
      {"IID_IGXNoSuchModule", true},  // not registered
      {"IID_IGXConnMgr", true},     // registered, no IGXAdmin
      {"UNKNOWN", true},            // the name of an id outside the module table
      {"IID_IGXReposit", false},    // everything there but the request
  };
  for (const Case& c : cases) {
    Fixture f;
    EXPECT_EQ(f.Run(c.name, c.request ? f.request.get() : nullptr), GXE_NOTAVAILABLE) << (c.name ? c.name : "-");
    EXPECT_EQ(f.admin->calls, 0) << (c.name ? c.name : "-");
  }
}

TEST(AdminStepTest, TheContextsNameReachesTheContextsOwnAdministration) {
  Fixture f;
  // The context answers IGXAdmin itself; a lookup of the name would find nothing.
  GXPtr<IGXAdmin> own;
  ASSERT_EQ(f.context->QueryInterface(IID_IGXAdmin, own.put_void()), GX_OK);
  auto in = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(in.get(), GXADMIN_ADMIN, GXADMIN_CONTEXT_NAME);
  GXSetValListInt(in.get(), GXADMIN_GENCMD, GXADMIN_CMD_RECORDS);
  EXPECT_EQ(f.step->Execute(0, in.get(), f.out.get(), nullptr, 0, 0, 0, f.context.get(), f.request.get()), GX_OK);
  EXPECT_EQ(f.admin->calls, 0);
}

}  // namespace
