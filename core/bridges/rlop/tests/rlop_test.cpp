// Object pools from Java on the engine's pool manager: a pool made from
// Java with a Java policy, reserved and returned from eight engine threads
// the VM did not make; the store's ids (from 1, never repeated) and its
// emptying once every native reference is gone; a policy that throws; a null
// key; a fresh wrapper for every return.
#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "gxjb_test_vm.h"
#include "pool_test_support.h"

namespace {

using pooltest::PoolTest;

constexpr unsigned long kMatchFailed = 0x80410008;

class Rlop : public PoolTest {
 protected:
  Rlop() : ee(EE()), env(GXJvmEnv(ee)), scope(env, 512) {}

  jclass Cls(const char* name) {
    jclass c = env->FindClass(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  jobject New(const char* cls, const char* signature, ...) {
    jclass c = Cls(cls);
    va_list args;
    va_start(args, signature);
    jobject o = env->NewObjectV(c, env->GetMethodID(c, "<init>", signature), args);
    va_end(args);
    return o;
  }
  jobject Key(JNIEnv* e, const char* hint, bool boom = false) {
    jclass c = e->FindClass("gxrloptest/TestKey");
    return e->NewObject(c, e->GetMethodID(c, "<init>", "(Ljava/lang/String;Z)V"), e->NewStringUTF(hint),
                        boom ? JNI_TRUE : JNI_FALSE);
  }
  // Whether a Java exception came out of the last call (described, cleared).
  static bool Thrown(JNIEnv* e) {
    if (!e->ExceptionCheck()) return false;
    e->ExceptionDescribe();
    e->ExceptionClear();
    return true;
  }
  jobject Reserve(JNIEnv* e, jobject pool, jobject key) {
    jmethodID m = e->GetMethodID(e->GetObjectClass(pool), "reserveObjectnative",
                                 "(Lcom/tavoware/IObject;)Lcom/tavoware/IObject;");
    jobject got = e->CallObjectMethod(pool, m, key);
    EXPECT_FALSE(Thrown(e)) << "nothing pending after reserveObjectnative";
    return got;
  }
  jint Return(JNIEnv* e, jobject pool, jobject object) {
    jmethodID m = e->GetMethodID(e->GetObjectClass(pool), "returnObjectnative", "(Lcom/tavoware/IJavaPoolObject;)I");
    jint hr = e->CallIntMethod(pool, m, object);
    EXPECT_FALSE(Thrown(e)) << "nothing pending after returnObjectnative";
    return hr;
  }
  int Count(jobject policy, const char* what) {
    int n = env->CallIntMethod(policy, env->GetMethodID(env->GetObjectClass(policy), "count", "(Ljava/lang/String;)I"),
                               env->NewStringUTF(what));
    EXPECT_FALSE(Thrown(env));
    return n;
  }
  std::vector<int> Ids(jobject store) {
    auto array = static_cast<jintArray>(
        env->CallObjectMethod(store, env->GetMethodID(env->GetObjectClass(store), "ids", "()[I")));
    EXPECT_FALSE(Thrown(env));
    std::vector<int> out(static_cast<size_t>(env->GetArrayLength(array)));
    if (!out.empty()) env->GetIntArrayRegion(array, 0, static_cast<jsize>(out.size()), out.data());
    return out;
  }
  int StoreSize(jobject store) {
    GXJvmCallScope frame(env, 8);
    int n = env->CallIntMethod(store, env->GetMethodID(env->GetObjectClass(store), "storeSize", "()I"));
    EXPECT_FALSE(Thrown(env));
    return n;
  }

  ExecEnv* ee;
  JNIEnv* env;
  GXJvmCallScope scope;
};

// One test: the store is the process's (initnative runs once), so the ids
// are read from its start.
TEST_F(Rlop, APoolWithAJavaPolicyServesEngineThreads) {
  WriteConf(pooltest::PoolSection("P", pooltest::Settings(16, 0, 0)));
  Start();
  jobject store = GXJvmRef(GXJavaConstructorCOM("gxrloptest/TestManager", static_cast<IGXObjectPoolManager*>(manager.get())));
  ASSERT_NE(store, nullptr);
  jmethodID init = env->GetMethodID(env->GetObjectClass(store), "initnative", "(Lcom/tavoware/types/COM;)I");
  jmethodID create = env->GetMethodID(env->GetObjectClass(store), "createObjectPoolnative",
                                      "(Ljava/lang/String;Ljava/lang/String;Lcom/tavoware/IJavaObjectEvaluation;)"
                                      "Lcom/tavoware/rlop/ObjectPool;");
  jobject policy = New("gxrloptest/TestPolicy", "()V");

  // Before initnative: refused without a call.
  EXPECT_EQ(env->CallObjectMethod(store, create, env->NewStringUTF("P"), nullptr, policy), nullptr);
  EXPECT_FALSE(Thrown(env));
  EXPECT_EQ(Count(policy, "creates"), 0);
  ASSERT_EQ(env->CallIntMethod(store, init, nullptr), 0);
  ASSERT_FALSE(Thrown(env));
  ASSERT_EQ(env->CallIntMethod(store, init, nullptr), 0) << "a second initnative keeps the store and its counter";
  ASSERT_FALSE(Thrown(env));

  jobject wrapped = env->CallObjectMethod(store, create, env->NewStringUTF("P"), nullptr, policy);
  ASSERT_FALSE(Thrown(env));
  jobject pool = env->NewGlobalRef(wrapped);
  ASSERT_NE(pool, nullptr);

  // Eight engine threads, 50 rounds each.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      JNIEnv* e = GXJvmEnv(EE());
      for (int i = 0; i < 50; ++i) {
        GXJvmCallScope frame(e, 16);
        jobject got = Reserve(e, pool, Key(e, ("hint" + std::to_string(t % 2)).c_str()));
        if (!got || !e->IsInstanceOf(got, e->FindClass("gxrloptest/TestPooled"))) ++wrong;
        if (got && Return(e, pool, got) != 0) ++wrong;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
  const int made = Count(policy, "creates");
  EXPECT_GE(made, 1);
  EXPECT_LE(made, 16) << "the pool's objects are used again";
  EXPECT_EQ(Count(policy, "inits"), 400) << "each reservation initialises its object for the key";
  EXPECT_EQ(Count(policy, "other"), 0) << "every call names the pool";

  // A null key reaches the policy as null.
  jobject got = Reserve(env, pool, nullptr);
  ASSERT_NE(got, nullptr);
  EXPECT_GE(Count(policy, "nullKeys"), 1);
  // A return hands the pool the wrapper it lent (no id more), which the pool
  // refuses a second time; a Java object the pool never lent gets a fresh
  // wrapper (one id more) and is refused.
  const size_t before = Ids(store).size();
  EXPECT_EQ(Return(env, pool, got), 0);
  EXPECT_EQ(Ids(store).size(), before);
  EXPECT_EQ(Return(env, pool, got), static_cast<jint>(GXE_NOTAVAILABLE)) << "returned already";
  EXPECT_EQ(Return(env, pool, New("gxrloptest/TestPooled", "(I)V", 99)), static_cast<jint>(GXE_NOTAVAILABLE));
  EXPECT_EQ(Ids(store).size(), before + 1);

  // A hint longer than the pool's buffer: at most size - 1 bytes and the
  // terminator reach the pool.
  {
    got = Reserve(env, pool, Key(env, std::string(600, 'h').c_str()));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(Return(env, pool, got), 0);
    GXPtr<IGXObjectPool> native;
    ASSERT_EQ(manager->GetObjectPool("P", native.put()), GX_OK);
    PoolHash* hash = pooltest::Impl(native.get());
    size_t longest = 0;
    hash->PoolLockPool();
    hash->PoolResetLRU();
    for (IGXPoolElement* e = nullptr; hash->PoolNext(&e) == GX_OK && e; e->Release(), e = nullptr) {
      char hint[GX_POOL_HINT_SIZE + 8];
      std::memset(hint, 'x', sizeof hint);
      e->ElemGetHint(hint, sizeof hint);
      longest = std::max(longest, strnlen(hint, sizeof hint));
    }
    hash->PoolUnlockPool();
    EXPECT_EQ(longest, GX_POOL_HINT_SIZE - 1);
  }

  // A matchObject that throws: the pool hears GXE_NOTAVAILABLE, nothing is left pending.
  log->Clear();
  got = Reserve(env, pool, Key(env, "hint0", true));
  EXPECT_FALSE(log->RecordsOf(kMatchFailed).empty()) << "the pool saw the match fail";
  if (got) Return(env, pool, got);

  // Ids from 1, never repeated, none skipped (threads insert in any order).
  std::vector<int> ids = Ids(store);
  ASSERT_FALSE(ids.empty());
  std::sort(ids.begin(), ids.end());
  for (size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], static_cast<int>(i) + 1);

  // Once the pool ends and the Java pool lets its pointer go, the store is empty.
  jmethodID release = env->GetMethodID(env->GetObjectClass(store), "releaseObjectPoolnative", "(Ljava/lang/String;)I");
  EXPECT_EQ(env->CallIntMethod(store, release, env->NewStringUTF("P")), 0);
  EXPECT_FALSE(Thrown(env));
  env->CallIntMethod(pool, env->GetMethodID(env->GetObjectClass(pool), "COMClear", "()I"));
  EXPECT_FALSE(Thrown(env));
  env->DeleteGlobalRef(pool);
  pools.clear();
  // The manager ends (its monitors stop, its pools go with their objects).
  env->CallIntMethod(store, env->GetMethodID(env->GetObjectClass(store), "COMClear", "()I"));
  EXPECT_FALSE(Thrown(env));
  manager->Uninit(context.get());
  manager.reset();
  EXPECT_TRUE(pooltest::Eventually([&] { return StoreSize(store) == 0; })) << StoreSize(store) << " left";
}

}  // namespace
