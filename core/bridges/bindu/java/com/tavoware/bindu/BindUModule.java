package com.tavoware.bindu;

import com.tavoware.types.COM;

/** A Java object holding the unit binder's module (IGXModule). */
public class BindUModule extends COM {
  static {
    System.loadLibrary("jbbindu");
  }

  public BindUModule() {}

  public native int initnative(COM com1);
  public native int uninitnative(COM com1);
}
