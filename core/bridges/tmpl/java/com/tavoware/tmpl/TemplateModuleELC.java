package com.tavoware.tmpl;

import com.tavoware.types.COM;

/** A Java object holding the template module's event log holder (IGXEventLogClient). */
public class TemplateModuleELC extends COM {
  static {
    System.loadLibrary("jbtmpl");
  }

  public TemplateModuleELC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
