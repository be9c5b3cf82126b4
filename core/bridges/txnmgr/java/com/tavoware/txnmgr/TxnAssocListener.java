package com.tavoware.txnmgr;

import com.tavoware.types.COM;

/**
 * A Java object holding a native association listener, its completion events (IGXTxnListener) and its associations
 * (IGXTxnAssocListener). The committed flag is the int's low byte, sign-extended.
 */
public class TxnAssocListener extends COM {
  static {
    System.loadLibrary("jbtxnmgr");
  }

  public TxnAssocListener() {}

  public native int beforeCompletionnative(int int1);
  public native int afterCompletionnative(int int1, int int2);
  public native int afterFinishnative(int int1);
  public native int afterAssociationnative(int int1, COM com1);
}
