package gxbench;

import com.tavoware.applogic.AppLogic;
import com.tavoware.types.COM;

// The Java loops of jbapplogic_bench: n calls of one AppLogic native on an
// AppLogic whose run has begun; each answers how many calls failed.
public final class JbapplogicBench {
  private JbapplogicBench() {}

  public static int stream(AppLogic logic, String text, int n) {
    int failures = 0;
    for (int i = 0; i < n; ++i)
      if (logic.streamResultnative(text) != 0) ++failures;
    return failures;
  }

  static int sink;

  public static int eval(AppLogic logic, String expression, COM data, int n) {
    int failures = 0, length = 0;
    for (int i = 0; i < n; ++i) {
      String value = logic.evalExpressionnative(expression, 1, data, null);
      if (value == null) ++failures;
      else length += value.length();
    }
    sink = length;
    return failures;
  }
}
