package com.tavoware.applogic;

import com.tavoware.data.DataConn;
import com.tavoware.data.Query;
import com.tavoware.datap.HierQuery;
import com.tavoware.loadq.DataConnSet;
import com.tavoware.types.COM;
import com.tavoware.util.Order;
import com.tavoware.util.Stream;
import com.tavoware.util.ValList;

/**
 * An AppLogic written in Java. The engine runs it through {@link #execute};
 * the subclass's {@link #run} reaches the server's services through the
 * natives below, each one call of the object's native peer (IGXAppLogic),
 * made at the first {@code executeBefore} or {@code executeAfter}.
 */
public class AppLogic extends COM {
  static {
    System.loadLibrary("jbapplogic");
  }

  public AppLogic() {}

  /**
   * The run's input and output value lists (null when the engine passed none)
   * and its context, for {@link #run}: {@link #execute} sets them before the
   * run and clears them after it.
   */
  protected ValList valIn, valOut;
  protected COM context;

  /** The work of one run, which a subclass writes: its result code (this one does nothing). */
  protected int run() {
    return 0;
  }

  /** One run: the peer keeps the arguments, {@link #run} works on them, the peer gives them up. */
  public final int execute(int flags, COM input, COM output, COM extra, int a, int b, int c, COM context, COM request) {
    valIn = input instanceof ValList ? (ValList) input : null;
    valOut = output instanceof ValList ? (ValList) output : null;
    this.context = context;
    try {
      int result = executeBefore(flags, input, output, extra, a, b, c, context, request);
      if (result == 0) result = run();
      return executeAfter(flags, input, output, extra, a, b, c, context, request, result);
    } finally {
      valIn = valOut = null;
      this.context = null;
    }
  }

  public native int executeBefore(int flags, COM input, COM output, COM extra, int a, int b, int c, COM context,
                                  COM request);
  public native int executeAfter(int flags, COM input, COM output, COM extra, int a, int b, int c, COM context,
                                 COM request, int result);

  public native int newRequestnative(String s1, COM com1, COM com2, int i1, int i2, int i3);
  public native Order newRequestAsyncnative(String s1, COM com1, COM com2, int i1, int i2, int i3);
  public native int streamResultHeadernative(String s1);
  public native int streamResultnative(String s1);
  public native int streamResultBinarynative(byte[] b1, int i1, int i2);
  public native int resultnative(COM com1, String s1);
  public native int setVariablenative(COM com1, String s1, String s2, int i1, String s3, String s4, boolean z1);
  public native int setCacheCriterianative(int i1, int i2, String s1);
  public native boolean isCachednative();
  public native int skipCachenative();
  public native int deleteCachenative(String s1);
  public native int removeCachedResultnative(String s1, COM com1);
  public native int removeAllCachedResultsnative(String s1);
  public native int lognative(int i1, int i2, String s1);
  public native int evalTemplatenative(String s1, COM com1, COM com2, COM com3, COM com4);
  public native int evalTemplateBuffernative(byte[] b1, int i1, COM com1, COM com2, COM com3, COM com4);
  public native DataConn createDataConnnative(int i1, int i2, COM com1, COM com2);
  public native com.tavoware.trans.Trans createTransnative();
  public native Query createQuerynative();
  public native HierQuery createHierQuerynative();
  public native com.tavoware.session.Session2wrap getSessionnative(int i1, String s1, COM com1);
  public native com.tavoware.session.Session2wrap createSessionnative(int i1, int i2, String s1, String s2, COM com1);
  public native int destroySessionnative(COM com1);
  public native int saveSessionnative(COM com1);
  public native com.tavoware.state.State2 getStateTreeRootnative(int i1, String s1);
  public native int setAppLogicConfignative(String s1, String s2);
  public native String getAppLogicConfignative(String s1);
  public native int setAppLogicStreamnative(int i1, COM com1);
  public native Stream getAppLogicStreamnative(int i1);
  public native com.tavoware.security.Cred authenticatenative(String s1, int i1, int i2, String s2, byte[] b1, int i3);
  public native int isAuthorizednative(String s1, String s2, String s3, int i1, int i2, COM com1, COM com2);
  public native int loginSessionnative(String s1, int i1, int i2, String s2, byte[] b1, int i3);
  public native int logoutSessionnative(int i1);
  public native com.tavoware.security.Cred getSessionCrednative(int i1);
  public native int evalOutputnative(String s1, COM com1, COM com2, COM com3, COM com4);
  public native String evalExpressionnative(String s1, int i1, COM com1, COM com2);
  public native DataConnSet createDataConnSetnative(int i1);
  public native HierQuery loadHierQuerynative(String s1, COM com1, int i1, COM com2);
  public native Query loadQuerynative(String s1, String s2, int i1, COM com1);
  public native com.tavoware.mailbox.Mailbox createMailboxnative(String s1, String s2, String s3, String s4);
  public native com.tavoware.appevent.AppEvent getAppEventnative();
  public native com.tavoware.session.Session2wrap createSessionWithCBnative(int i1, int i2, String s1, String s2,
                                                                            COM com1, String s3, int i3);
  public native int setSessionVisibilitynative(String s1, String s2, boolean z1);
}
