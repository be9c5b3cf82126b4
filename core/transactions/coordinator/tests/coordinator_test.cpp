// The basic coordinator: numbering, the commit protocol by vote, the
// statistics command, and two threads racing for one resource.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/context_functions.h"
#include "gx/value.h"
#include "trans_coord.h"
#include "trans_module.h"

namespace {

// A resource that votes as told and records its calls.
class Resource final : public IGXTransResource {
 public:
  // Only the vote must be given. With the default results the resource cooperates, and a test
  // overrides the one step it wants to fail.
  Resource(unsigned long vote, HRESULT prepareResult = GX_OK, HRESULT commitResult = GX_OK)
      : m_vote(vote), m_prepareResult(prepareResult), m_commitResult(commitResult) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXTransResource, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Prepare(unsigned long* vote) override {
    // Noted before the result is returned, so a failing call shows up in the record as well.
    calls += "P";
    *vote = m_vote;
    // The vote is written even when the result is a failure. A row can thus pair a vote to commit
    // with a failed Prepare and show that the failure decides.
    return m_prepareResult;
  }
  HRESULT Commit() override {
    calls += "C";
    return m_commitResult;
  }
  HRESULT Rollback() override {
    calls += "R";
    return GX_OK;
  }
  std::string calls;

 private:
  GXBasic m_ref;
  unsigned long m_vote;
  HRESULT m_prepareResult, m_commitResult;
};

class Coordinator : public ::testing::Test {
 protected:
  void SetUp() override {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    module = GXPtr<GXTransModule>::Adopt(new GXTransModule());
    // Init puts the module into the context, so the context has to exist first.
    ASSERT_EQ(module->Init(context.get()), GX_OK);
  }
  // Runs while the fixture's members are still alive, so the module can still reach the context it
  // was registered in.
  void TearDown() override { module->Uninit(context.get()); }

  // The transaction comes back created but not begun; a test that wants to commit or register a
  // resource calls Begin itself.
  GXPtr<IGXTrans> Make() {
    GXPtr<IGXTrans> trans;
    EXPECT_EQ(module->CreateTrans(trans.put()), GX_OK);
    return trans;
  }
  static GXPtr<IGXTransCoord> Coord(IGXTrans* trans) {
    GXPtr<IGXTransCoord> coord;
    EXPECT_EQ(trans->QueryInterface(IID_IGXTransCoord, coord.put_void()), GX_OK);
    return coord;
  }
  static unsigned long State(IGXTrans* trans) {
    // A start value that is none of the expected states, so a GetStat that writes nothing is not
    // taken for an answer.
    unsigned long state = 99;
    EXPECT_EQ(Coord(trans)->GetStat(0, &state), GX_OK);
    return state;
  }
  // Sends the ids through the admin interface as a client would and returns one value for each, in
  // the order asked. When a failure is expected the reply is not read and the result is empty.
  std::vector<int32_t> Stats(std::vector<uint16_t> ids, HRESULT expected = GX_OK) {
    GXPtr<IGXAdmin> admin;
    EXPECT_EQ(module->QueryInterface(IID_IGXAdmin, admin.put_void()), GX_OK);
    auto inbuf = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    EXPECT_EQ(GXAdminWriteStatsRequest(inbuf.get(), ids), GX_OK);
    auto outbuf = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    // Four bytes for each 32-bit value and one more: two ids give 9, and an empty request still
    // asks for 1 and not 0.
    outbuf->Alloc(static_cast<unsigned long>(4 * ids.size() + 1));
    auto in = GXPtr<IGXValList>::Adopt(GXCreateValList());
    auto out = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListInt(in.get(), GXADMIN_GENCMD, GXADMIN_CMD_STATS);
    GXAdminSetBuffer(in.get(), GXADMIN_INBUF, inbuf.get());
    GXAdminSetBuffer(in.get(), GXADMIN_OUTBUF, outbuf.get());
    EXPECT_EQ(admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, context.get(), nullptr), expected);
    std::vector<int32_t> values;
    if (expected == GX_OK) {
      EXPECT_EQ(GXAdminReadStatsReply(outbuf.get(), ids.size(), &values), GX_OK);
    }
    return values;
  }

  GXPtr<IGXContext> context;
  GXPtr<GXTransModule> module;
};

TEST_F(Coordinator, RegistersItselfAndNumbersItsTransactions) {
  GXPtr<IGXModuleTrans> registered;
  ASSERT_EQ(GXContextGetObject(context.get(), GX_MODULE_TRANS_NAME, IID_IGXModuleTrans, registered.put_void()), GX_OK);
  // The cast picks the module's IGXModuleTrans part, so that both sides compare the same interface
  // pointer.
  EXPECT_EQ(static_cast<IGXModuleTrans*>(module.get()), registered.get());
  GXPtr<IGXTrans> first = Make(), second = Make();
  // The start value 9 is neither answer of Compare, so both 0 and 1 must really have been written.
  unsigned long a = 0, b = 0, top = 0, same = 9;
  EXPECT_EQ(Coord(first.get())->ID(&a), GX_OK);
  EXPECT_EQ(Coord(second.get())->ID(&b), GX_OK);
  EXPECT_EQ(Coord(second.get())->IDTop(&top), GX_OK);
  // Numbers start at 1 in a new module. The second transaction is its own top, hence 2 twice.
  EXPECT_EQ((std::vector<unsigned long>{a, b, top}), (std::vector<unsigned long>{1, 2, 2}));
  EXPECT_EQ(Coord(first.get())->Compare(Coord(second.get()).get(), &same), GX_OK);
  EXPECT_EQ(same, 0u);
  EXPECT_EQ(Coord(first.get())->Compare(Coord(first.get()).get(), &same), GX_OK);
  EXPECT_EQ(same, 1u);
  EXPECT_EQ(State(first.get()), GX_TRANS_CREATED);
}

// The commit protocol by vote: the result, the final state, the resource's
// calls and whether it counted as committed.
TEST_F(Coordinator, CommitByVote) {
  struct Case {
    const char* name;
    bool resource;
    unsigned long vote;
    HRESULT prepare, commit;
    HRESULT result;
    unsigned long state;
    const char* calls;
    int committed;
  } cases[] = {
      {"no resource", false, 0, GX_OK, GX_OK, GX_OK, GX_TRANS_COMMITTED, "", 1},
      {"vote commit", true, 0, GX_OK, GX_OK, GX_OK, GX_TRANS_COMMITTED, "PC", 1},
      {"read-only", true, 2, GX_OK, GX_OK, GX_OK, GX_TRANS_COMMITTED, "P", 1},
      {"vote abort", true, 1, GX_OK, GX_OK, GXE_NOTAVAILABLE, GX_TRANS_ROLLEDBACK, "PR", 0},
      {"a failed prepare", true, 0, GXE_NOTAVAILABLE, GX_OK, GXE_NOTAVAILABLE, GX_TRANS_ROLLEDBACK, "PR", 0},
      {"a failed commit", true, 0, GX_OK, GXE_NOTAVAILABLE, GXE_NOTAVAILABLE, GX_TRANS_ROLLEDBACK, "PC", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The module and its counters live through all rows, so each row compares with the values from
    // just before it.
    const std::vector<int32_t> before = Stats({30, 40});
    GXPtr<IGXTrans> trans = Make();
    ASSERT_EQ(trans->Begin(), GX_OK);
    // Made even for the row that does not register it, so that its empty call record can be
    // checked too.
    auto resource = GXPtr<Resource>::Adopt(new Resource(c.vote, c.prepare, c.commit));
    GXPtr<IGXObject> none;
    if (c.resource) {
      ASSERT_EQ(Coord(trans.get())->RegisterResource(resource.get(), none.put()), GX_OK);
    }
    GXPtr<IGXObject> out;
    EXPECT_EQ(trans->Commit(0, out.put()), c.result);
    EXPECT_FALSE(out);
    EXPECT_EQ(State(trans.get()), c.state);
    EXPECT_EQ(resource->calls, c.calls);
    const std::vector<int32_t> after = Stats({30, 40});
    EXPECT_EQ(after[0] - before[0], c.committed);
    EXPECT_EQ(after[1], before[1]) << "only Rollback counts as rolled back";
    // A finished transaction neither begins, commits nor rolls back again.
    EXPECT_EQ(trans->Begin(), GXE_NOTAVAILABLE);
    EXPECT_EQ(trans->Commit(0, nullptr), GXE_NOTAVAILABLE);
    EXPECT_EQ(trans->Rollback(), GXE_NOTAVAILABLE);
  }
}

TEST_F(Coordinator, RollbackAndTheWrongStates) {
  GXPtr<IGXTrans> trans = Make();
  auto resource = GXPtr<Resource>::Adopt(new Resource(0));
  GXPtr<IGXObject> out;
  EXPECT_EQ(Coord(trans.get())->RegisterResource(resource.get(), out.put()), GXE_NOTAVAILABLE) << "before Begin";
  EXPECT_EQ(trans->Commit(0, nullptr), GXE_NOTAVAILABLE) << "before Begin";
  EXPECT_EQ(trans->Rollback(), GXE_NOTAVAILABLE) << "before Begin";
  ASSERT_EQ(trans->Begin(), GX_OK);
  EXPECT_EQ(trans->Begin(), GXE_NOTAVAILABLE);
  EXPECT_EQ(Coord(trans.get())->RegisterResource(nullptr, out.put()), GXE_POINTER);
  EXPECT_EQ(Coord(trans.get())->RegisterResource(resource.get(), nullptr), GXE_POINTER);
  // Succeeds after the two refused calls above, so a null argument does not use up the one place
  // for a resource.
  ASSERT_EQ(Coord(trans.get())->RegisterResource(resource.get(), out.put()), GX_OK);
  EXPECT_EQ(Coord(trans.get())->RegisterResource(resource.get(), out.put()), GXE_NOTAVAILABLE) << "a second one";
  unsigned long state = 7;
  EXPECT_EQ(Coord(trans.get())->GetStat(1, &state), GXE_NOTAVAILABLE);
  // A refused selector still overwrites the 7 with zero.
  EXPECT_EQ(state, 0u);
  EXPECT_EQ(Coord(trans.get())->GetStat(0xFFFFFFFFul, &state), GX_OK);
  EXPECT_EQ(state, GX_TRANS_BEGUN);
  GXPtr<IGXTrans> nested;
  EXPECT_EQ(trans->CreateTrans(nested.put()), GXE_NOTAVAILABLE);
  EXPECT_FALSE(nested);

  EXPECT_EQ(trans->Rollback(), GX_OK);
  // Rollback goes straight to the resource without Prepare, and just once, although the same
  // resource was offered again.
  EXPECT_EQ(resource->calls, "R");
  EXPECT_EQ(State(trans.get()), GX_TRANS_ROLLEDBACK);
  EXPECT_EQ(Stats({40}), (std::vector<int32_t>{1}));
}

TEST_F(Coordinator, StatisticsCommand) {
  GXPtr<IGXTrans> a = Make(), b = Make(), c = Make();
  ASSERT_EQ(a->Begin(), GX_OK);
  ASSERT_EQ(a->Commit(0, nullptr), GX_OK);
  // The values follow the order of the request: one committed, three created.
  EXPECT_EQ(Stats({30, 10}), (std::vector<int32_t>{1, 3}));
  // Drops the only reference to c. Id 20 then falls to 2, so a still counts there while it is
  // held, although it is committed.
  c.reset();
  EXPECT_EQ(Stats({20, 40}), (std::vector<int32_t>{2, 0}));
  Stats({10, 50}, GXE_NOTAVAILABLE);  // an unknown id
  EXPECT_EQ(Stats({}), (std::vector<int32_t>{}));
}

// Of a Commit and a Rollback racing on one transaction, exactly one runs and
// the resource completes once.
TEST_F(Coordinator, ConcurrentCommitAndRollbackOneGetsTheResource) {
  // Which thread comes first is left to the scheduler; many rounds give both orders a chance to
  // occur.
  for (int round = 0; round < 200; ++round) {
    GXPtr<IGXTrans> trans = Make();
    ASSERT_EQ(trans->Begin(), GX_OK);
    auto resource = GXPtr<Resource>::Adopt(new Resource(0));
    GXPtr<IGXObject> out;
    ASSERT_EQ(Coord(trans.get())->RegisterResource(resource.get(), out.put()), GX_OK);
    std::atomic<int> ok{0};
    std::thread committer([&] { ok += trans->Commit(0, nullptr) == GX_OK; });
    std::thread roller([&] { ok += trans->Rollback() == GX_OK; });
    // Both threads must have ended before the record is read, as it is a plain string without a
    // lock.
    committer.join();
    roller.join();
    EXPECT_EQ(ok.load(), 1);
    // Either winner is fine. A mixture such as PCR would mean that both calls had reached the
    // resource.
    EXPECT_TRUE(resource->calls == "PC" || resource->calls == "R") << resource->calls;
  }
}

}  // namespace
