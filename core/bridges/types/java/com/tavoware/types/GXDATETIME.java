package com.tavoware.types;

/** The native record of the same name, field for field. */
public class GXDATETIME {
  public int year;
  public int month;
  public int day;
  public int hour;
  public int minute;
  public int second;
  public int millisecond;
  public int zone;

  public GXDATETIME() {}
}
