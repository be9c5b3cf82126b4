package com.tavoware.conn;

import com.tavoware.types.COM;

/** A Java object holding the connection manager's event manager holder (IGXEventMgrClient). */
public class ConnMgrEMC extends COM {
  static {
    System.loadLibrary("jbconn");
  }

  public ConnMgrEMC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
