package com.tavoware.eval;

import com.tavoware.types.COM;

/** A Java object holding the evaluator module's event log holder (IGXEventLogClient). */
public class EvalModuleELC extends COM {
  static {
    System.loadLibrary("jbeval");
  }

  public EvalModuleELC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
