// auth_login_bench: what one login check costs through the credentials
// module's store (the password file read once, then a yescrypt hashing per
// check): a right password, a wrong one, an unknown user. Slow on purpose.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "password_store.h"
#include "password_update.h"

namespace {

struct Store {
  Store() {
    char pattern[] = "/tmp/auth-bench-XXXXXX";
    dir = mkdtemp(pattern);
    path = dir + "/tas.passwd";
    std::string problem;
    gx::auth::SetUserPassword(path, "ada", "correct horse", 3, &problem);
    store = std::make_unique<gx::auth::PasswordStore>(path, gx::auth::AuthLog{});
    store->Refresh();
  }
  ~Store() {
    unlink(path.c_str());
    rmdir(dir.c_str());
  }
  std::string dir, path;
  std::unique_ptr<gx::auth::PasswordStore> store;
};

Store& TheStore() {
  static Store store;
  return store;
}

void Check(benchmark::State& state, const char* user, const char* password, bool expected) {
  gx::auth::Rights rights;
  for (auto _ : state)
    if (TheStore().store->Check(user, password, &rights) != expected) state.SkipWithError("wrong answer");
}

void BM_RightPassword(benchmark::State& state) { Check(state, "ada", "correct horse", true); }
void BM_WrongPassword(benchmark::State& state) { Check(state, "ada", "wrong horse", false); }
void BM_UnknownUser(benchmark::State& state) { Check(state, "mallory", "correct horse", false); }

BENCHMARK(BM_RightPassword)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WrongPassword)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_UnknownUser)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
