package gxexectest;

import com.tavoware.applogic.AppLogic;

/** Throws from its run. */
public class Thrower extends AppLogic {
  public Thrower() {}

  @Override
  protected int run() {
    throw new IllegalStateException("no stock");
  }
}
