package gxexectest;

import com.tavoware.applogic.AppLogic;

/** An AppLogic without a constructor of no arguments. */
public class NoDefault extends AppLogic {
  public NoDefault(int n) {}
}
