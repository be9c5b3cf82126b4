// The global context, its thread functions and the connection names of
// cs_objects, keyed by name and thread.
#include <thread>

#include "ct_fixture.h"
#include "gxct_ext.h"

using namespace ct_test;

namespace {

class ObjectsTest : public CtTest {
 protected:
  // The object name of `name` for the calling thread.
  static CS_OBJNAME NameForThisThread(CS_CONTEXT* global, const char* name, uint64_t& thread) {
    CS_THREAD functions{};
    CS_INT length = 0;
    EXPECT_EQ(cs_config(global, CS_GET, CS_THREAD_RESOURCE, &functions, CS_UNUSED, &length), CS_SUCCEED);
    EXPECT_EQ(functions.thread_id(&thread, sizeof thread, &length), CS_SUCCEED);
    EXPECT_EQ(length, 8);
    CS_OBJNAME n{};
    n.object_type = CS_CONNECTNAME;
    std::strcpy(n.last_name, name);
    n.lnlen = CS_NULLTERM;
    n.thread = &thread;
    n.threadlen = sizeof thread;
    return n;
  }
};

}  // namespace

TEST_F(ObjectsTest, OneGlobalContextAndConnectionsKeyedByNameAndThread) {
  CS_CONTEXT *a = nullptr, *b = nullptr;
  ASSERT_EQ(cs_ctx_global(CS_VERSION_110, &a), CS_SUCCEED);
  ASSERT_EQ(cs_ctx_global(CS_VERSION_110, &b), CS_SUCCEED);
  EXPECT_EQ(a, b);
  ASSERT_EQ(ct_init(a, CS_VERSION_110), CS_SUCCEED);
  struct Worker {
    CS_CONNECTION* mine = nullptr;
    CS_CONNECTION* found = nullptr;
    CS_BOOL exists = CS_FALSE;
  } workers[2];
  auto work = [&](Worker& w) {
    ASSERT_EQ(ct_con_alloc(a, &w.mine), CS_SUCCEED);
    uint64_t thread = 0;
    CS_OBJNAME name = NameForThisThread(a, "sales", thread);
    CS_OBJDATA data{};
    data.connection = w.mine;
    ASSERT_EQ(cs_objects(a, CS_SET, &name, &data), CS_SUCCEED);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // both are registered now
    CS_OBJDATA got{};
    ASSERT_EQ(cs_objects(a, CS_GET, &name, &got), CS_SUCCEED);
    w.found = got.connection;
    w.exists = got.actuallyexists;
  };
  std::thread t1(work, std::ref(workers[0])), t2(work, std::ref(workers[1]));
  t1.join();
  t2.join();
  for (const Worker& w : workers) {
    EXPECT_EQ(w.exists, CS_TRUE);
    EXPECT_EQ(w.found, w.mine);
  }
  EXPECT_NE(workers[0].mine, workers[1].mine);

  // this thread registered nothing under that name; nor is "nobody" known
  uint64_t thread = 0;
  for (const char* n : {"sales", "nobody"}) {
    CS_OBJNAME name = NameForThisThread(a, n, thread);
    CS_OBJDATA got{};
    got.actuallyexists = CS_TRUE;
    EXPECT_EQ(cs_objects(a, CS_GET, &name, &got), CS_SUCCEED);
    EXPECT_EQ(got.actuallyexists, CS_FALSE);
  }
  // a cleared name and a dropped connection's name are gone
  CS_OBJNAME mine = NameForThisThread(a, "mine", thread);
  CS_OBJDATA data{};
  data.connection = workers[0].mine;
  ASSERT_EQ(cs_objects(a, CS_SET, &mine, &data), CS_SUCCEED);
  ASSERT_EQ(cs_objects(a, CS_CLEAR, &mine, nullptr), CS_SUCCEED);
  CS_OBJDATA got{};
  ASSERT_EQ(cs_objects(a, CS_GET, &mine, &got), CS_SUCCEED);
  EXPECT_EQ(got.actuallyexists, CS_FALSE);
  ASSERT_EQ(cs_objects(a, CS_SET, &mine, &data), CS_SUCCEED);
  ASSERT_EQ(ct_con_drop(workers[0].mine), CS_SUCCEED);
  ASSERT_EQ(cs_objects(a, CS_GET, &mine, &got), CS_SUCCEED);
  EXPECT_EQ(got.actuallyexists, CS_FALSE);
  // another object type, a name too long
  CS_OBJNAME bad = mine;
  bad.object_type = 7;
  EXPECT_EQ(cs_objects(a, CS_GET, &bad, &got), CS_FAIL);
  bad = mine;
  bad.lnlen = CS_MAX_NAME + 5;
  EXPECT_EQ(cs_objects(a, CS_GET, &bad, &got), CS_FAIL);
  ct_exit(a, CS_FORCE_EXIT);
  EXPECT_EQ(cs_ctx_drop(a), CS_SUCCEED);
  CS_CONTEXT* again = nullptr;
  ASSERT_EQ(cs_ctx_global(CS_VERSION_110, &again), CS_SUCCEED);  // a new one after the drop
  cs_ctx_drop(again);
}
