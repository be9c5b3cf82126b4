package com.tavoware.conn;

import com.tavoware.types.COM;

/** A Java object holding the engine's connection module (IGXModuleConn). */
public class ConnModule extends COM {
  static {
    System.loadLibrary("jbconn");
  }

  public ConnModule() {}

  public native ConnMgr createConnMgrnative();
}
