package com.tavoware;

import java.util.ArrayList;
import java.util.List;

/**
 * Clean-up actions that native code sets off: {@link #createCOMTrigger}
 * gives the cleaner a native trigger object, whose last release (by
 * whichever side drops it last) calls {@link #clearAllNow}.
 */
public class JavaCleaner {
  static {
    System.loadLibrary("jbcleaner");
  }

  // The native trigger (an IUnknown*; 0 when it could not be made).
  long trigger;
  private final List<Runnable> actions = new ArrayList<>();

  public JavaCleaner() {}

  /** Makes the trigger and stores it in this object: always 0. */
  public native int createCOMTrigger();

  /** The trigger's pointer, for native code to hold. */
  public long trigger() {
    return trigger;
  }

  public synchronized void add(Runnable action) {
    actions.add(action);
  }

  /** Runs and forgets every action: how many ran. */
  public int clearAllNow() {
    List<Runnable> now;
    synchronized (this) {
      now = new ArrayList<>(actions);
      actions.clear();
    }
    for (Runnable action : now) action.run();
    return now.size();
  }
}
