package com.tavoware.applogic;

import com.tavoware.types.COM;

/** Template data built in Java: rows of a named group (the base library's GXTemplateDataBasic). */
public class TemplateDataBasic extends COM {
  static {
    System.loadLibrary("jbapplogic");
  }

  /** A new COM holding new native template data of that name, or null. */
  public static native COM nativeCreate(String name);

  public TemplateDataBasic(String name) {
    COM made = nativeCreate(name);
    if (made != null) {
      takenative(made);
      made.COMClear();
    }
  }

  /** Takes the pointer of a COM that nativeCreate gave (the constructor does): 0, or 0x8024000D when this one holds one already. */
  public native int takenative(COM made);

  /** Appends a row in the template data's text form. */
  public native int rowAppendnative(String row);

  /** Appends a group (null passes a null group). */
  public native int groupAppendnative(TemplateDataBasic group);
}
