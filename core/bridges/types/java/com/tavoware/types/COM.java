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

  public COM() {
    CLEANER.register(this, held);
  }

  /** Takes one more reference on the pointer: 0, or -1 without a pointer. */
  public native int COMAddRef();

  /** Gives one held reference back (the last one drops the pointer): 0, or -1 when none is held. */
  public native int COMDecRef();

  /** Gives every held reference back and drops the pointer: always 0. */
  public native int COMClear();

  /** The pointer and the number of references held on it. */
  static final class Held implements Runnable {
    long pointer;
    int count;

    @Override
    public void run() {
      releaseHeld(this);
    }
  }

  private static native void releaseHeld(Held held);
}
