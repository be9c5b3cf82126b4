// libdbcommon's connection cache through the face the JDBC-style drivers
// call, over counted fake connections that follow the return protocol, on a
// driven clock: what the kit's own tests do not already cover (the look-up
// and its wait, the limits, forcing, counts and the dead mark, the debug
// messages through the driver module, the last user's Release, the cache's
// end with a connection out), then many threads on one key.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gx/clock.h"
#include "gx/eventlog.h"
#include "gx/eventmgr.h"
#include "gx/msgdb.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "jdbc/common/conn_cache.h"
#include "jdbc/common/testing/counted_connection.h"

namespace {

// Connections made and closed, by id. A connection is asked after by its
// address, which is never read: it may be closed already.
struct Ledger {
  // Guards the two maps. The three counters below are atomics and are read without it.
  std::mutex mutex;
  // Keyed by id, not by address, since a new connection may be given the address of one already
  // closed.
  std::map<int, int> closed;
  std::map<const void*, int> ids;  // the last connection made at each address
  std::atomic<int> made{0};
  std::atomic<int> open{0};
  std::atomic<int> mostOpen{0};
  // How often the connection last made at this address was closed: 0 for one still open and for an
  // address never seen. It looks before it indexes, because operator[] would add an empty entry
  // for an open connection and spoil the comparison of closed.size() with made.
  int Closed(const void* conn) {
    std::lock_guard hold(mutex);
    auto it = ids.find(conn);
    return it != ids.end() && closed.count(it->second) ? closed[it->second] : 0;
  }
  int ClosedTotal() {
    std::lock_guard hold(mutex);
    int n = 0;
    for (auto& [id, times] : closed) n += times;
    return n;
  }
};

class FakeConn final : public GXCountedTestConn {
 public:
  // Ids count from 1, as the counter is raised before it is read. The address is entered again for
  // each connection, so a reused one leads to its newest id.
  FakeConn(Ledger* ledger) : m_ledger(ledger), id(++ledger->made) {
    {
      std::lock_guard hold(ledger->mutex);
      ledger->ids[this] = id;
    }
    const int now = ++ledger->open;
    int most = ledger->mostOpen.load();
    // Raises the high-water mark without a lock. A failed exchange reloads `most`: with now 5 and
    // most 3, a thread that stores 6 in between makes the exchange fail, most becomes 6 and the
    // loop ends.
    while (now > most && !ledger->mostOpen.compare_exchange_weak(most, now)) {
    }
  }

 private:
  // Private, so a test can neither delete a connection nor put one on the stack; it goes through
  // its reference count.
  ~FakeConn() override {
    --m_ledger->open;
    std::lock_guard hold(m_ledger->mutex);
    ++m_ledger->closed[id];
  }
  Ledger* m_ledger;

 public:
  const int id;
};

// The driver module as the cache sees it: its event log and message database.
class FakeModule final : public IGXObject {
 public:
  FakeModule(IGXEventLog* log, IGXMsgDB* db) : m_log(log), m_db(db) {}
  // Answers for the log and the message database only when they were given. With a null one the
  // request falls through to the table, which does not list those ids. Each pointer handed out
  // carries a reference for the caller.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (out && iid == IID_IGXEventLog && m_log) {
      m_log->AddRef();
      *out = m_log;
      return GX_OK;
    }
    if (out && iid == IID_IGXMsgDB && m_db) {
      m_db->AddRef();
      *out = m_db;
      return GX_OK;
    }
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

 private:
  GXBasic m_ref;
  // Neither pointer is counted here, so their owners must outlast the module. The fixture sees to
  // that by declaring log and messages before module, as members are destroyed in reverse order.
  IGXEventLog* m_log;
  IGXMsgDB* m_db;
};

// Records the steps at which cascades failed.
class Connector final : public GXCountedTestConnector<FakeConn, Ledger*> {
 public:
  using GXCountedTestConnector::GXCountedTestConnector;
  void Failed(const char* label) override {
    // Locked for the push only. The tests read labels directly, after Connect has returned on
    // their own thread.
    std::lock_guard hold(m_mutex);
    labels.push_back(label);
  }
  std::vector<std::string> labels;

 private:
  std::mutex m_mutex;
};

class ConnCacheFace : public ::testing::Test {
 protected:
  void SetUp() override {
    params = GXDadConfigDefaults();
    // One manual clock serves the event manager and the cache, so a single Advance moves both the
    // cleaner's timer and the give-up time of waiting requests.
    clock = std::make_shared<GXManualClock>();
    ASSERT_EQ(GXCreateEventMgr(events.put(), clock), GX_OK);
  }
  // Ending the cache closes its free connections, and each of them writes to the ledger as it
  // goes, so the ledger must still stand here.
  void TearDown() override { cache.reset(); }

  void Make(unsigned long facility = 0x801B0000) {
    // The log and message pointers are read at this moment, so a test that wants message texts
    // loads its database before it calls Make. The same goes for its changes to params.
    module = GXPtr<FakeModule>::Adopt(new FakeModule(log.get(), messages.get()));
    cache = std::make_unique<GXConnCache>(module.get(), &params, events.get(), 0, facility);
    cache->SetClock(clock);
  }
  // A new connection entered into the cache, in use by the caller.
  FakeConn* Add(const char* key, const char* user, const char* password = "pw") {
    auto* c = new FakeConn(&ledger);
    GXConnCacheItem* item = nullptr;
    int slot = -1;
    EXPECT_EQ(cache->AddEntry(c, key, user, password, &item, &slot), GX_OK);
    // Tells the connection its entry and slot, which its last Release needs to find the way back
    // into the cache. The one reference it was created with belongs to the caller.
    c->use.SetCacheItem(item, slot);
    return c;
  }
  // Null on any failure. On success the caller owns one reference and must release it. The cast
  // down is unchecked and holds because the fixture puts nothing but FakeConn into the cache.
  FakeConn* Take(const char* key, const char* user, const char* password = "pw", char steal = 0, char wait = 0) {
    GXPtr<IGXObject> out;
    if (cache->Lookup(key, user, password, 0, steal, wait, out.put()) != GX_OK) return nullptr;
    return static_cast<FakeConn*>(static_cast<IGXDBConnection*>(out.detach()));
  }
  unsigned long Count(const char* key, const char* user, const char* password = "pw") {
    // Preset to a number no test expects, so a count that is never written cannot pass for 0.
    unsigned long n = 99;
    EXPECT_EQ(cache->ConnectionCount(key, user, password, 0, &n), GX_OK);
    return n;
  }
  // Waits (real time) until a request waits for `key`.
  void AwaitWaiter(const char* key) {
    // A nonzero CheckMaxConn means a request is queued for the key. The loop allows 2000 sleeps of
    // 1 ms, so at least two seconds. The assertion below ends only this helper, not the test that
    // called it.
    for (int i = 0; i < 2000 && !cache->CheckMaxConn(key); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(cache->CheckMaxConn(key));
  }

  dad_config_params params{};
  std::shared_ptr<GXManualClock> clock;
  GXPtr<IGXEventMgr> events;
  GXPtr<GXEventLogCapture> log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
  GXPtr<IGXMsgDB> messages;
  GXPtr<FakeModule> module;
  Ledger ledger;
  std::unique_ptr<GXConnCache> cache;
};

TEST_F(ConnCacheFace, AnUnknownKeyGivesNothingAtOnceEvenWhenAskedToWait) {
  Make();
  GXPtr<IGXObject> out;
  // Asks with both steal and wait set. A request that did wait would hang the test, because
  // nothing here advances the manual clock.
  EXPECT_EQ(cache->Lookup("sales/east", "ann", "pw", 0, 1, 1, out.put()), GXE_JDBC_NOCACHEDCONN);
  EXPECT_FALSE(out);
  unsigned long n = 7;
  EXPECT_EQ(cache->ConnectionCount("sales/east", 0, &n), GX_OK);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(cache->CheckMaxConn("sales/east"), 0);
}

TEST_F(ConnCacheFace, TheLastUsersReleaseGivesTheConnectionBackToItsSlot) {
  Make();
  FakeConn* c = Add("k", "ann");
  // The count starts at 1, goes to 2 here, then to 1 and 0. Reaching 0 is what hands the
  // connection back to the cache instead of deleting it.
  EXPECT_EQ(c->AddRef(), 2u);
  EXPECT_EQ(c->Release(), 1u) << "a second user lowers the count";
  EXPECT_EQ(c->Release(), 0u);
  EXPECT_EQ(c->GetRef(), 0u) << "free in its slot, not closed";
  EXPECT_EQ(ledger.ClosedTotal(), 0);
  FakeConn* again = Take("k", "ann");
  EXPECT_EQ(again, c);
  EXPECT_EQ(c->GetRef(), 1u);
  again->Release();
  cache.reset();
  EXPECT_EQ(ledger.Closed(c), 1) << "closed once, by the cache's end";
}

TEST_F(ConnCacheFace, LoginsOfAnyLengthAreKeptWholeAndFoundAgain) {
  Make();
  // Forty characters, tried against the same text with one more and against its first 31. A
  // comparison cut at 31 characters would accept all three.
  const std::string password(40, 'p');
  const std::string longer = password + "q";
  const std::string key = std::string(200, 'd') + "/db";
  FakeConn* c = Add(key.c_str(), "ann", password.c_str());
  c->Release();
  EXPECT_EQ(Take(key.c_str(), "ann", longer.c_str()), nullptr);
  EXPECT_EQ(Take(key.c_str(), "ann", password.substr(0, 31).c_str()), nullptr);
  FakeConn* again = Take(key.c_str(), "ann", password.c_str());
  EXPECT_EQ(again, c);
  again->Release();
}

TEST_F(ConnCacheFace, UsersPerDbZeroNeverHandsAFreeConnectionOutButForceAndTheCleanerCloseIt) {
  params.UsersPerDb = 0;
  params.CacheCleanInterval = 10;
  params.CacheConnTimeOut = 15;
  Make();
  ASSERT_EQ(cache->Init(), GX_OK);
  FakeConn* a = Add("k", "ann");
  FakeConn* b = Add("j", "ann");
  a->Release();
  b->Release();
  // The request is refused although a free connection of the login exists, and the refusal must
  // not close it either.
  EXPECT_EQ(Take("k", "ann"), nullptr);
  EXPECT_EQ(ledger.ClosedTotal(), 0);
  EXPECT_EQ(cache->Force("k", 0), GX_OK);
  EXPECT_EQ(ledger.Closed(a), 1);
  // With a pass every 10 seconds, `b` has been idle 10 at the first, under the limit of 15, and 20
  // at the second, over it. The check follows at once, so the closing has to happen within
  // Advance.
  clock->Advance(std::chrono::seconds(20));
  EXPECT_EQ(ledger.Closed(b), 1);
}

TEST_F(ConnCacheFace, TheFreeLimitKeepsSixteenAndClosesTheSeventeenth) {
  Make();
  std::vector<FakeConn*> conns;
  // All seventeen are out at the same time, so the number of free ones climbs from 0 by one with
  // each Release below.
  for (int i = 0; i < 17; ++i) conns.push_back(Add("k", "ann"));
  for (int i = 0; i < 15; ++i) conns[i]->Release();
  conns[15]->Release();  // the sixteenth free one: kept
  EXPECT_EQ(ledger.ClosedTotal(), 0);
  conns[16]->Release();  // at the limit: closed
  EXPECT_EQ(ledger.ClosedTotal(), 1);
  EXPECT_EQ(ledger.Closed(conns[16]), 1);
}

TEST_F(ConnCacheFace, AReturnGoesToAWaiterOfItsLoginWithoutBecomingFree) {
  Make();
  FakeConn* c = Add("k", "ann");
  std::future<FakeConn*> waiter = std::async(std::launch::async, [&] { return Take("k", "ann", "pw", 0, 1); });
  // The return must come after the request is queued. Earlier, the connection would become free
  // and be found by an ordinary look-up, and the hand-over would go untested.
  AwaitWaiter("k");
  c->Release();
  FakeConn* got = waiter.get();
  EXPECT_EQ(got, c);
  EXPECT_EQ(c->GetRef(), 1u) << "handed over in use";
  EXPECT_EQ(ledger.ClosedTotal(), 0);
  got->Release();
}

TEST_F(ConnCacheFace, AReturnWhileOnlyOtherLoginsWaitIsClosedAndTheHeadWoken) {
  Make();
  FakeConn* c = Add("k", "ann");
  std::future<HRESULT> waiter = std::async(std::launch::async, [&] {
    GXPtr<IGXObject> out;
    return cache->Lookup("k", "bob", "pw", 0, 0, 1, out.put());
  });
  AwaitWaiter("k");
  c->Release();
  EXPECT_EQ(waiter.get(), GXE_JDBC_NOCACHEDCONN) << "woken to open its own";
  EXPECT_EQ(ledger.Closed(c), 1);
  // Closing ann's connection also takes it out of the count, which leaves its place to the one bob
  // opens.
  EXPECT_EQ(Count("k", "ann"), 0u);
}

TEST_F(ConnCacheFace, AWaitEndsAfterTheGiveUpTimeWithoutASecondRound) {
  params.ConnGiveUpTime = 30;
  Make();
  FakeConn* c = Add("k", "ann");
  std::future<HRESULT> waiter = std::async(std::launch::async, [&] {
    GXPtr<IGXObject> out;
    return cache->Lookup("k", "ann", "pw", 0, 0, 1, out.put());
  });
  // The request is queued before the clock moves, so its 30 seconds start at the clock's present
  // time and 29 + 1 reaches the limit exactly.
  AwaitWaiter("k");
  clock->Advance(std::chrono::seconds(29));
  // Fifty milliseconds of real time give a waiter woken too early the chance to show itself.
  EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  clock->Advance(std::chrono::seconds(1));
  // A waiter that began a second round of 30 seconds would still be blocked, as the manual clock
  // stands still from here.
  ASSERT_EQ(waiter.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(waiter.get(), GXE_JDBC_NOCACHEDCONN);
  EXPECT_EQ(cache->CheckMaxConn("k"), 0) << "the request left the queue";
  // Returned only now, so that nothing but the clock could have ended the wait.
  c->Release();
}

TEST_F(ConnCacheFace, ForceKeepsAnEntryWithAConnectionInUseAndTheCleanerDropsItOnceEmpty) {
  params.CacheCleanInterval = 10;
  params.CacheConnTimeOut = 5;
  Make();
  ASSERT_EQ(cache->Init(), GX_OK);
  FakeConn* busy = Add("k", "ann");
  FakeConn* idle = Add("k", "bob");
  idle->Release();
  EXPECT_EQ(cache->Force("k", 0), GX_OK);
  EXPECT_EQ(ledger.Closed(idle), 1);
  EXPECT_EQ(ledger.Closed(busy), 0);
  unsigned long used = 0;
  cache->ConnectionCount("k", 0, &used);
  // The count by key still gives 2 with one connection open, so closing `idle` did not lower it.
  // It falls to 0 below, once the entry itself is gone.
  EXPECT_EQ(used, 2u) << "the entry stays";
  busy->Release();  // free now
  // One pass is enough: `busy` has then been idle for 10 seconds against a limit of 5, and the
  // entry left empty goes in that same pass.
  clock->Advance(std::chrono::seconds(10));
  EXPECT_EQ(ledger.Closed(busy), 1);
  cache->ConnectionCount("k", 0, &used);
  EXPECT_EQ(used, 0u) << "the cleaner dropped the empty entry";
}

TEST_F(ConnCacheFace, ForceByLoginClosesOnlyThatLoginsFreeConnections) {
  Make();
  FakeConn* ann = Add("k", "ann");
  FakeConn* bob = Add("k", "bob");
  ann->Release();
  bob->Release();
  // Both connections are free under one key, so the login alone decides which is closed.
  EXPECT_EQ(cache->Force("k", "ann", "pw", 0), GX_OK);
  EXPECT_EQ(ledger.Closed(ann), 1);
  EXPECT_EQ(ledger.Closed(bob), 0);
  EXPECT_EQ(cache->ForceAll(0), GX_OK);
  EXPECT_EQ(ledger.Closed(bob), 1);
}

TEST_F(ConnCacheFace, AnEntryWithWaitersIsNeverEmptied) {
  params.CacheCleanInterval = 10;
  params.CacheConnTimeOut = 1;
  // Far above the 20 seconds the clock moves below, so carl's wait cannot end by giving up.
  params.ConnGiveUpTime = 600;
  Make();
  ASSERT_EQ(cache->Init(), GX_OK);
  FakeConn* bob = Add("k", "bob");
  FakeConn* ann = Add("k", "ann");
  // Free, idle from now on, in the entry's own list (a thread that ends
  // gives back what it kept in its slot; a slot's connection would go to the
  // next request that waits).
  std::thread([&] { bob->Release(); }).join();
  std::future<HRESULT> waiter = std::async(std::launch::async, [&] {
    GXPtr<IGXObject> out;
    return cache->Lookup("k", "carl", "pw", 0, 0, 1, out.put());
  });
  // Shows that bob's free connection is not given to carl, who asked without steal. The streamed
  // waiter.get() runs only if the assertion fails; otherwise the future stays intact for the get()
  // at the end.
  ASSERT_EQ(waiter.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout) << waiter.get();
  AwaitWaiter("k");
  cache->Force("k", 0);
  cache->ForceAll(0);
  clock->Advance(std::chrono::seconds(20));  // two cleaner passes
  EXPECT_EQ(ledger.Closed(bob), 0);
  // No login that fits ann's connection is waiting, so her return closes it and wakes carl with
  // nothing in hand.
  ann->Release();  // carl is woken to open his own
  EXPECT_EQ(waiter.get(), GXE_JDBC_NOCACHEDCONN);
}

TEST_F(ConnCacheFace, TheSlotArrayDoublesAtItsSixtyFourthConnection) {
  // Without this the growth would leave no record to count.
  params.CacheDebugMsgs = 1;
  Make();
  std::vector<FakeConn*> conns;
  for (int i = 0; i < 64; ++i) conns.push_back(Add("k", "ann"));
  std::vector<GXLogRecord> grown = log->RecordsOf(0x801B000D);
  // One record after 64 additions: the array grows as the sixty-fourth goes in, not when a
  // sixty-fifth finds it full.
  ASSERT_EQ(grown.size(), 1u);
  EXPECT_NE(grown[0].text.find("128"), std::string::npos) << grown[0].text;
  for (FakeConn* c : conns) c->Release();
}

TEST_F(ConnCacheFace, DeadMarkAndTheThreeCounts) {
  Make();
  FakeConn* a = Add("k", "ann");
  FakeConn* b = Add("k", "ann");
  FakeConn* c = Add("k", "bob");
  FakeConn* d = Add("j", "ann");
  a->Release();
  EXPECT_EQ(Count("k", "ann"), 2u) << "free or in use";
  EXPECT_EQ(Count("k", "bob"), 1u);
  EXPECT_EQ(Count("x", "ann"), 0u);
  unsigned long n = 0;
  // By key, every login counts: two of ann's and one of bob's. The form without a key adds the one
  // under "j" and gives 4.
  cache->ConnectionCount("k", 0, &n);
  EXPECT_EQ(n, 3u);
  cache->ConnectionCount(0, &n);
  EXPECT_EQ(n, 4u);

  char dead = 9;
  EXPECT_EQ(cache->IsConnectionDead("k", "ann", "pw", 0, &dead), GX_OK);
  EXPECT_EQ(dead, 0);
  EXPECT_EQ(cache->SetConnectionDead("k", nullptr, nullptr, 0, 1), GX_OK);
  // Asked with another user and a wrong password, so the answer cannot depend on the login.
  cache->IsConnectionDead("k", "bob", "x", 0, &dead);
  EXPECT_EQ(dead, 1) << "the mark is the entry's";
  cache->IsConnectionDead("j", "ann", "pw", 0, &dead);
  EXPECT_EQ(dead, 0);
  // Marking an unknown key succeeds quietly or not, but leaves no mark behind to be found.
  cache->SetConnectionDead("nowhere", nullptr, nullptr, 0, 1);
  cache->IsConnectionDead("nowhere", nullptr, nullptr, 0, &dead);
  EXPECT_EQ(dead, 0);
  EXPECT_EQ(cache->IsConnectionDead("k", "ann", "pw", 0, nullptr), GXE_POINTER);
  cache->SetConnectionDead("k", nullptr, nullptr, 0, 0);
  cache->IsConnectionDead("k", "ann", "pw", 0, &dead);
  EXPECT_EQ(dead, 0);
  b->Release();
  c->Release();
  d->Release();
}

TEST_F(ConnCacheFace, DebugMessagesGoToTheDriversLogOnItsFacility) {
  const std::string dir = ::testing::TempDir() + "dbcommon_cache_msg";
  std::filesystem::create_directories(dir);
  // The temporary stream is destroyed at the end of this statement, which writes the file out
  // before it is loaded.
  std::ofstream(dir + "/dbcommoncache.msg") << "0x80290007\tTaken from slot %d\n"
                                            << "0x8029000B\tInto empty slot %d\n"
                                            << "0x8029000C\tAppended after %d\n";
  GXSetMsgDBDir(dir.c_str());
  ASSERT_EQ(GXLoadMsgDB(nullptr, "dbcommoncache", 0, messages.put()), GX_OK);
  // The setting doubles as the expected number of records: none at 0, exactly one at 1.
  for (uint32_t debug : {0u, 1u}) {
    SCOPED_TRACE(debug);
    log->Clear();
    params.CacheDebugMsgs = debug;
    Make(0x80290000);
    FakeConn* c = Add("k", "ann");
    c->Release();
    FakeConn* again = Take("k", "ann");
    ASSERT_EQ(again, c);
    again->Release();
    EXPECT_EQ(log->RecordsOf(0x8029000C).size(), debug);
    std::vector<GXLogRecord> taken = log->RecordsOf(0x80290007);
    ASSERT_EQ(taken.size(), debug);
    if (debug) {
      EXPECT_EQ(taken[0].text, "Taken from slot 0");
    }
    // The number 7 must come on the facility given to Make, as 0x80290007, and not on the
    // fixture's default one.
    EXPECT_TRUE(log->RecordsOf(0x801B0007).empty());
    // Ended before the next round's Make replaces the module this cache was built on.
    cache.reset();
  }
  // Undone in reverse: the test's reference first, then the loaded database, then the directory,
  // so later tests do not meet them.
  messages.reset();
  GXUnloadMsgDB(nullptr, "dbcommoncache");
  GXSetMsgDBDir(nullptr);
}

TEST_F(ConnCacheFace, TheCachesEndClosesWhatIsFreeAndAConnectionOutAtItsReturn) {
  Make();
  FakeConn* out = Add("k", "ann");
  FakeConn* free = Add("k", "ann");
  free->Release();
  cache.reset();
  EXPECT_EQ(ledger.Closed(free), 1);
  EXPECT_EQ(ledger.Closed(out), 0);
  EXPECT_EQ(out->GetRef(), 1u);
  // There is no cache left to take it back, so the last Release closes it.
  out->Release();
  EXPECT_EQ(ledger.Closed(out), 1);
}

TEST_F(ConnCacheFace, ConnectOpensCachesAndStopsWhereItsFlagsSay) {
  params.CacheMaxConn = 1;
  Make();
  Connector connector(&ledger);
  GXPtr<IGXDBConnection> first;
  ASSERT_EQ(cache->Connect(0, "k", "ann", "pw", 0, connector, first.put()), GX_OK);
  EXPECT_EQ(ledger.made.load(), 1);
  // Entry full: flag 8 gives up after its one new-connection step.
  GXPtr<IGXDBConnection> second;
  EXPECT_EQ(cache->Connect(8, "k", "ann", "pw", 0, connector, second.put()), GXE_JDBC_NOCACHEDCONN);
  EXPECT_EQ(connector.labels, std::vector<std::string>{"[new connection]"});
  // Flag 1 opens one past the limit, and it still returns to the cache.
  ASSERT_EQ(cache->Connect(1, "k", "ann", "pw", 0, connector, second.put()), GX_OK);
  EXPECT_EQ(ledger.made.load(), 2);
  // Returned as a free connection although the entry now holds two against a limit of one. `first`
  // is still out, so the next Connect can only get this one.
  second.reset();
  EXPECT_EQ(ledger.ClosedTotal(), 0);
  EXPECT_EQ(Count("k", "ann"), 2u);
  // A free one of the login is taken before anything is opened.
  GXPtr<IGXDBConnection> third;
  ASSERT_EQ(cache->Connect(0, "k", "ann", "pw", 0, connector, third.put()), GX_OK);
  EXPECT_EQ(ledger.made.load(), 2);
  // The database's refusal ends the cascade with its code.
  connector.refuse = GXE_CF_FAIL;
  first.reset();
  third.reset();
  // The label from the full entry above would otherwise still be in the list.
  connector.labels.clear();
  GXPtr<IGXDBConnection> none;
  // Another key on purpose: "k" now has free connections, which would be handed out without asking
  // the connector.
  EXPECT_EQ(cache->Connect(1, "other", "ann", "pw", 0, connector, none.put()), GXE_CF_FAIL);
  EXPECT_EQ(connector.labels, std::vector<std::string>{"[new connection]"});
}

// Many requests on one key of eight connections: each gets one, none waits
// past the give-up time, no more than eight are ever open, and each is
// closed exactly once.
TEST(ConnCacheThreads, SixtyFourThreadsShareEightConnections) {
#if defined(__SANITIZE_THREAD__)
  constexpr int kCycles = 2000;
#else
  constexpr int kCycles = 10000;
#endif
  constexpr int kThreads = 64;
  dad_config_params params = GXDadConfigDefaults();
  params.CacheMaxConn = 8;
  params.ConnGiveUpTime = 60;
  GXPtr<IGXEventMgr> events;
  // No clock is passed here or to the cache, so the give-up time runs in real seconds.
  ASSERT_EQ(GXCreateEventMgr(events.put()), GX_OK);
  Ledger ledger;
  auto cache = std::make_unique<GXConnCache>(nullptr, &params, events.get(), 0);
  ASSERT_EQ(cache->Init(), GX_OK);
  std::atomic<int> failures{0};
  std::atomic<int64_t> longestMs{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      // Each thread has its own connector, while all of them write to the one ledger.
      Connector connector(&ledger);
      for (int i = 0; i < kCycles; ++i) {
        const auto start = std::chrono::steady_clock::now();
        IGXDBConnection* conn = nullptr;
        if (cache->Connect(0, "books/main", "ann", "pw", 0, connector, &conn) != GX_OK) {
          ++failures;
          // A failed Connect gave no connection, so there is nothing to release.
          continue;
        }
        const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start).count();
        int64_t most = longestMs.load();
        while (ms > most && !longestMs.compare_exchange_weak(most, ms)) {
        }
        if (conn->GetRef() != 1) ++failures;  // never shared
        conn->Release();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  // The ledger counts real lifetimes, so a connection must be destroyed before its replacement is
  // made. Closing after opening would show here as nine.
  EXPECT_LE(ledger.mostOpen.load(), 8) << ledger.made.load() << " made, " << ledger.ClosedTotal() << " closed";
  EXPECT_LT(longestMs.load(), params.ConnGiveUpTime * 1000);
  unsigned long n = 0;
  cache->ConnectionCount("books/main", "ann", "pw", 0, &n);
  // All threads have returned what they took, so what the cache counts must be the connections
  // made and not yet closed.
  EXPECT_EQ(n, static_cast<unsigned long>(ledger.made.load() - ledger.ClosedTotal()));
  cache.reset();
  EXPECT_EQ(ledger.open.load(), 0);
  // Taken only now, because ClosedTotal locks the same mutex, which is not recursive.
  std::lock_guard hold(ledger.mutex);
  // Equal sizes show that every id was closed, and the loop below that none was closed twice.
  EXPECT_EQ(static_cast<int>(ledger.closed.size()), ledger.made.load());
  for (auto& [id, times] : ledger.closed) EXPECT_EQ(times, 1) << id;
}

}  // namespace
