package com.tavoware.odbc;

import com.tavoware.types.COM;

/** A Java object holding the ODBC driver module's event log holder (IGXEventLogClient). */
public class DSODBCModuleELC extends COM {
  static {
    System.loadLibrary("jbodbc");
  }

  public DSODBCModuleELC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
