package gxdemotest;

import com.tavoware.applogic.AppLogic;

/** A page that ends its VM, and so its engine, at once, as a crash of the VM would: counted in "ran-halts". */
public class HaltsItsEngine extends AppLogic {
  public HaltsItsEngine() {}

  @Override
  protected int run() {
    Runs.count("ran-halts");
    Runtime.getRuntime().halt(9);
    return 0;
  }
}
