package com.tavoware.txnmgr;

import com.tavoware.types.COM;

/** A Java object holding which objects took part in which transactions (IGXTxnAssocMgr). */
public class TxnAssocMgr extends COM {
  static {
    System.loadLibrary("jbtxnmgr");
  }

  public TxnAssocMgr() {}

  public native int txnAssociatednative(int int1, COM com1);
  public native int registerListenernative(COM com1);
  public native int getAssociatedTidnative(COM com1);
}
