package com.tavoware.bindu;

import com.tavoware.types.COM;
import com.tavoware.types.GUID;
import com.tavoware.types.bindDataIBinder;

/** A Java object holding the unit binder (IGXBinder). */
public class BinderU extends COM {
  static {
    System.loadLibrary("jbbindu");
  }

  public BinderU() {}

  public native COM bindnative(GUID g1, int i1, int i2, COM com1);
  public native bindDataIBinder bindDatanative(GUID g1, int i1, int i2, int i3, COM com1);
}
