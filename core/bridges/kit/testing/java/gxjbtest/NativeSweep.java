package gxjbtest;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * Calls every native instance method that an object's class declares, with
 * null, zero and false arguments, and tells what each answered: a line
 * "method=answer" a native, sorted, where the answer is "null", "false",
 * "0.0", a number in decimal, "object" for any other object, or "threw"
 * and the exception (a native that is not bound throws an
 * UnsatisfiedLinkError). {@link #sweepStatic} does the same for the static
 * natives of a class, with a given first argument.
 */
public final class NativeSweep {
  private NativeSweep() {}

  public static String[] sweep(Object target) {
    return lines(target.getClass(), target, false, null);
  }

  public static String[] sweepStatic(Class<?> cls, Object first) {
    return lines(cls, null, true, first);
  }

  private static String[] lines(Class<?> cls, Object target, boolean statics, Object first) {
    List<String> out = new ArrayList<>();
    for (Method m : cls.getDeclaredMethods()) {
      int mod = m.getModifiers();
      if (!Modifier.isNative(mod) || Modifier.isStatic(mod) != statics) continue;
      Class<?>[] types = m.getParameterTypes();
      Object[] args = new Object[types.length];
      for (int i = 0; i < types.length; ++i) args[i] = zero(types[i]);
      if (statics && types.length > 0 && types[0].isInstance(first)) args[0] = first;
      String answer;
      try {
        answer = describe(m.invoke(target, args));
      } catch (InvocationTargetException e) {
        answer = "threw " + e.getCause();
      } catch (ReflectiveOperationException e) {
        answer = "threw " + e;
      }
      out.add(m.getName() + "=" + answer);
    }
    String[] lines = out.toArray(new String[0]);
    Arrays.sort(lines);
    return lines;
  }

  private static Object zero(Class<?> type) {
    if (type == int.class) return 0;
    if (type == long.class) return 0L;
    if (type == double.class) return 0.0;
    if (type == float.class) return 0.0f;
    if (type == boolean.class) return false;
    if (type == short.class) return (short) 0;
    if (type == byte.class) return (byte) 0;
    if (type == char.class) return (char) 0;
    return null;
  }

  private static String describe(Object r) {
    if (r == null) return "null";
    if (r instanceof Boolean || r instanceof Number) return r.toString();
    return "object";
  }
}
