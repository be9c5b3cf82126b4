package gxexectest;

import com.tavoware.applogic.AppLogic;

/** Streams a greeting to the request's stream and answers 0. */
public class Greeter extends AppLogic {
  public Greeter() {}

  @Override
  protected int run() {
    return streamResultnative("hello from Java");
  }
}
