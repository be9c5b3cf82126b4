package com.tavoware.odbc;

import com.tavoware.types.COM;

/** A Java object holding the ODBC driver module's event manager holder (IGXEventMgrClient). */
public class DSODBCModEMC extends COM {
  static {
    System.loadLibrary("jbodbc");
  }

  public DSODBCModEMC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
