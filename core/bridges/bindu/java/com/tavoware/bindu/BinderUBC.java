package com.tavoware.bindu;

import com.tavoware.types.COM;

/** A Java object holding the unit binder's holder of the binder it chains to (IGXBinderClient). */
public class BinderUBC extends COM {
  static {
    System.loadLibrary("jbbindu");
  }

  public BinderUBC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
