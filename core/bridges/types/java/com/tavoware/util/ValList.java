package com.tavoware.util;

import com.tavoware.types.COM;
import com.tavoware.types.GXVAL;

/** A Java object holding a list of named, typed values (IGXValList). */
public class ValList extends COM {
  static {
    System.loadLibrary("jbutil");
  }

  public ValList() {}

  /** A new empty list; null when memory runs out. */
  public static native ValList create();

  /** Stores a copy of the value under the name: the list's result code. */
  public native int setValue(String name, GXVAL value);

  /** A copy of the value of the name, or null when there is none (or of a type Java cannot hold). */
  public native GXVAL getValue(String name);

  /** The names in the list's order, then a null element; null for an object without a list. */
  public native String[] names();
}
