// A process that holds the installation key writes no core file and cannot
// be read by another process of its user, unless GX_CORE_FILES=1 asks for
// core files. Each case runs in a child process of its own, which reports
// what it became.
#include "gx/core_files.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace {

struct Became {
  bool guarded;
  bool dumpable;
  rlim_t coreLimit;
};

Became RunInChild(const char* coreFiles) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (coreFiles)
      setenv(GX_CORE_FILES_ENV, coreFiles, 1);
    else
      unsetenv(GX_CORE_FILES_ENV);
    // A limit above 0 to start from, as a shell with core files on gives.
    rlimit core{};
    getrlimit(RLIMIT_CORE, &core);
    core.rlim_cur = core.rlim_max;
    setrlimit(RLIMIT_CORE, &core);
    prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
    Became became{};
    became.guarded = GXKeepSecretsOutOfCoreFiles();
    became.dumpable = prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 1;
    getrlimit(RLIMIT_CORE, &core);
    became.coreLimit = core.rlim_cur;
    const ssize_t written = write(fds[1], &became, sizeof became);
    _exit(written == sizeof became ? 0 : 1);
  }
  close(fds[1]);
  Became became{};
  EXPECT_EQ(read(fds[0], &became, sizeof became), static_cast<ssize_t>(sizeof became));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return became;
}

TEST(CoreFiles, AProcessThatHoldsTheKeyIsNotDumpableUnlessCoreFilesAreAskedFor) {
  rlimit core{};
  getrlimit(RLIMIT_CORE, &core);  // the child starts from its hard limit
  struct Case {
    const char* coreFiles;  // GX_CORE_FILES, null: unset
    bool guarded;
  } cases[] = {{nullptr, true}, {"0", true}, {"yes", true}, {"1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coreFiles ? c.coreFiles : "(unset)");
    const Became became = RunInChild(c.coreFiles);
    EXPECT_EQ(became.guarded, c.guarded);
    EXPECT_EQ(became.dumpable, !c.guarded);
    if (c.guarded)
      EXPECT_EQ(became.coreLimit, 0u);
    else
      EXPECT_EQ(became.coreLimit, core.rlim_max) << "left as it was started";
  }
}

}  // namespace
