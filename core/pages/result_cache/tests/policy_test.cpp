// The cache through IGXReposit: lookups and the marker they leave, the
// policy an AppLogic sets and how a changed policy changes its entry, purges
// and what is passed on to other servers, argument checks and interfaces.
#include "gx/admin.h"
#include "reposit_test_support.h"

using namespace repotest;

namespace {

class Policy : public CacheFixture {
 protected:
  // Under the criteria "qty" each number gives a key of its own, so Q(1) and Q(2) stand for two
  // different results.
  GXPtr<IGXValList> Q(int qty) { return List({{"qty", qty}}); }
  // Lists the commands in the order they were sent, without class ids or inputs; a test that needs
  // those reads sender->calls.
  std::vector<unsigned long> PassedOn() const {
    std::vector<unsigned long> commands;
    for (const auto& call : sender->calls) commands.push_back(call.command);
    return commands;
  }
};

TEST_F(Policy, GetWithoutAnEntryMissesAndLeavesTheInputsAlone) {
  GXPtr<IGXValList> inputs = Q(1);
  EXPECT_EQ(Lookup(inputs.get()), "");
  // Still only qty: with no entry for the AppLogic, Get adds no marker to the list.
  EXPECT_EQ(inputs->GetCount(), 1u);
}

TEST_F(Policy, GetMarksTheInputsWheneverTheAppLogicIsCachedAndLogsHits) {
  ASSERT_TRUE(Store(Q(1).get(), Output("qty", 60, 10, "first").get()));
  // The list is kept in a variable because Get writes the marker into it, and the marker is read
  // back below.
  GXPtr<IGXValList> miss = Q(2);
  EXPECT_EQ(Lookup(miss.get()), "");
  uint16_t type = 0;
  GXVALUE value{};
  ASSERT_EQ(GXGetValList(miss.get(), GX_REPOSIT_IS_PERSIST, &type, &value), GX_OK) << "marked on a miss too";
  EXPECT_EQ(type, GXVT_BOOL);
  // The comparison is with exactly 1, read through ulVal, so a marker that is merely non-zero
  // would not pass.
  EXPECT_EQ(value.ulVal, 1u);
  EXPECT_TRUE(log->RecordsOf(GXMSG_REPOSIT_HIT).empty());

  EXPECT_EQ(Lookup(Q(1).get()), "first");
  EXPECT_EQ(log->RecordsOf(GXMSG_REPOSIT_HIT).size(), 1u);
}

TEST_F(Policy, AHitHandsOutTheStoredOutputWhichOutlivesItsRemoval) {
  GXPtr<IGXValList> output = Output("qty", 60, 10, "kept");
  ASSERT_TRUE(Store(Q(1).get(), output.get()));
  GXPtr<IGXObject> out;
  char hit = 0;
  ASSERT_EQ(cache->Get(&kAppLogic, Q(1).get(), out.put(), &hit), GX_OK);
  ASSERT_EQ(hit, 1);
  // Comparing addresses proves the sharing; comparing contents would also pass for a copy.
  EXPECT_EQ(out.get(), static_cast<IGXObject*>(output.get())) << "the cache keeps a reference, not a copy";
  // With the test's reference gone and the cache's dropped by the purge, out alone keeps the list
  // alive.
  output.reset();
  EXPECT_EQ(cache->PurgeEntry(&kAppLogic), GX_OK);
  EXPECT_EQ(RunOf(out.get()), "kept");
}

TEST_F(Policy, ANewEntryNeedsACompletePolicyWithNonZeroValues) {
  struct Case {
    GXPtr<IGXValList> output;
    bool stored;
    const char* what;
  };
  // The two incomplete policies are made by taking one value out of a complete one, so nothing
  // else can be the cause of the refusal.
  GXPtr<IGXValList> noSize = Output("qty", 60, 10);
  noSize->RemoveVal(GX_REPOSIT_PERSIST_CACHESIZE);
  GXPtr<IGXValList> noCriteria = Output("qty", 60, 10);
  noCriteria->RemoveVal(GX_REPOSIT_PERSIST);
  Case cases[] = {
      {Output("qty", 0, 10), false, "time-out 0"},
      {Output("qty", 60, 0), false, "size 0"},
      {std::move(noSize), false, "no size"},
      {std::move(noCriteria), false, "no criteria"},
      {NewList(), false, "no policy"},
      {Output("qty", 60, 10), true, "complete"},
  };
  // The complete case has to stay last. It creates the entry, and once there is one even an output
  // without a policy is stored, as the check after the loop shows.
  for (Case& c : cases) {
    EXPECT_EQ(Store(Q(1).get(), c.output.get()), c.stored) << c.what;
    EXPECT_EQ(static_cast<bool>(cache->FindEntry(kAppLogic)), c.stored) << c.what;
  }
  EXPECT_TRUE(Store(Q(2).get(), NewList().get())) << "an output without a policy goes into an existing entry";
  EXPECT_EQ(Count(), 2u);
}

TEST_F(Policy, SkipLeavesTheResultsAloneButStillCreatesTheEntry) {
  GXPtr<IGXValList> skipped = Output("qty", 60, 10);
  SetBool(skipped.get(), GX_REPOSIT_PERSIST_SKIP, 1);
  // The policy is complete, so the entry is created, but the result is not stored and the flag
  // says so.
  EXPECT_FALSE(Store(Q(1).get(), skipped.get()));
  ASSERT_TRUE(cache->FindEntry(kAppLogic));
  EXPECT_EQ(Count(), 0u);

  GXPtr<IGXValList> numberSkip = Output("qty", 60, 10);
  // The same name and the same 1, but set as an integer, so the result is stored as usual.
  GXSetValListInt(numberSkip.get(), GX_REPOSIT_PERSIST_SKIP, 1);
  EXPECT_TRUE(Store(Q(1).get(), numberSkip.get())) << "only a boolean asks for a skip";
}

TEST_F(Policy, InputsThatLackANamedValueOrFailItsExpressionAreNeitherStoredNorFound) {
  // Two names: qty must be within 1 to 5, while region has no expression and only has to be
  // present.
  GXPtr<IGXValList> output = Output("qty=1-5,region", 60, 10);
  EXPECT_FALSE(Store(Q(1).get(), output.get())) << "region missing";
  EXPECT_FALSE(Store(List({{"qty", 9}, {"region", "EU"}}).get(), output.get())) << "qty outside 1-5";
  // Lookup also expects GX_OK from Get, so inputs that do not fit the criteria are a plain miss
  // and not an error.
  EXPECT_EQ(Lookup(List({{"qty", 9}, {"region", "EU"}}).get()), "");
  EXPECT_EQ(Lookup(Q(1).get()), "");
  // 3 lies within 1-5 and region is given, so this is the one result counted below.
  EXPECT_TRUE(Store(List({{"qty", 3}, {"region", "EU"}}).get(), output.get()));
  EXPECT_EQ(Count(), 1u);
}

TEST_F(Policy, AZeroTimeOutDeletesTheEntryAndPassesTheDeletionOn) {
  ASSERT_TRUE(Store(Q(1).get(), Output("qty", 60, 10).get()));
  // Add still answers GX_OK; only the flag tells that nothing was stored.
  EXPECT_FALSE(Store(Q(1).get(), Output("qty", 0, 10).get()));
  EXPECT_FALSE(cache->FindEntry(kAppLogic));
  EXPECT_EQ(cache->EntryCount(), 0u);
  // The whole list is compared, so this also shows that the first Store passed nothing on.
  EXPECT_EQ(PassedOn(), std::vector<unsigned long>{GX_REPOSIT_CMD_DELETE_ENTRY});
}

TEST_F(Policy, ChangedCriteriaDiscardEveryResultOfTheAppLogic) {
  ASSERT_TRUE(Store(Q(1).get(), Output("qty", 60, 10).get()));
  ASSERT_TRUE(Store(Q(2).get(), Output("qty", 60, 10).get()));
  // Going from "qty" to "qty,region" drops the two results stored before, and this one becomes the
  // first under the new criteria.
  ASSERT_TRUE(Store(List({{"qty", 3}, {"region", "EU"}}).get(), Output("qty,region", 60, 10, "new").get()));
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(Lookup(Q(1).get()), "");
  EXPECT_EQ(Lookup(List({{"qty", 3}, {"region", "EU"}}).get()), "new");
  EXPECT_EQ(cache->FindEntry(kAppLogic)->Criteria().Items().size(), 2u);
  // The AppLogic still has a single entry: changed criteria do not add another beside the old one.
  EXPECT_EQ(cache->EntryCount(), 1u);
}

// An AppLogic gives its criteria with every result: given again they keep the
// stored results only when they name the same inputs with the same expressions.
TEST_F(Policy, CriteriaGivenAgainKeepTheResultsOnlyWhileTheyMeanTheSame) {
  // One character more than the longest criteria text accepted.
  const std::string overlong(GX_CRITERIA_TEXT_MAX + 1, 'q');
  const struct {
    std::string criteria;
    bool kept;
  } cases[] = {
      {"qty=1-9,region", true},   // the very text
      {"region,qty=1-9", true},   // the same items in another order
      {"qty=1-8,region", false},  // another expression
      {"qty,region", false},      // no expression is "*", not "1-9"
      {"qty=1-9", false},         // fewer names
      {"qty=1-9,region,x", false},
      {"qty=1-9,region ", false},  // " " is part of the name
      {overlong, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.criteria);
    // Each case starts without an entry, so the criteria of the case before have no influence. In
    // the first round there is nothing to delete, and the answer is ignored.
    cache->DeleteEntry(&kAppLogic);
    const GXPtr<IGXValList> first = List({{"qty", 3}, {"region", "EU"}});
    ASSERT_TRUE(Store(first.get(), Output("qty=1-9,region", 60, 10, "first").get()));
    // It has a value for every name used in the table, even "x" and "region " with its space, so a
    // lost first result is due to the criteria and not to a missing input. Its qty is 4 and not 3,
    // so it has a different key from the first.
    const GXPtr<IGXValList> second = List({{"qty", 4}, {"region", "EU"}, {"x", "1"}, {"region ", "EU"}});
    // The flag is not checked, because the cases are only about what becomes of the first result.
    Store(second.get(), Output(c.criteria.c_str(), 60, 10, "second").get());
    EXPECT_EQ(Lookup(first.get()), c.kept ? "first" : "");
  }
}

TEST_F(Policy, AChangedSizeLimitTrimsTheOldestAndOneChangeIsTakenPerCall) {
  for (int q = 1; q <= 4; ++q) ASSERT_TRUE(Store(Q(q).get(), Output("qty", 60, 10).get()));
  // The limit falls from 10 to 3 as the fifth result arrives: 1 and 2 go, while 3, 4 and 5 stay.
  ASSERT_TRUE(Store(Q(5).get(), Output("qty", 60, 3).get()));
  EXPECT_EQ(Count(), 3u);
  EXPECT_EQ(Lookup(Q(2).get()), "");
  EXPECT_NE(Lookup(Q(3).get()), "");

  // Time-out and size both change: the time-out is taken, the size on the next call.
  ASSERT_TRUE(Store(Q(6).get(), Output("qty", 90, 1).get()));
  // Held across the next Store, so the later SizeLimit check shows that the same entry was changed
  // in place and not replaced.
  GXPtr<GXRepositEl> entry = cache->FindEntry(kAppLogic);
  EXPECT_EQ(entry->TimeoutWord(), 90u);
  EXPECT_EQ(entry->SizeLimit(), 3u);
  // The time-out is already 90, so the size is the only difference left and is taken now: the
  // limit becomes 1 and only the newest result stays.
  ASSERT_TRUE(Store(Q(7).get(), Output("qty", 90, 1).get()));
  EXPECT_EQ(entry->SizeLimit(), 1u);
  EXPECT_EQ(Count(), 1u);
}

// 0x7FFFFFFF is the largest positive 32-bit signed number, so it passes unchanged through the cast
// in Output. Four buckets for each would make about 8.6 billion.
TEST_F(Policy, AHugeSizeLimitIsHonouredWithoutReservingRoomForItUpFront) {
  // Four buckets per allowed result would be tens of gigabytes here.
  ASSERT_TRUE(Store(Q(1).get(), Output("qty", 60, 0x7FFFFFFF).get()));
  // Same policy as before, so the result joins the first one in the existing entry.
  ASSERT_TRUE(Store(Q(2).get(), Output("qty", 60, 0x7FFFFFFF).get()));
  EXPECT_EQ(Count(), 2u);
  EXPECT_EQ(Lookup(Q(2).get()), "run");
}

TEST_F(Policy, SwitchingIntoOrOutOfAStaticTableStartsANewEntry) {
  // A static table keeps its results out of the use list; carrying them
  // over into a listed table (or back) would leave stale links behind.
  const uint32_t kStatic = GX_REPOSIT_TIMEOUT_STATIC | 60;
  ASSERT_TRUE(Store(Q(1).get(), Output("qty", 60, 10, "listed").get()));
  // The inputs are the same but the table's kind is not: the listed entry is replaced, which
  // leaves this one result.
  ASSERT_TRUE(Store(Q(1).get(), Output("qty", kStatic, 10, "static").get()));
  EXPECT_TRUE(cache->FindEntry(kAppLogic)->IsStatic());
  EXPECT_EQ(Count(), 1u);
  // The static flag is unchanged, so this joins the static table, which now holds two results.
  ASSERT_TRUE(Store(Q(2).get(), Output("qty", kStatic, 10).get()));
  // Back to a listed table. Had the static results been carried over, Q(2) would still be there
  // and the count below would be 2.
  ASSERT_TRUE(Store(Q(1).get(), Output("qty", 60, 10, "listed again").get()));
  EXPECT_FALSE(cache->FindEntry(kAppLogic)->IsStatic());
  EXPECT_EQ(Count(), 1u) << "the static table's results went with it";
  Advance(61);
  // Called directly, as the fixture's cache has no event manager to run it. At 61 s the result is
  // past its 60 s, and the emptied entry goes too.
  cache->Refresh();
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(cache->EntryCount(), 0u);
}

TEST_F(Policy, RemovingOneResultFindsItByItsInputValuesAndIsPassedOn) {
  ASSERT_TRUE(Store(Q(1).get(), Output("qty", 60, 10).get()));
  ASSERT_TRUE(Store(Q(2).get(), Output("qty", 60, 10).get()));
  // A null list is refused before anything is passed on, which is why four calls make only three
  // commands below.
  EXPECT_EQ(cache->RemoveACacheEntry(&kAppLogic, nullptr), GXE_POINTER);
  // Q(1) builds a new list here, so the result is found by the values and not by the list it was
  // stored with.
  EXPECT_EQ(cache->RemoveACacheEntry(&kAppLogic, Q(1).get()), GX_OK);
  EXPECT_EQ(cache->RemoveACacheEntry(&kAppLogic, Q(1).get()), GXE_REPOSIT_NOTFOUND);
  EXPECT_EQ(cache->RemoveACacheEntry(&kOtherAppLogic, Q(2).get()), GXE_REPOSIT_NOTFOUND);
  EXPECT_EQ(Lookup(Q(2).get()), "run");
  ASSERT_EQ(sender->calls.size(), 3u) << "passed on whether or not a local result existed";
  EXPECT_EQ(sender->calls[0].command, GX_REPOSIT_CMD_REMOVE_RESULT);
  EXPECT_TRUE(sender->calls[0].withInputs);
  // This AppLogic never had an entry, and its removal was passed on all the same.
  EXPECT_EQ(sender->calls[2].classId, kOtherAppLogic);
}

TEST_F(Policy, PurgesAndDeletionsAnswerForMissingEntriesAndArePassedOnOnlyWhileTheFlushFlagIsSet) {
  ASSERT_TRUE(Store(Q(1).get(), Output("qty", 60, 10).get()));
  // The second AppLogic is for the part below that runs with the flag off.
  ASSERT_TRUE(Store(Q(1).get(), Output("qty", 60, 10).get(), kOtherAppLogic));
  EXPECT_EQ(cache->PurgeEntry(&kAppLogic), GX_OK);
  EXPECT_EQ(Count(), 0u);
  EXPECT_TRUE(cache->FindEntry(kAppLogic)) << "a purge keeps the entry";
  EXPECT_EQ(cache->DeleteEntry(&kAppLogic), GX_OK);
  EXPECT_EQ(cache->DeleteEntry(&kAppLogic), GXE_REPOSIT_NOTFOUND);
  EXPECT_EQ(cache->PurgeEntry(&kAppLogic), GXE_REPOSIT_NOTFOUND);
  // Four commands for four calls: the last two were passed on although they answered
  // GXE_REPOSIT_NOTFOUND.
  EXPECT_EQ(PassedOn(), (std::vector<unsigned long>{GX_REPOSIT_CMD_PURGE_ENTRY, GX_REPOSIT_CMD_DELETE_ENTRY,
                                                      GX_REPOSIT_CMD_DELETE_ENTRY, GX_REPOSIT_CMD_PURGE_ENTRY}));

  sender->calls.clear();
  cache->SetFlushFlag(false);
  EXPECT_EQ(cache->PurgeEntry(&kOtherAppLogic), GX_OK);
  // PurgeEntry keeps the emptied entry, whereas Purge removes the entries themselves, so the count
  // ends at 0.
  EXPECT_EQ(cache->Purge(), GX_OK);
  EXPECT_TRUE(sender->calls.empty());
  EXPECT_EQ(cache->EntryCount(), 0u);
}

TEST_F(Policy, CreateEntryRefusesADuplicateAndAnOverlongCriteriaText) {
  EXPECT_EQ(cache->CreateEntry(&kAppLogic, 60, 10, nullptr), GX_OK) << "no criteria: every request shares one key";
  EXPECT_EQ(cache->CreateEntry(&kAppLogic, 60, 10, "qty"), GXE_REPOSIT_EXISTS);
  EXPECT_EQ(log->RecordsOf(GXMSG_REPOSIT_EXISTS).size(), 1u);
  // The output carries no policy; the entry made by CreateEntry supplies it.
  EXPECT_TRUE(Store(Q(1).get(), List({{"run", "one"}}).get()));
  EXPECT_EQ(Lookup(Q(99).get()), "one") << "the one result answers every request";
  EXPECT_EQ(Lookup(NewList().get()), "one");

  const std::string tooLong(GX_CRITERIA_TEXT_MAX + 1, 'a');
  EXPECT_EQ(cache->CreateEntry(&kOtherAppLogic, 60, 10, tooLong.c_str()), GXE_REPOSIT_BADCRITERIA);
  EXPECT_EQ(log->RecordsOf(GXMSG_REPOSIT_BADCRITERIA).size(), 1u);
  // The same text given through Add is no error: the call answers GX_OK, reports the result as not
  // stored and creates no entry.
  EXPECT_FALSE(Store(Q(1).get(), Output(tooLong.c_str(), 60, 10).get(), kOtherAppLogic));
  EXPECT_FALSE(cache->FindEntry(kOtherAppLogic));
}

TEST_F(Policy, NullArgumentsAndAnOutputThatIsNoListAreRefused) {
  GXPtr<IGXObject> out;
  // Starts at 7, so the 0 checked below shows that refused calls still write the flag when they
  // are given one.
  char flag = 7;
  GXPtr<IGXValList> in = Q(1);
  EXPECT_EQ(cache->Get(nullptr, in.get(), out.put(), &flag), GXE_POINTER);
  EXPECT_EQ(cache->Get(&kAppLogic, nullptr, out.put(), &flag), GXE_POINTER);
  EXPECT_EQ(cache->Get(&kAppLogic, in.get(), nullptr, &flag), GXE_POINTER);
  EXPECT_EQ(cache->Get(&kAppLogic, in.get(), out.put(), nullptr), GXE_POINTER);
  EXPECT_EQ(cache->Add(&kAppLogic, in.get(), in.get(), nullptr), GXE_POINTER);
  EXPECT_EQ(cache->Add(&kAppLogic, nullptr, in.get(), &flag), GXE_POINTER);
  EXPECT_EQ(flag, 0);
  GXPtr<IGXBuffer> notAList = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  // A buffer is an object but not a value list, and it gets the same answer as a null pointer.
  EXPECT_EQ(cache->Add(&kAppLogic, in.get(), notAList.get(), &flag), GXE_POINTER);
  EXPECT_EQ(cache->CreateEntry(nullptr, 60, 10, "a"), GXE_POINTER);
}

TEST_F(Policy, InterfacesHoldersAndTheAdministrationObject) {
  void* p = nullptr;
  EXPECT_EQ(cache->QueryInterface(IID_IGXReposit, nullptr), GXE_POINTER);
  EXPECT_EQ(cache->QueryInterface(IID_IGXModule, &p), GXE_NOINTERFACE);
  for (const GUID* iid : {&IID_IUnknown, &IID_IGXObject, &IID_IGXReposit}) {
    ASSERT_EQ(cache->QueryInterface(*iid, &p), GX_OK);
    // All three ids lead to the same address. Each successful query adds a reference to the raw
    // pointer, so each round has to release one.
    EXPECT_EQ(p, static_cast<IGXReposit*>(cache.get()));
    cache->Release();
  }

  GXPtr<IGXAdmin> admin;
  ASSERT_EQ(cache->QueryInterface(IID_IGXAdmin, admin.put_void()), GX_OK);
  auto* base = static_cast<GXAdmin*>(admin.get());
  EXPECT_EQ(base->Name(), "Reposit Basic");
  EXPECT_EQ(base->Description(), "provides data cache service");
  ASSERT_EQ(base->Relations().size(), 1u);
  EXPECT_EQ(base->Relations()[0].service, IID_IGXEventLog);

  GXPtr<IGXEventLogClient> logHolder;
  ASSERT_EQ(cache->QueryInterface(IID_IGXEventLogClient, logHolder.put_void()), GX_OK);
  GXPtr<IGXObject> current;
  EXPECT_EQ(logHolder->GetObject(nullptr), GXE_POINTER);
  ASSERT_EQ(logHolder->GetObject(current.put()), GX_OK);
  EXPECT_EQ(current.get(), static_cast<IGXObject*>(log.get()));
  // The holder checks the object before it takes it, so a refused one does not displace the
  // current log.
  EXPECT_NE(logHolder->SetObject(NewList().get()), GX_OK) << "not an event log";
  ASSERT_EQ(logHolder->GetObject(current.put()), GX_OK);
  EXPECT_EQ(current.get(), static_cast<IGXObject*>(log.get())) << "the previous log stays";

  GXPtr<IGXEventMgrClient> managerHolder;
  ASSERT_EQ(cache->QueryInterface(IID_IGXEventMgrClient, managerHolder.put_void()), GX_OK);
  // For a null pointer this holder answers with another code than the event log's holder does.
  EXPECT_EQ(managerHolder->GetObject(nullptr), GXE_CF_POINTER);
  EXPECT_EQ(cache->GetEventMgr(nullptr), GXE_CF_POINTER);
  ASSERT_EQ(managerHolder->GetObject(current.put()), GX_OK);
  // The fixture sets no event manager: the holder answers GX_OK with no object, and current no
  // longer holds the log from above.
  EXPECT_FALSE(current);
}

}  // namespace
