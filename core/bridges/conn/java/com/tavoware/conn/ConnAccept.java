package com.tavoware.conn;

import com.tavoware.types.COM;

/** A Java object holding a listener (IGXConnAccept). */
public class ConnAccept extends COM {
  static {
    System.loadLibrary("jbconn");
  }

  public ConnAccept() {}

  public native int closenative();
  public native Conn acceptnative();
}
