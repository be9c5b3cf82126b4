package com.tavoware.odbc;

import com.tavoware.types.COM;

/** A Java object holding the timer callback of the ODBC driver's connection cache cleaner (IGXEventTimerCallback). */
public class ConnCacheCB extends COM {
  static {
    System.loadLibrary("jbodbc");
  }

  public ConnCacheCB() {}

  public native int executenative();
}
