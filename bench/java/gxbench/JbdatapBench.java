package gxbench;

import com.tavoware.datap.HierQuery;
import com.tavoware.datap.HierResultSet;
import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;

// The Java walk of jbdatap_bench: a hierarchical query executed and every
// parent and child row read through the HierResultSet natives, each value
// as a String (getValuenative, as the native walk calls GetValue). It gives the thread's CPU nanoseconds it took.
public final class JbdatapBench {
  private JbdatapBench() {}

  static long sink;
  public static long rows;
  private static final ThreadMXBean THREADS = ManagementFactory.getThreadMXBean();

  public static long walk(HierQuery hq) {
    long t0 = THREADS.getCurrentThreadCpuTime();
    HierResultSet rs = hq.executenative(0, 0, null);
    long n = 0;
    long sum = 0;
    do {
      sum += rs.getValuenative("parents", "name").length();
      do {
        sum += rs.getValuenative("children", "name").length();
        sum += rs.getValuenative("children", "amount").length();
        ++n;
      } while (rs.moveNextnative("children") == 0);
    } while (rs.moveNextnative("parents") == 0);
    rs.COMClear();
    rows = n;
    sink = sum;
    return THREADS.getCurrentThreadCpuTime() - t0;
  }
}
