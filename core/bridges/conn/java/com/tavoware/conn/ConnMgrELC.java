package com.tavoware.conn;

import com.tavoware.types.COM;

/** A Java object holding the connection manager's event log holder (IGXEventLogClient). */
public class ConnMgrELC extends COM {
  static {
    System.loadLibrary("jbconn");
  }

  public ConnMgrELC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
