// GXContextGetThreadSession on the real session module (state tree and
// synchroniser on a driven clock): the thread's recorded session is found;
// once it has expired the call gives GXE_NOTAVAILABLE, makes no session under the
// old id and removes the thread's record.
#include <gtest/gtest.h>

#include "ext_data.h"
#include "gx/extensions.h"
#include "session_module.h"
#include "state_test_support.h"

namespace {

using statetest::StateFixture;

struct ThreadSession : StateFixture {
  ThreadSession() {
    sessions = GXPtr<GXSessionModule>::Adopt(new GXSessionModule());
    sessions->SetClock(clock);
    sessions->Init(context.get());
    EXPECT_EQ(sessions->GetSessionGroup("app", group.put()), GX_OK);
    data = GXPtr<GXExtData>::Adopt(new GXExtData());
    data->Init(context.get());
  }
  ~ThreadSession() override {
    data->Uninit(context.get());
    context->RemoveObject(GX_EXTENSIONDATA_NAME);
    group.reset();
    sessions->Uninit(nullptr);
    context->RemoveObject(GX_SESSION_MODULE_NAME);
  }
  unsigned long Count() {
    unsigned long n = 99;
    EXPECT_EQ(group->GetSessionCount(0, &n), GX_OK);
    return n;
  }
  GXPtr<GXSessionModule> sessions;
  GXPtr<IGXSessionGroup> group;
  GXPtr<GXExtData> data;
};

TEST_F(ThreadSession, FoundWhileLiveThenGoneWithItsRecord) {
  char id[64] = {};
  ASSERT_EQ(sessions->GenerateSessID(0, sizeof id, id), GX_OK);
  GXPtr<IGXSession> made;
  ASSERT_EQ(group->CreateSession(0, 60, nullptr, id, made.put()), GX_OK);
  made.reset();
  ASSERT_EQ(data->SaveSessionInfo(id, 0, 60, nullptr), GX_OK);

  GXPtr<IGXSession2> found;
  ASSERT_EQ(GXContextGetThreadSession(context.get(), 0, const_cast<char*>("app"), found.put()), GX_OK);
  ASSERT_TRUE(found);
  char foundId[64] = {};
  found->GetSessionID(foundId, sizeof foundId);
  EXPECT_STREQ(foundId, id);
  found.reset();

  Advance(61);
  module->CheckTimeout();
  IGXSession2* again = reinterpret_cast<IGXSession2*>(1);
  EXPECT_EQ(GXContextGetThreadSession(context.get(), 0, const_cast<char*>("app"), &again), GXE_NOTAVAILABLE);
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(Count(), 0u) << "no session made again under the old id";
  char left[64] = "untouched";
  EXPECT_EQ(data->GetSessionID(left, sizeof left, nullptr), GXE_NOTAVAILABLE) << "the thread's record went";
  EXPECT_EQ(GXContextGetThreadSession(context.get(), 0, const_cast<char*>("app"), &again), GXE_NOTAVAILABLE);
  EXPECT_EQ(Count(), 0u);
}

}  // namespace
