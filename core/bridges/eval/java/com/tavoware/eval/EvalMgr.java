package com.tavoware.eval;

import com.tavoware.types.COM;

/** A Java object holding the evaluator (IGXEvalMgr). */
public class EvalMgr extends COM {
  static {
    System.loadLibrary("jbeval");
  }

  public EvalMgr() {}

  public native int evalnative(String s1, int i1, int i2, int i3, COM com1, COM com2, COM com3, int i4, int i5, int i6, int i7);
  public native COM getAdminnative(COM com1);
}
