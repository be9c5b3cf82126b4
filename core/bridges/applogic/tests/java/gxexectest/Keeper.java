package gxexectest;

import com.tavoware.applogic.AppLogic;
import com.tavoware.types.GXVAL;

/**
 * Streams which input wrapper it was given (its identity) and the input's
 * "n", as "identity:n;", and answers 0.
 */
public class Keeper extends AppLogic {
  public Keeper() {}

  @Override
  protected int run() {
    GXVAL n = valIn.getValue("n");
    Object text = n == null || n.value == null ? null : n.value.pstrVal();
    return streamResultnative(System.identityHashCode(valIn) + ":" + text + ";");
  }
}
