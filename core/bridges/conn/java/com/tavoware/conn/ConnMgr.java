package com.tavoware.conn;

import com.tavoware.types.COM;
import com.tavoware.types.makeConnIConnMgr;

/** A Java object holding the connection manager between engines (IGXConnMgr). */
public class ConnMgr extends COM {
  static {
    System.loadLibrary("jbconn");
  }

  public ConnMgr() {}

  public native int shutdownnative();
  public native ConnAccept makeConnAcceptnative(int i1);
  public native makeConnIConnMgr makeConnnative(int i1, int i2);
}
