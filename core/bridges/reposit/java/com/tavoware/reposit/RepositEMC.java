package com.tavoware.reposit;

import com.tavoware.types.COM;

/** A Java object holding the result cache module's event manager holder (IGXEventMgrClient). */
public class RepositEMC extends COM {
  static {
    System.loadLibrary("jbreposit");
  }

  public RepositEMC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
