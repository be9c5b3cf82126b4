package gxdemotest;

import com.tavoware.applogic.AppLogic;

/** A page that takes 20 s, longer than the engines wait for its reply: counted in "ran-sleeps". */
public class SleepsPastTheReply extends AppLogic {
  public SleepsPastTheReply() {}

  @Override
  protected int run() {
    Runs.count("ran-sleeps");
    try {
      Thread.sleep(20000);
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
    }
    return 0;
  }
}
