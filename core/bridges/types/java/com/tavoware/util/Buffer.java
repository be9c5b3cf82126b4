package com.tavoware.util;

import com.tavoware.types.COM;

/** A Java object holding a byte buffer (IGXBuffer). */
public class Buffer extends COM {
  static {
    System.loadLibrary("jbutil");
  }

  public Buffer() {}

  /** A new buffer holding a copy of the bytes (empty for null); null when memory runs out. */
  public static native Buffer create(byte[] bytes);

  /** A copy of the buffer's bytes; null for an object without a buffer. */
  public native byte[] getBytes();
}
