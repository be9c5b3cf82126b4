// The association manager: pairs of transactions and bean object ids, the
// listener told first, completion forgetting a transaction's pairs, and 16
// threads associating while transactions finish.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "assoc_mgr.h"

namespace {

// Object id standing for one number. Hash and Compare both go by id alone and must stay in step,
// because a hashed lookup finds an equal id only if its hash is equal too.
class Oid final : public GXObjectBase<IGXObjectId, IID_IGXObjectId> {
 public:
  explicit Oid(unsigned long id) : id(id) {}
  HRESULT GetKind(unsigned long* out) override { return *out = 1, GX_OK; }
  HRESULT GetLength(unsigned long* out) override { return *out = 4, GX_OK; }
  HRESULT Hash(unsigned long* out) override { return *out = id * 2654435761u, GX_OK; }
  HRESULT GetBytes(unsigned char*, unsigned long) override { return GX_OK; }
  // A null other compares as not equal. The cast is unchecked, so other must be an Oid.
  HRESULT Compare(IGXObjectId* other, char* equal) override {
    *equal = other && static_cast<Oid*>(other)->id == id;
    return GX_OK;
  }
  HRESULT GetText(char* buffer, unsigned long size) override {
    std::snprintf(buffer, size, "oid-%lu", id);
    return GX_OK;
  }
  unsigned long id;
};

GXPtr<IGXObjectId> MakeOid(unsigned long id) { return GXPtr<IGXObjectId>::Adopt(new Oid(id)); }

// Turns each callback into one line of text in events, so a test can compare the whole order of
// calls in a single check.
class Listener final : public GXObjectBase<IGXTxnAssocListener, IID_IGXTxnAssocListener> {
 public:
  HRESULT BeforeCompletion(unsigned long tid) override { return Add("before " + std::to_string(tid)); }
  HRESULT AfterCompletion(unsigned long tid, char c) override {
    return Add("after " + std::to_string(tid) + (c ? " committed" : " rolled back"));
  }
  HRESULT AfterFinish(unsigned long tid) override { return Add("finish " + std::to_string(tid)); }
  HRESULT AfterAssociation(unsigned long tid, IGXObjectId* oid) override {
    char text[256];
    oid->GetText(text, sizeof text);
    return Add("associated " + std::to_string(tid) + " " + text);
  }
  HRESULT Add(const std::string& e) {
    // Callbacks may come from several threads at once. Reading events without the lock is fine
    // only when no callback can still be running.
    std::lock_guard lock(mutex);
    events.push_back(e);
    return GX_OK;
  }
  std::mutex mutex;
  std::vector<std::string> events;
};

unsigned long TidOf(GXTxnAssocMgr& m, IGXObjectId* oid) {
  // Starts nonzero so that a call which reports success without writing a result is not mistaken
  // for 0, the answer for an id without pairs.
  unsigned long tid = 77;
  EXPECT_EQ(m.GetAssociatedTid(oid, &tid), GX_OK);
  return tid;
}

TEST(TxnAssoc, FirstTidAnswersAndFinishedOnesAreForgotten) {
  auto m = GXPtr<GXTxnAssocMgr>::Adopt(new GXTxnAssocMgr(nullptr));
  auto listener = GXPtr<Listener>::Adopt(new Listener());
  m->RegisterListener(listener.get());
  // oid and same are different objects with the same number. Once tid 5 has finished, oid can
  // answer 9 only if the manager matches ids by value, since tid 9 was associated through same.
  GXPtr<IGXObjectId> oid = MakeOid(1), same = MakeOid(1), other = MakeOid(2);
  EXPECT_EQ(m->TxnAssociated(5, oid.get()), GX_OK);
  EXPECT_EQ(m->TxnAssociated(9, same.get()), GX_OK);
  EXPECT_EQ(m->TxnAssociated(5, same.get()), GX_OK);  // the same pair again: still one
  EXPECT_EQ(TidOf(*m.get(), oid.get()), 5u);
  EXPECT_EQ(TidOf(*m.get(), other.get()), 0u);
  m->BeforeCompletion(5);
  m->AfterCompletion(5, 1);
  m->AfterFinish(5);
  EXPECT_EQ(TidOf(*m.get(), oid.get()), 9u);
  m->AfterFinish(9);
  EXPECT_EQ(TidOf(*m.get(), oid.get()), 0u);
  m->AfterFinish(12);  // never associated: only told on
  // The repeated pair still produces its own "associated" line, although the manager keeps it
  // once.
  EXPECT_EQ(listener->events, (std::vector<std::string>{"associated 5 oid-1", "associated 9 oid-1",
                                                        "associated 5 oid-1", "before 5", "after 5 committed",
                                                        "finish 5", "finish 9", "finish 12"}));
  // Without a listener the pairs are kept all the same.
  m->RegisterListener(nullptr);
  m->TxnAssociated(20, other.get());
  EXPECT_EQ(TidOf(*m.get(), other.get()), 20u);
  EXPECT_EQ(m->TxnAssociated(20, nullptr), 0x80240002u);
  EXPECT_EQ(m->GetAssociatedTid(other.get(), nullptr), 0x80240002u);

  // Its faces.
  GXPtr<IGXTxnAssocMgr> face;
  EXPECT_EQ(m->QueryInterface(IID_IGXTxnAssocMgr, face.put_void()), GX_OK);
  EXPECT_EQ(face.get(), m->AssocFace());
  GXPtr<IUnknown> none;
  EXPECT_EQ(m->QueryInterface(IID_IGXTxnMgr, none.put_void()), 0x80240003u);
  EXPECT_EQ(m->QueryInterface(IID_IGXTxnListener, nullptr), 0x80240002u);
}

TEST(TxnAssoc, SixteenThreadsAssociateWhileTransactionsFinish) {
  auto m = GXPtr<GXTxnAssocMgr>::Adopt(new GXTxnAssocMgr(nullptr));
  constexpr int kThreads = 16, kRounds = 300;
  std::vector<GXPtr<IGXObjectId>> oids;
  for (int i = 0; i < 64; ++i) oids.push_back(MakeOid(static_cast<unsigned long>(i)));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        // Gives each round of each thread its own tid, from 1 to 4800: thread 0 ends at 300 and
        // thread 1 starts at 301. Adding 1 avoids tid 0, which means no association.
        const unsigned long tid = static_cast<unsigned long>(t * kRounds + r + 1);
        // Four different ids per tid, shared between threads: t = 0, r = 0 picks 0, 7, 14 and 21,
        // while t = 7, r = 0 picks 7, 14, 21 and 28.
        for (int k = 0; k < 4; ++k) m->TxnAssociated(tid, oids[static_cast<size_t>((t + r + k * 7) % 64)].get());
        m->AfterFinish(tid);
      }
    });
  for (std::thread& t : threads) t.join();
  for (const GXPtr<IGXObjectId>& oid : oids) EXPECT_EQ(TidOf(*m.get(), oid.get()), 0u);  // every pair gone from both sides
}

}  // namespace
