package gxrloptest;

import com.tavoware.IObject;

/** A key: its hint, and whether the policy throws when matching for it. */
public class TestKey implements IObject {
  public final String hint;
  public final boolean boom;

  public TestKey(String hint, boolean boom) {
    this.hint = hint;
    this.boom = boom;
  }
}
