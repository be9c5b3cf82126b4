package com.tavoware.applogic;

import com.tavoware.types.COM;

/** A template map built in Java: names and their buffers (the base library's GXTemplateMapBasic). */
public class TemplateMapBasic extends COM {
  static {
    System.loadLibrary("jbapplogic");
  }

  /** A new COM holding a new native map, or null. */
  public static native COM nativeCreate();

  public TemplateMapBasic() {
    COM made = nativeCreate();
    if (made != null) {
      takenative(made);
      made.COMClear();
    }
  }

  /** Takes the pointer of a COM that nativeCreate gave (the constructor does): 0, or 0x8024000D when this one holds one already. */
  public native int takenative(COM made);

  /** Puts the buffer (a com.tavoware.util.Buffer) under the name: the map's result code. */
  public native int putnative(String name, COM buffer);
}
