package com.tavoware.odbc;

import com.tavoware.reqstep.RequestStep;
import com.tavoware.types.COM;

/** A Java object holding a request step of the ODBC driver (IGXRequestStep). */
public class DSODBCStep extends COM {
  static {
    System.loadLibrary("jbodbc");
  }

  public DSODBCStep() {}

  public native int execStepnative(COM com1);
  public native RequestStep nextStepnative(COM com1);
  public native int nextStepInitnative(COM com1);
}
