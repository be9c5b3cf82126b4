// The manager: its settings table, the keys it reads them from, and its
// table of pools.
#include "pool_test_support.h"

using namespace pooltest;

namespace {

class PoolConfigTest : public PoolTest {};

// Hands the settings back even when the call fails, so a test can look at what a partial read left
// behind. The result code goes through hr, which is written unconditionally and must not be null.
PoolSettings Read(PoolManager* manager, const char* name, HRESULT* hr, const char* configName = nullptr) {
  PoolSettings s;
  *hr = manager->GetConfigParams(name, configName, &s);
  return s;
}

TEST_F(PoolConfigTest, MissingRequiredValueIsNamedOnceAndTheRestIsStillRead) {
  // MaxWait is the one required value left out. MonitorInterval is absent too but optional, so
  // exactly one record is expected.
  WriteConf(PoolSection("P", "MaxPoolSize = 4\nSteadyPoolSize = 2\nUnusedMaxLife = 60\nDebugLevel = 1\n"));
  Start();
  HRESULT hr;
  PoolSettings s = Read(manager.get(), "P", &hr);
  EXPECT_EQ(hr, GXE_NOTAVAILABLE);
  auto missing = log->RecordsOf(GXM_POOL_VALUE_MISSING);
  ASSERT_EQ(missing.size(), 1u);
  // The logged path joins the instance key to POOLS with a backslash and the parts after it with
  // slashes; the search text has to follow that mix.
  EXPECT_NE(missing[0].text.find(InstanceKey() + "\\POOLS/P/MaxWait"), std::string::npos) << missing[0].text;
  EXPECT_EQ(s.maxPoolSize, 4u);
  EXPECT_EQ(s.unusedMaxLife, 60u);
  EXPECT_EQ(s.debugLevel, 1u);
  // A missing value reads as 0, which a configured MaxWait of 0 would also give. Only the result
  // code tells the two apart.
  EXPECT_EQ(s.maxWait, 0u);

  GXPtr<IGXObjectPool> pool;
  // Creation reads the same settings and has to fail on the gap instead of making a pool with a
  // MaxWait of 0.
  EXPECT_EQ(manager->CreateObjectPool("P", nullptr, evaluation.get(), nullptr, pool.put()), GXE_NOTAVAILABLE);
  EXPECT_FALSE(pool);
}

TEST_F(PoolConfigTest, OptionalValuesTakeTheirDefaultsAndTheWaitSliceIsMaxWait) {
  WriteConf(PoolSection("P", "MaxPoolSize = 4\nSteadyPoolSize = 2\nMaxWait = 7\nUnusedMaxLife = 60\n"));
  Start();
  HRESULT hr;
  PoolSettings s = Read(manager.get(), "P", &hr);
  EXPECT_EQ(hr, GX_OK);
  EXPECT_EQ(s.monitorInterval, 30u);
  EXPECT_EQ(s.debugLevel, 0u);
  // The slice has no line of its own in the section: MaxWait = 7 gives a slice of 7.
  EXPECT_EQ(s.waitSlice, 7u);
  // Falling back to a default is silent, unlike a missing required value, which leaves a record.
  EXPECT_EQ(log->Count(), 0u);
}

TEST_F(PoolConfigTest, MissingKeysAreNamedWithTheirPath) {
  struct Case {
    const char* conf;
    unsigned long message;
    // The first case has no POOLS key at all. In the second, POOLS exists through its subkey
    // Other, but P does not, so the message and the separator before POOLS both differ.
    std::string path;
  } cases[] = {
      {"", GXM_POOL_POOLS_MISSING, InstanceKey() + "/POOLS"},
      {"[SOFTWARE\\Brevanta\\Application Server\\4.0\\CCS0\\POOLS\\Other]\nMaxPoolSize = 1\n", GXM_POOL_KEY_MISSING,
       InstanceKey() + "\\POOLS/P"},
  };
  Start();
  for (const Case& c : cases) {
    // The log is emptied for each case, so that the count of one below covers this read alone.
    log->Clear();
    WriteConf(c.conf);
    HRESULT hr;
    Read(manager.get(), "P", &hr);
    EXPECT_EQ(hr, GXE_NOTAVAILABLE);
    auto records = log->RecordsOf(c.message);
    ASSERT_EQ(records.size(), 1u) << c.path;
    EXPECT_NE(records[0].text.find(c.path), std::string::npos) << records[0].text;
  }
}

// With ENGINES\<ID> for this engine's ID, that key alone is read.
TEST_F(PoolConfigTest, EngineKeyReplacesThePoolKey) {
  // The engine key leaves out UnusedMaxLife although the pool key has it. The read must then fail:
  // a gap in the engine key is not filled from the pool key.
  WriteConf("[" + InstanceKey() + "\\ENG\\1]\nID = 3000\n" +
            PoolSection("P", Settings(4, 2, 10)) + PoolSection("P\\ENGINES\\3000", "MaxPoolSize = 9\nSteadyPoolSize = 3\nMaxWait = 5\n"));
  Start();
  HRESULT hr;
  PoolSettings s = Read(manager.get(), "P", &hr);
  EXPECT_EQ(hr, GXE_NOTAVAILABLE);
  EXPECT_EQ(s.maxPoolSize, 9u);
  EXPECT_EQ(s.maxWait, 5u);
  EXPECT_EQ(s.monitorInterval, 30u);  // not the pool key's 3600
  auto missing = log->RecordsOf(GXM_POOL_VALUE_MISSING);
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_NE(missing[0].text.find("/P/ENGINES/3000/UnusedMaxLife"), std::string::npos) << missing[0].text;

  // Another ID has no key of its own: the pool's key is read.
  WriteConf("[" + InstanceKey() + "\\ENG\\1]\nID = 1000\n" + PoolSection("P", Settings(4, 2, 10)) +
            PoolSection("P\\ENGINES\\3000", "MaxPoolSize = 9\n"));
  // The manager was not started again, so this read has to pick up both the new ID and the
  // rewritten sections.
  s = Read(manager.get(), "P", &hr);
  EXPECT_EQ(hr, GX_OK);
  EXPECT_EQ(s.maxPoolSize, 4u);
}

TEST_F(PoolConfigTest, ConfigNameNamesTheKey) {
  WriteConf(PoolSection("Shared", Settings(6, 1, 3)));
  Start();
  HRESULT hr;
  // No section P is written, so success shows that the lookup went by the config name and not by
  // the pool name.
  PoolSettings s = Read(manager.get(), "P", &hr, "Shared");
  EXPECT_EQ(hr, GX_OK);
  EXPECT_EQ(s.maxPoolSize, 6u);
}

// Each instance reads its own pools; one without a POOLS key reads CCS0's.
TEST_F(PoolConfigTest, InstanceReadsItsOwnPoolsElseThoseOfCCS0) {
  // CCS2 has a key of its own but no POOLS under it, and CCS3 has no key at all. Both fall back to
  // CCS0 and get 2, while CCS1 gets its own 5.
  WriteConf(PoolSection("P", Settings(2, 1, 1)) + PoolSection("P", Settings(5, 1, 1), "CCS1") + "[" +
            InstanceKey("CCS2") + "\\ENG\\1]\nID = 0\n");
  Start();
  struct Case {
    const char* instance;
    uint32_t maxPoolSize;
  } cases[] = {{"CCS1", 5}, {"CCS2", 2}, {"CCS3", 2}, {"CCS0", 2}};
  for (const Case& c : cases) {
    // The identity changes while the manager is running, and the next read must follow it.
    GXSetEngineIdentity(c.instance, 1);
    HRESULT hr;
    PoolSettings s = Read(manager.get(), "P", &hr);
    EXPECT_EQ(hr, GX_OK) << c.instance;
    EXPECT_EQ(s.maxPoolSize, c.maxPoolSize) << c.instance;
  }
}

TEST_F(PoolConfigTest, CreatingTwiceGivesThePoolMadeFirst) {
  WriteConf(PoolSection("P", Settings(2, 1, 1)) + PoolSection("Big", Settings(50, 1, 1)));
  Start();
  GXPtr<IGXObjectPool> first, second, found;
  ASSERT_EQ(manager->CreateObjectPool("P", nullptr, evaluation.get(), nullptr, first.put()), GX_OK);
  // The second call names a configuration with MaxPoolSize 50, but the name P is already in the
  // table. The call succeeds, hands out the existing pool and leaves its maximum at 2.
  ASSERT_EQ(manager->CreateObjectPool("P", "Big", evaluation.get(), nullptr, second.put()), GX_OK);
  EXPECT_EQ(first.get(), second.get());
  unsigned long max = 0;
  Impl(first.get())->PoolGetMaxSize(&max);
  EXPECT_EQ(max, 2u);
  EXPECT_EQ(manager->GetObjectPool("P", found.put()), GX_OK);
  EXPECT_EQ(found.get(), first.get());
}

TEST_F(PoolConfigTest, BadNamesAndMissingArgumentsAreRefused) {
  const std::string longest(GX_POOL_NAME_MAX, 'n');
  const std::string tooLong(GX_POOL_NAME_MAX + 1, 'n');
  // Both long names get a valid section, so a refusal of the longer one comes from its length and
  // not from a missing key.
  WriteConf(PoolSection(longest, Settings(2, 1, 1)) + PoolSection(tooLong, Settings(2, 1, 1)));
  Start();
  struct Case {
    const char* name;
    bool withEvaluation;
    HRESULT expected;
  } cases[] = {
      {nullptr, true, GXE_NOTAVAILABLE},         {"", true, GXE_NOTAVAILABLE},
      {tooLong.c_str(), true, GXE_NOTAVAILABLE}, {longest.c_str(), false, GXE_NOTAVAILABLE},
      {longest.c_str(), true, GX_OK},
  };
  for (const Case& c : cases) {
    GXPtr<IGXObjectPool> pool;
    EXPECT_EQ(manager->CreateObjectPool(c.name, nullptr, c.withEvaluation ? evaluation.get() : nullptr, nullptr,
                                        pool.put()),
              c.expected)
        << (c.name ? std::strlen(c.name) : 0);
    // A refused call must leave the caller's pointer null as well as return an error.
    EXPECT_EQ(pool.get() != nullptr, c.expected == GX_OK);
    if (pool) {
      // One byte more than the longest name, for the terminator.
      char name[GX_POOL_NAME_MAX + 1];
      Impl(pool.get())->PoolGetPoolName(name, sizeof name);
      EXPECT_EQ(name, longest);
    }
  }
  GXPtr<IGXObjectPool> none;
  EXPECT_EQ(manager->GetObjectPool(nullptr, none.put()), GXE_NOTAVAILABLE);
  EXPECT_EQ(manager->GetObjectPool("", none.put()), GXE_NOTAVAILABLE);
  // An unknown name is not an error: the result is GX_OK with a null pool, so callers must test
  // the pointer. Null and empty names do fail.
  EXPECT_EQ(manager->GetObjectPool("unknown", none.put()), GX_OK);
  EXPECT_FALSE(none);
  // P is not configured here either, yet the answer is GXE_POINTER: the null out pointer decides
  // the result.
  EXPECT_EQ(manager->CreateObjectPool("P", nullptr, evaluation.get(), nullptr, nullptr), GXE_POINTER);
  EXPECT_EQ(manager->AddObjectPool("P", nullptr), GXE_NOTAVAILABLE);
  EXPECT_EQ(manager->ReleaseObjectPool(nullptr), GX_OK);
}

TEST_F(PoolConfigTest, PoolsCannotBeMadeBeforeTheFirstInit) {
  WriteConf(PoolSection("P", Settings(2, 1, 1)));
  // This manager never gets an Init. P has valid settings, so only the missing Init can explain
  // the refusal.
  auto fresh = GXPtr<PoolManager>::Adopt(new PoolManager());
  GXPtr<IGXObjectPool> pool;
  EXPECT_EQ(fresh->CreateObjectPool("P", nullptr, evaluation.get(), nullptr, pool.put()), GXE_NOTAVAILABLE);
}

// A pool registered by a caller is given by name and replaced or released
// like any other; a released pool of the manager's making takes no more
// reservations but still takes its objects back.
TEST_F(PoolConfigTest, AddedAndReleasedPools) {
  // A raw pointer is enough here because the fixture keeps a reference to each pool it makes, so
  // the pool outlives its removal from the manager's table.
  IGXObjectPool* made = MakePool(Settings(2, 1, 0));
  GXPtr<Requestor> r = Want("a");
  GXPtr<IGXPoolObject> held = Reserve(made, r.get());
  ASSERT_TRUE(held);

  IGXObjectPool* other = MakePool(Settings(2, 1, 0), "Other");
  // Adding under a name already in use replaces the entry and releases the pool that held it.
  ASSERT_EQ(manager->AddObjectPool("P", other), GX_OK);
  GXPtr<IGXObjectPool> found;
  manager->GetObjectPool("P", found.put());
  EXPECT_EQ(found.get(), other);
  EXPECT_TRUE(Impl(made)->Released());
  HRESULT hr;
  // One of two places is still free, so the refusal comes from the release and not from a full
  // pool.
  EXPECT_FALSE(Reserve(made, r.get(), &hr));
  EXPECT_EQ(hr, GXE_NOTAVAILABLE);
  EXPECT_EQ(made->ReturnObject(held.get()), GX_OK);
  unsigned long life = 0;
  Impl(made)->PoolGetUnusedObjectLife(&life);
  // Release cuts the unused life to 1 second, so that objects coming back are soon dropped.
  EXPECT_EQ(life, 1u);

  EXPECT_EQ(manager->ReleaseObjectPool("P"), GX_OK);
  // The pointer still holds the other pool from the lookup above; the call has to overwrite it
  // with null.
  EXPECT_EQ(manager->GetObjectPool("P", found.put()), GX_OK);
  EXPECT_FALSE(found);
  EXPECT_FALSE(Impl(other)->Released());  // the manager only holds what it was given
  // Releasing a name that is no longer in the table succeeds too, so a repeated release does no
  // harm.
  EXPECT_EQ(manager->ReleaseObjectPool("P"), GX_OK);
}

TEST_F(PoolConfigTest, ModuleAnswersItsInterfaces) {
  Start();
  GXPtr<IGXObjectPoolManager> face;
  ASSERT_EQ(GXContextGetObject(context.get(), GX_OBJECTPOOLMANAGER_NAME, IID_IGXObjectPoolManager, face.put_void()),
            GX_OK);
  // The cast yields the address of that base within the manager, which is what the context hands
  // out.
  EXPECT_EQ(face.get(), static_cast<IGXObjectPoolManager*>(manager.get()));
  void* out = nullptr;
  EXPECT_EQ(manager->QueryInterface(IID_IGXModule, &out), GX_OK);
  // A successful query adds a reference, which a raw void pointer does not drop by itself. The
  // cast must name the interface that was asked for.
  static_cast<IGXModule*>(out)->Release();
  EXPECT_EQ(manager->QueryInterface(IID_IGXObjectPool, &out), GXE_CF_NOINTERFACE);
  EXPECT_EQ(manager->QueryInterface(IID_IGXModule, nullptr), GXE_POINTER);
}

}  // namespace
