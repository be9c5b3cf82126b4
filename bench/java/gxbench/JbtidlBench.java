package gxbench;

import com.tavoware.ejbc.IDLInterface;
import com.tavoware.ejbc.IDLInterfaceList;
import com.tavoware.ejbc.Method;
import com.tavoware.ejbc.MethodList;
import com.tavoware.ejbc.ParamList;
import com.tavoware.ejbc.Parameter;
import com.tavoware.ejbc.ParameterList;
import com.tavoware.ejbc.Parser;
import com.tavoware.ejbc.TranslationUnit;
import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;

// The Java walk of jbtidl_bench: every interface, method and parameter of
// the parsed unit taken from its list (elementAtnative), its name read
// (getNamenative, a parameter's getIdentifiernative), and the object given
// back (COMClear), as the C++ walk releases each wrapper. It gives the
// thread's CPU nanoseconds it took; the elements and the names' length sum
// in the fields below.
public final class JbtidlBench {
  private JbtidlBench() {}

  public static long elements;
  public static long letters;
  private static final ThreadMXBean THREADS = ManagementFactory.getThreadMXBean();

  // The process's parser with `file` parsed; null when it does not parse.
  public static Parser parse(String file) {
    Parser p = Parser.create();
    if (p == null) return null;
    p.getSwitchesnative().setSwitchnative(8, true);
    if (!p.setFilenative(file) || !p.syntaxPhasenative()) return null;
    return p;
  }

  public static long walk(Parser p) {
    long t0 = THREADS.getCurrentThreadCpuTime();
    long n = 0, sum = 0;
    TranslationUnit unit = p.getCurrentUnitnative();
    IDLInterfaceList interfaces = unit.getInterfacesnative();
    int count = interfaces.getSizenative();
    for (int i = 0; i < count; ++i) {
      IDLInterface item = interfaces.elementAtnative(i);
      sum += item.getNamenative().length();
      ++n;
      MethodList methods = item.getMethodsnative();
      int methodCount = methods.getSizenative();
      for (int m = 0; m < methodCount; ++m) {
        Method method = methods.elementAtnative(m);
        sum += method.getNamenative().length();
        ++n;
        ParameterList parameters = method.getParameterListnative();
        ParamList list = parameters.getParamListnative();
        int parameterCount = list.getSizenative();
        for (int k = 0; k < parameterCount; ++k) {
          Parameter parameter = list.elementAtnative(k);
          sum += parameter.getIdentifiernative().length();
          ++n;
          parameter.COMClear();
        }
        list.COMClear();
        parameters.COMClear();
        method.COMClear();
      }
      methods.COMClear();
      item.COMClear();
    }
    interfaces.COMClear();
    unit.COMClear();
    elements = n;
    letters = sum;
    return THREADS.getCurrentThreadCpuTime() - t0;
  }
}
