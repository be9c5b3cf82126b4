package com.tavoware.odbc;

import com.tavoware.types.COM;

/** A Java object holding the ODBC driver's transaction resource (IGXTransResource). */
public class DSODBCTransRes extends COM {
  static {
    System.loadLibrary("jbodbc");
  }

  public DSODBCTransRes() {}

  public native int preparenative();
  public native int commitnative();
  public native int rollbacknative();
}
