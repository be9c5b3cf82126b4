// The connection module's last Uninit: the context holds its connection
// manager, and the manager's environment held the context.
#include <gtest/gtest.h>

#include "conn_module.h"
#include "gx/connmgr.h"
#include "gx/context_functions.h"
#include "gx/eventmgr.h"
#include "gx/last_uninit_cases.h"

namespace gx::conn {
namespace {

// Gives the module the number of Init and Uninit calls of each shared case and judges the result
// by reference counts. When the case counts as stopped, only the test's own reference to the
// context remains, otherwise three. The missing Uninit calls are then made up before the context
// is dropped, after which the manager must be held by the test alone; a leftover cycle between the
// two would keep that count higher.
TEST(ConnModule, TheLastUninitLetsTheContextGoTheEnvironmentsToo) {
  for (const GXUninitCase& c : kGXUninitCases) {
    SCOPED_TRACE(c.what);
    auto context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXPtr<IGXEventMgr> events;
    ASSERT_EQ(GXCreateEventMgr(events.put()), GX_OK);
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    auto module = GXPtr<GXConnModule>::Adopt(new GXConnModule());
    for (int i = 0; i < c.inits; ++i) module->Init(context.get());
    GXPtr<IGXConnMgr> manager;
    ASSERT_EQ(GXContextGetObject(context.get(), GX_CONNMGR_NAME, IID_IGXConnMgr, manager.put_void()), GX_OK);
    for (int i = 0; i < c.uninits; ++i) module->Uninit(context.get());

    EXPECT_EQ(GXRefsHeld(context.get()), c.stopped ? 1u : 3u) << "the test's, the module's and the environment's";
    for (int i = c.uninits; i < c.inits; ++i) module->Uninit(context.get());
    context.reset();
    EXPECT_EQ(GXRefsHeld(manager.get()), 1u) << "the manager went with the context";
  }
}

}  // namespace
}  // namespace gx::conn
