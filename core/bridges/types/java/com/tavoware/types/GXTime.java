package com.tavoware.types;

/** The native record of the same name, field for field. */
public class GXTime {
  public int hour;
  public int minute;
  public int second;

  public GXTime() {}
}
