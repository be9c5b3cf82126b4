package gxbench;

import com.tavoware.req.ReqMgr;
import com.tavoware.req.RequestAdmin;
import com.tavoware.tmpl.TemplateDataWrap;
import com.tavoware.types.COM;
import com.tavoware.types.GUID;
import com.tavoware.types.GXRequestID;
import com.tavoware.util.Buffer;
import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;
import java.nio.charset.StandardCharsets;

// The Java sides of jbtmpl_bench: template data of the benchmark page (a
// title and a group "rows" of five fields, each value a Buffer made once,
// as the C++ prepared rows hold theirs), and a loop of request natives that
// gives the thread's CPU nanoseconds it took.
public final class TmplBench {
  private TmplBench() {}

  private static final ThreadMXBean THREADS = ManagementFactory.getThreadMXBean();
  static long sink;

  public static final class PageRows extends TemplateDataWrap {
    private final Buffer title;
    private final Buffer[][] cells;
    private int row;

    // `values`: row after row, the five fields of each.
    public PageRows(String title, String[] values) {
      this.title = Buffer.create(title.getBytes(StandardCharsets.UTF_8));
      cells = new Buffer[values.length / 5][5];
      for (int i = 0; i < values.length; ++i)
        cells[i / 5][i % 5] = Buffer.create(values[i].getBytes(StandardCharsets.UTF_8));
    }

    public void rewind() { row = 0; }

    @Override
    public boolean isEmpty(String group) { return !group.equals("rows") || row >= cells.length; }

    @Override
    public int moveNext(String group) {
      if (!group.equals("rows") || row >= cells.length) return -1;
      return ++row < cells.length ? 0 : -1;
    }

    @Override
    public COM getValuewrap(String name) {
      switch (name) {
        case "title": return title;
        case "id": return cell(0);
        case "name": return cell(1);
        case "email": return cell(2);
        case "city": return cell(3);
        case "amount": return cell(4);
        default: return null;
      }
    }

    private COM cell(int field) { return row < cells.length ? cells[row][field] : null; }
  }

  // n requests made, their ids read, killed and let go.
  public static long requests(ReqMgr manager, GUID classId, int n) {
    long t0 = THREADS.getCurrentThreadCpuTime();
    long sum = 0;
    for (int i = 0; i < n; ++i) {
      RequestAdmin r = manager.newRequestnative(classId, 0, 0, null, null, null, null, 0, 0);
      GXRequestID id = r.getIDnative();
      sum += id.low + r.killnative(0);
      r.COMClear();
    }
    sink = sum;
    return THREADS.getCurrentThreadCpuTime() - t0;
  }
}
