package com.tavoware.types;

/** The native record of the same name, field for field. */
public class GXRequestID {
  public int low;
  public int high;

  public GXRequestID() {}
}
