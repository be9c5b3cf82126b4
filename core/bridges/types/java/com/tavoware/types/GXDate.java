package com.tavoware.types;

/** The native record of the same name, field for field. */
public class GXDate {
  public int year;
  public int month;
  public int day;

  public GXDate() {}
}
