package com.tavoware.tmpl;

import com.tavoware.types.COM;

/**
 * Template data written in Java. A new object makes the native template
 * data that calls it and holds it: pass the object itself where template
 * data is asked for. The template engine calls it on whatever thread
 * generates the page. An exception of isEmpty or moveNext ends the tile
 * (the engine sees a failure); one of getValuewrap an empty cell.
 */
public abstract class TemplateDataWrap extends COM {
  static {
    System.loadLibrary("jbtmpl");
  }

  /** A new COM holding the native template data of `data` (which holds it too when it holds nothing yet), or null. */
  public static native COM nativeCreate(TemplateDataWrap data);

  protected TemplateDataWrap() {
    COM made = nativeCreate(this);
    if (made != null) made.COMClear();
  }

  /** Whether the group has no current row. */
  public abstract boolean isEmpty(String group);

  /** To the group's next row: 0, or nonzero when there is none. */
  public abstract int moveNext(String group);

  /** The value of a name as a COM holding a buffer (com.tavoware.util.Buffer), or null. */
  public abstract COM getValuewrap(String name);
}
