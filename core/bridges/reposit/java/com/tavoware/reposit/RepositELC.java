package com.tavoware.reposit;

import com.tavoware.types.COM;

/** A Java object holding the result cache module's event log holder (IGXEventLogClient). */
public class RepositELC extends COM {
  static {
    System.loadLibrary("jbreposit");
  }

  public RepositELC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
