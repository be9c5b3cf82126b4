package com.tavoware.tmpl;

import com.tavoware.IObject;
import com.tavoware.types.COM;

/**
 * A template map written in Java. A new object makes the native template
 * map that calls it and holds it: pass the object itself where a map is
 * asked for. An exception of getwrap gives no value.
 */
public abstract class TemplateMapWrap extends COM {
  static {
    System.loadLibrary("jbtmpl");
  }

  /** A new COM holding the native template map of `map` (which holds it too when it holds nothing yet), or null. */
  public static native COM nativeCreate(TemplateMapWrap map);

  protected TemplateMapWrap() {
    COM made = nativeCreate(this);
    if (made != null) made.COMClear();
  }

  /** The value of a name as a COM holding a buffer, or null; the two objects are always null. */
  public abstract COM getwrap(String name, IObject data, IObject reserved);
}
