package com.tavoware.conn;

import com.tavoware.types.COM;

/** A Java object holding the connection manager as a source of notices (IGXNotifySource). */
public class ConnMgrNS extends COM {
  static {
    System.loadLibrary("jbconn");
  }

  public ConnMgrNS() {}

  public native int addNotifynative(COM com1, int i1, int i2, int i3);
  public native int delNotifynative(int i1);
}
