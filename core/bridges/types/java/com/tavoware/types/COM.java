package com.tavoware.types;

import java.lang.ref.Cleaner;

/**
 * A Java object that stands for a native interface pointer. Every Java
 * class that wraps a native object derives from it. The object holds a
 * counted number of references on its pointer: the one it was made with,
 * and one more for each {@link #COMAddRef}. {@link #COMDecRef} gives one
 * back, {@link #COMClear} all of them; an object that becomes unreachable
 * while it still holds some gives them back through a cleaner.
 */
public class COM {
  static {
    System.loadLibrary("jbtypes");
  }

  private static final Cleaner CLEANER = Cleaner.create();

  // The native IUnknown pointer (0: none). Native code reads and changes it,
  // and the count below, under the process's guard of that pointer.
  long pointer;
  // What this object holds, kept apart so that the cleaner can give it back.
  final Held held = new Held();
  // The cleaner's registration while this object may hold references. A
  // COMClear that gave everything back cancels it, so that an object cleared
  // by its user is not left for the collector's reference processing; native
  // code that makes the object hold a pointer again registers it again
  // (watched tells it whether it must).
  private Cleaner.Cleanable cleanable;
  boolean watched;

  public COM() {
    // Nothing else sees the object yet: no lock needed.
    cleanable = CLEANER.register(this, held);
    watched = true;
  }

  /** Registers this object with the cleaner, unless it is. */
  synchronized void watch() {
    if (cleanable != null) return;
    held.off = false;
    cleanable = CLEANER.register(this, held);
    watched = true;
  }

  /** Cancels the registration while nothing is held. */
  synchronized void unwatch() {
    if (cleanable == null || held.pointer != 0) return;
    held.off = true;  // the clean below runs nothing
    cleanable.clean();
    cleanable = null;
    watched = false;
  }

  /** Takes one more reference on the pointer: 0, or -1 without a pointer. */
  public native int COMAddRef();

  /** Gives one held reference back (the last one drops the pointer): 0, or -1 when none is held. */
  public native int COMDecRef();

  /** Gives every held reference back and drops the pointer: always 0. */
  public int COMClear() {
    clearHeld();
    // Nothing is held now: the cleaner need not look after the object.
    if (watched) unwatch();
    return 0;
  }

  private native void clearHeld();

  /** The pointer and the number of references held on it. */
  static final class Held implements Runnable {
    long pointer;
    int count;
    // A cancelled registration's action does nothing.
    volatile boolean off;

    @Override
    public void run() {
      if (!off) releaseHeld(this);
    }
  }

  private static native void releaseHeld(Held held);
}
