package com.tavoware.conn;

import com.tavoware.types.COM;

/** A Java object holding the connection manager's thread module holder (IGXModuleThreadClient). */
public class ConnMgrTC extends COM {
  static {
    System.loadLibrary("jbconn");
  }

  public ConnMgrTC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
