package gxbench;

import com.tavoware.data2.JDBCPreparedStatement;
import com.tavoware.data2.JDBCResultSet;
import com.tavoware.data2.JDBCStream;
import com.tavoware.util.Buffer;
import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;

// The Java loop of jbdata2_bench: prepared inserts through libjbdata2's
// natives, the thread's CPU nanoseconds they took.
public final class Jbdata2Bench {
  private Jbdata2Bench() {}

  public static int failures;
  private static final ThreadMXBean THREADS = ManagementFactory.getThreadMXBean();

  // Rows first .. first + n - 1: setIntnative, setStringnative, executeUpdatenative each.
  public static long insert(JDBCPreparedStatement ps, int first, int n) {
    long t0 = THREADS.getCurrentThreadCpuTime();
    int failed = 0;
    for (int i = first; i < first + n; ++i) {
      if (ps.setIntnative(1, i) != 0) ++failed;
      if (ps.setStringnative(2, "row") != 0) ++failed;
      if (ps.executeUpdatenative(null) != 1) ++failed;
    }
    failures += failed;
    return THREADS.getCurrentThreadCpuTime() - t0;
  }

  public static long rows;
  static long sink;

  // Every row of the result set: nextnative, then getIntnative,
  // getStringnative and getDoublenative of its three columns.
  public static long read(JDBCResultSet rs) {
    long t0 = THREADS.getCurrentThreadCpuTime();
    long n = 0, sum = 0;
    while (rs.nextnative()) {
      sum += rs.getIntnative(1);
      sum += rs.getStringnative(2).length();
      sum += (long) rs.getDoublenative(3);
      ++n;
    }
    rows = n;
    sink = sum;
    return THREADS.getCurrentThreadCpuTime() - t0;
  }

  public static long bytes;

  // A long column's pieces through getBuffernative until null, each piece's
  // bytes taken as Java takes them (getBytes).
  public static long stream(JDBCStream stream) {
    long t0 = THREADS.getCurrentThreadCpuTime();
    long n = 0, sum = 0;
    for (Buffer piece; (piece = stream.getBuffernative()) != null; ) {
      byte[] b = piece.getBytes();
      n += b.length;
      sum += b.length > 0 ? b[b.length - 1] : 0;
      piece.COMClear();
    }
    bytes = n;
    sink = sum;
    return THREADS.getCurrentThreadCpuTime() - t0;
  }
}
