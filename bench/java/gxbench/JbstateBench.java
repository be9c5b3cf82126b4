package gxbench;

import com.tavoware.lockmgr.TETLock;
import com.tavoware.trans.Trans;
import com.tavoware.trans.TransModule;
import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;

// The Java loops of jbstate_bench: a named lock taken and released, and
// transactions made, begun and committed; the thread's CPU nanoseconds they
// took.
public final class JbstateBench {
  private JbstateBench() {}

  public static int failures;
  private static final ThreadMXBean THREADS = ManagementFactory.getThreadMXBean();

  // n times locknative then unlocknative with the key.
  public static long lock(TETLock lock, byte[] key, int n) {
    long t0 = THREADS.getCurrentThreadCpuTime();
    int failed = 0;
    for (int i = 0; i < n; ++i) {
      if (lock.locknative(1, key, key.length) != 0) ++failed;
      if (lock.unlocknative(1, key, key.length) != 0) ++failed;
    }
    failures += failed;
    return THREADS.getCurrentThreadCpuTime() - t0;
  }

  // n transactions: createTransnative, beginnative, commitnative, each given back.
  public static long transactions(TransModule module, int n) {
    long t0 = THREADS.getCurrentThreadCpuTime();
    int failed = 0;
    for (int i = 0; i < n; ++i) {
      Trans trans = module.createTransnative();
      if (trans == null) {
        ++failed;
        continue;
      }
      if (trans.beginnative() != 0) ++failed;
      if (trans.commitnative(0) != null) ++failed;
      trans.COMClear();
    }
    failures += failed;
    return THREADS.getCurrentThreadCpuTime() - t0;
  }
}
