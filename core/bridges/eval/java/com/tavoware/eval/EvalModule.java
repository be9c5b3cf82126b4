package com.tavoware.eval;

import com.tavoware.types.COM;

/** A Java object holding the evaluator module (IGXModuleEval). */
public class EvalModule extends COM {
  static {
    System.loadLibrary("jbeval");
  }

  public EvalModule() {}

  public native COM createEvalMgrnative();
}
