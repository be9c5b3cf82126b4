package gxkittest;

import com.tavoware.types.COM;
import com.tavoware.types.Creator;
import com.tavoware.types.GUID;
import com.tavoware.types.GXVAL;
import com.tavoware.types.GXVALtag;

// Java objects and checks that the helper tests reach.
public final class KitProbe {
  private KitProbe() {}

  public static String euro() { return "\u20ac"; }

  public static String withNul() { return "a\u0000b"; }

  // A GXVAL of a byte block of n bytes (byte i is i & 0x7f), and its length back.
  public static GXVAL blob(int n) {
    byte[] bytes = new byte[n];
    for (int i = 0; i < n; ++i) bytes[i] = (byte) (i & 0x7f);
    GXVALtag tag = new GXVALtag();
    tag.type = 65;
    tag.pbyteVal(bytes);
    GXVAL v = new GXVAL();
    v.type = 65;
    v.value = tag;
    return v;
  }

  public static int blobLength(GXVAL v) {
    byte[] bytes = v.value.pbyteVal();
    return bytes == null ? -1 : bytes.length;
  }

  // A type-13 value holding an object that is no COM.
  public static GXVAL unknownOf(Object o) {
    GXVALtag tag = new GXVALtag();
    tag.type = 13;
    tag.punkVal(o);
    GXVAL v = new GXVAL();
    v.type = 13;
    v.value = tag;
    return v;
  }

  public static GXVAL withoutValue() {
    GXVAL v = new GXVAL();
    v.type = 3;
    return v;
  }

  public static GUID guidWithData4(int length) {
    GUID g = new GUID();
    g.Data4 = length < 0 ? null : new byte[length];
    return g;
  }

  public static Object plainObject() { return new Object(); }

  public static int twins() { return Creator.size(); }

  public static String className(Object o) { return o == null ? "null" : o.getClass().getName(); }

  public static double ratio(double a, float b) { return a / b; }

  public static final class Thrower {
    public Thrower() { throw new IllegalStateException("constructor failure"); }
  }

  // A wrapper class of its own, as bridges derive them from COM.
  public static class Wrap extends COM {
    public Wrap() {}
  }
}
