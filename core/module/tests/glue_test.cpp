// The entry glue seen through dlopen, as the engine's loader sees it: every
// result code of both forms, and the lock count back at 0 after the last release.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "gx/factory.h"
#include "gx/iids.h"
#include "gx/module.h"
#include "gx/results.h"

namespace {

using GetClassFn = HRESULT (*)(const GUID&, const GUID&, void**);
using CountFn = uint32_t (*)();
using StateFn = void (*)(IGXModule*, unsigned*, unsigned*);

// kInlineId and kCfdllId have to equal the class ids that the two sample modules pass to their
// entry macros; kForeignId is the class id of neither.
constexpr GUID kInlineId = GX_GUID(0x5A3E0001, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x01);
constexpr GUID kCfdllId = GX_GUID(0x5A3E0002, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x02);
constexpr GUID kForeignId = GX_GUID(0x12345678, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x03);

// The result codes expected of one form. kInline and kCfdll fill it by position and every field is
// an HRESULT, so a field moved here shifts the expected codes without a compile error.
struct Codes {
  HRESULT nullOut, foreignClass, factoryNoInterface;                     // entry points
  HRESULT qiNull, qiNoInterface, ciNull, ciOuter, ciModuleNoInterface;  // factory
};

struct Library {
  std::string path;
  GUID clsid;
  Codes codes;
  bool hasCanUnloadNow;
};

class GlueTest : public ::testing::TestWithParam<Library> {
 protected:
  // The libraries are not closed, so opening one again for the next test gives the same image with
  // the same lock count. Each test therefore has to leave the count at 0 for the tests after it.
  void SetUp() override {
    // RTLD_LOCAL keeps the exports of the two libraries apart, as both use the same names; the
    // lookups below go through the handle for the same reason.
    m_handle = dlopen(GetParam().path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(m_handle, nullptr) << dlerror();
    m_getFactory = reinterpret_cast<GetClassFn>(dlsym(m_handle, "GXDllGetClassFactory"));
    m_getObject = reinterpret_cast<GetClassFn>(dlsym(m_handle, "DllGetClassObject"));
    m_inc = reinterpret_cast<CountFn>(dlsym(m_handle, "GXDllLockInc"));
    m_dec = reinterpret_cast<CountFn>(dlsym(m_handle, "GXDllLockDec"));
    m_canUnload = reinterpret_cast<CountFn>(dlsym(m_handle, "GXDllCanUnload"));
    m_state = reinterpret_cast<StateFn>(dlsym(m_handle, "SampleModuleState"));
    ASSERT_TRUE(m_getFactory && m_getObject && m_inc && m_dec && m_canUnload && m_state);
  }
  // The library stays loaded (the engine never unloads modules either).

  uint32_t count() {  // the count, read through Inc/Dec
    // The lock taken here is undone by the next call, whose result is the count without it: with 3
    // objects alive Inc gives 4 and Dec gives 3. The answer is exact only while no other thread
    // changes the count.
    m_inc();
    return m_dec();
  }

  // The caller owns the one reference in the result and has to Release it, or the library stays
  // locked for the tests that follow.
  IClassFactory* factory() {
    void* out = nullptr;
    EXPECT_EQ(m_getFactory(GetParam().clsid, IID_IClassFactory, &out), 0u);
    return static_cast<IClassFactory*>(out);
  }

  void* m_handle = nullptr;
  GetClassFn m_getFactory = nullptr, m_getObject = nullptr;
  CountFn m_inc = nullptr, m_dec = nullptr, m_canUnload = nullptr;
  StateFn m_state = nullptr;
};

TEST_P(GlueTest, EntryPointsReturnTheirCodesAndLeaveTheCountAlone) {
  const Codes& c = GetParam().codes;
  // Both entry points have to give the same codes, so the whole sequence runs once for each.
  for (GetClassFn fn : {m_getFactory, m_getObject}) {
    EXPECT_EQ(fn(GetParam().clsid, IID_IClassFactory, nullptr), c.nullOut);

    // The out pointer starts as a non-null marker, so a null afterwards shows that the refusing
    // call cleared it and did not just leave it alone.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(fn(kForeignId, IID_IClassFactory, &out), c.foreignClass);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(count(), 0u);

    out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(fn(GetParam().clsid, IID_IGXModule, &out), c.factoryNoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(count(), 0u) << "the refused factory must be gone again";
  }
  // GXDllCanUnload answers 1 while the count is above 0 and 0 once nothing is held, so 0 is the
  // value for an idle library here and in the tests below.
  EXPECT_EQ(m_canUnload(), 0u);
  EXPECT_EQ(dlsym(m_handle, "DllCanUnloadNow") != nullptr, GetParam().hasCanUnloadNow);
}

TEST_P(GlueTest, FactoryAnswersItsFourIdsWithOnePointer) {
  IClassFactory* f = factory();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(m_canUnload(), 1u);
  void* viaObjectFactory = nullptr;
  ASSERT_EQ(f->QueryInterface(IID_IGXObjectFactory, &viaObjectFactory), 0u);
  EXPECT_EQ(viaObjectFactory, static_cast<void*>(f));
  void* viaObject = nullptr;
  ASSERT_EQ(f->QueryInterface(IID_IGXObject, &viaObject), 0u);
  EXPECT_EQ(viaObject, static_cast<void*>(f));
  // factory() gave one reference and the two queries one each, so the three releases in this test
  // have to answer 2, 1 and 0. The refused queries between the second and the third must add none,
  // or the last would not reach 0.
  EXPECT_EQ(f->Release(), 2u);
  EXPECT_EQ(f->Release(), 1u);

  const Codes& c = GetParam().codes;
  EXPECT_EQ(f->QueryInterface(IID_IGXObject, nullptr), c.qiNull);
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(f->QueryInterface(IID_IGXModule, &out), c.qiNoInterface);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(f->Release(), 0u);
  EXPECT_EQ(count(), 0u);
  EXPECT_EQ(m_canUnload(), 0u);
}

TEST_P(GlueTest, CreateInstanceRefusalsAllocateNothing) {
  IClassFactory* f = factory();
  ASSERT_NE(f, nullptr);
  // The count with the factory alive is the baseline; a refused CreateInstance has to bring the
  // count back to it.
  const uint32_t withFactory = count();
  const Codes& c = GetParam().codes;

  EXPECT_EQ(f->CreateInstance(nullptr, IID_IGXModule, nullptr), c.ciNull);
  void* out = reinterpret_cast<void*>(0x1);
  // The factory's own pointer serves merely as a non-null outer object. The two forms refuse it
  // with different codes: GXE_POINTER for inline, GXE_CF_AGGREGATION for cfdll.
  EXPECT_EQ(f->CreateInstance(reinterpret_cast<IUnknown*>(f), IID_IGXModule, &out), c.ciOuter);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(f->CreateInstance(nullptr, IID_IClassFactory, &out), c.ciModuleNoInterface);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(count(), withFactory) << "a module refused by its QueryInterface must be destroyed";
  f->Release();
  EXPECT_EQ(count(), 0u);
}

TEST_P(GlueTest, ModuleKeepsLibraryLockedAndCountsInit) {
  IClassFactory* f = factory();
  ASSERT_NE(f, nullptr);
  void* out = nullptr;
  ASSERT_EQ(f->CreateInstance(nullptr, IID_IGXModule, &out), 0u);
  // With the factory released first, the lock seen next can come only from the module object.
  f->Release();
  auto* module = static_cast<IGXModule*>(out);
  EXPECT_EQ(m_canUnload(), 1u) << "a live module object keeps the library locked";

  unsigned inits = 0, starts = 0;
  EXPECT_EQ(module->Init(nullptr), 0u);
  EXPECT_EQ(module->Init(nullptr), 0u);
  m_state(module, &inits, &starts);
  EXPECT_EQ(inits, 2u);
  EXPECT_EQ(starts, 1u) << "a second Init only counts";
  // Two Inits and three Uninits take the init count through 2, 1, 0 and 0; the extra call still
  // succeeds.
  EXPECT_EQ(module->Uninit(nullptr), 0u);
  EXPECT_EQ(module->Uninit(nullptr), 0u);
  EXPECT_EQ(module->Uninit(nullptr), 0u);
  m_state(module, &inits, &starts);
  EXPECT_EQ(inits, 0u) << "Uninit stops at 0";

  EXPECT_EQ(module->Release(), 0u);
  EXPECT_EQ(m_canUnload(), 0u);
}

// Modules made on some threads and let go on others (each thread counts
// objects apart): the count sees them all while they live, and none after.
IGXModule* MadeModule(IClassFactory* f) {
  void* out = nullptr;
  EXPECT_EQ(f->CreateInstance(nullptr, IID_IGXModule, &out), 0u);
  return static_cast<IGXModule*>(out);
}

TEST_P(GlueTest, ObjectsMadeAndLetGoOnOtherThreadsCount) {
  IClassFactory* f = factory();
  ASSERT_NE(f, nullptr);
  constexpr int kThreads = 6, kEach = 50;
  std::vector<IGXModule*> made(kThreads * kEach);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Each thread writes a range of its own, so the vector needs no lock: thread 2 fills
      // elements 100 to 149. The vector has its full size before the threads start, so no element
      // moves under them.
      for (int i = 0; i < kEach; ++i) made[static_cast<size_t>(t * kEach + i)] = MadeModule(f);
    });
  for (auto& thread : threads) thread.join();
  // The factory has to live until the makers are joined, and goes before the count is read, so
  // that the 300 modules alone make up the count.
  f->Release();
  EXPECT_EQ(count(), static_cast<uint32_t>(kThreads * kEach));
  // The joined thread objects are dropped before the vector is used again, since the second join
  // loop would throw on a thread that was joined already.
  threads.clear();
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {  // each lets go of another thread's modules
      // The index wraps round: thread 0 releases elements 50 to 99 and thread 5 releases 0 to 49,
      // so every module is released exactly once.
      for (int i = 0; i < kEach; ++i) made[static_cast<size_t>(((t + 1) % kThreads) * kEach + i)]->Release();
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(count(), 0u);
  EXPECT_EQ(m_canUnload(), 0u);
}

TEST_P(GlueTest, LockCountNeverGoesBelowZero) {
  EXPECT_EQ(m_dec(), 0u);
  EXPECT_EQ(m_dec(), 0u);
  EXPECT_EQ(m_inc(), 1u);
  EXPECT_EQ(m_dec(), 0u);
  // Surplus unlocks while a module lives take the count to 0; the module's
  // end leaves it there, and a lock then holds the library again.
  IClassFactory* f = factory();
  ASSERT_NE(f, nullptr);
  IGXModule* module = MadeModule(f);
  f->Release();
  // With one module alive, the first call takes the lock word from 0 to -1 and the sum with the
  // object is 0, so the -1 stays. The second would make the sum -1, so it puts its 1 back. Once
  // the module is gone the sum is -1; GXDllLockInc then finds 0, raises the word to 1 and answers
  // 1.
  EXPECT_EQ(m_dec(), 0u);
  EXPECT_EQ(m_dec(), 0u);
  module->Release();
  EXPECT_EQ(m_canUnload(), 0u);
  EXPECT_EQ(m_inc(), 1u);
  EXPECT_EQ(m_canUnload(), 1u);
  EXPECT_EQ(m_dec(), 0u);
  EXPECT_EQ(m_canUnload(), 0u);
}

const Codes kInline{GXE_POINTER, GXE_NOTAVAILABLE, GXE_NOINTERFACE, GXE_POINTER, GXE_NOINTERFACE, GXE_POINTER, GXE_POINTER, GXE_NOINTERFACE};
// The cfdll form gives one and the same code for a foreign class, an interface the factory lacks
// and an interface the module lacks; a query on the factory itself has a code of its own.
const Codes kCfdll{GXE_CF_POINTER, 0x80240011, 0x80240011, GXE_CF_POINTER, GXE_CF_NOINTERFACE, GXE_CF_POINTER, GXE_CF_AGGREGATION, 0x80240011};

// The lambda names the suites by index. A third library would need a name of its own here, because
// GoogleTest does not accept two parameters with the same name.
INSTANTIATE_TEST_SUITE_P(BothForms, GlueTest,
                         ::testing::Values(Library{GX_SAMPLE_INLINE, kInlineId, kInline, false},
                                           Library{GX_SAMPLE_CFDLL, kCfdllId, kCfdll, true}),
                         [](const auto& info) { return info.index == 0 ? std::string("Inline") : std::string("Cfdll"); });

}  // namespace
