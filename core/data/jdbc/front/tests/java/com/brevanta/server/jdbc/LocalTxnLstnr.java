package com.brevanta.server.jdbc;

// The listener class as the front end's tests script it: transactions with an
// even id may commit, 13 throws, and afterFinish fails for 5.
public final class LocalTxnLstnr {
  private static int last = -1;

  private LocalTxnLstnr() {}

  public static boolean beforeCompletion(int tid) {
    if (tid == 13) throw new IllegalStateException("synchronisation failed for " + tid);
    return tid % 2 == 0;
  }

  public static void afterCompletion(int tid, boolean committed) { last = tid * 10 + (committed ? 1 : 0); }

  public static int afterFinish(int tid) { return tid == 5 ? 5 : 0; }

  // The last afterCompletion: tid * 10 + committed.
  public static int last() { return last; }
}
