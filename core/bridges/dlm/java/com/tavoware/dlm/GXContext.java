package com.tavoware.dlm;

import com.tavoware.appevent.AppEvent;
import com.tavoware.appevent2.AppEventMgr;
import com.tavoware.data.DataConn;
import com.tavoware.data.Query;
import com.tavoware.datap.HierQuery;
import com.tavoware.loadq.DataConnSet;
import com.tavoware.mailbox.Mailbox;
import com.tavoware.security.Cred;
import com.tavoware.session.Session2wrap;
import com.tavoware.state.State2;
import com.tavoware.trans.Trans;
import com.tavoware.types.COM;
import com.tavoware.util.Order;

/**
 * The server's services for Java code that holds only the server context:
 * each native takes the context (a COM holding it) first and makes one call
 * of the base library's context function of its name. A COM that holds no
 * context answers null, 0, or the result code 0x8024000D.
 */
public final class GXContext {
  static {
    System.loadLibrary("jbdlm");
  }

  private GXContext() {}

  public static native int newRequestnative(COM context, String s1, COM com1, COM com2, int i1, int i2, int i3);
  public static native Order newRequestAsyncnative(COM context, String s1, COM com1, COM com2, int i1, int i2,
                                                   int i3);
  public static native int lognative(COM context, int i1, int i2, String s1);
  public static native DataConn createDataConnnative(COM context, int i1, int i2, COM com1);
  public static native Trans createTransnative(COM context);
  public static native Query createQuerynative(COM context);
  public static native HierQuery createHierQuerynative(COM context);
  public static native Session2wrap getSessionnative(COM context, int i1, String s1, String s2, COM com1);
  public static native int getSessionCountnative(COM context, int i1, String s1);
  public static native Session2wrap createSessionWithCBnative(COM context, int i1, int i2, String s1, String s2,
                                                              COM com1, String s3, int i3);
  public static native int destroySessionnative(COM context, String s1, String s2, COM com1);
  public static native State2 getStateTreeRootnative(COM context, int i1, String s1);
  public static native Cred authenticatenative(COM context, String s1, int i1, int i2, String s2, byte[] b1, int i3);
  public static native int isAuthorizednative(COM context, String s1, String s2, String s3, int i1, int i2, COM com1,
                                              COM com2);
  public static native int evalTemplateTilenative(COM context, String s1, COM com1, COM com2, COM com3, COM com4);
  public static native int evalTemplateTileBuffernative(COM context, byte[] b1, int i1, COM com1, COM com2, COM com3,
                                                        COM com4);
  public static native int evalTemplatenative(COM context, String s1, COM com1, COM com2, COM com3, COM com4);
  public static native int evalTemplateBuffernative(COM context, byte[] b1, int i1, COM com1, COM com2, COM com3,
                                                    COM com4);
  public static native String evalExpressionnative(COM context, String s1, int i1, COM com1, COM com2);
  public static native DataConnSet createDataConnSetnative(COM context, int i1);
  public static native HierQuery loadHierQuerynative(COM context, String s1, COM com1, int i1, COM com2);
  public static native Query loadQuerynative(COM context, String s1, String s2, int i1, COM com1);
  public static native Mailbox createMailboxnative(COM context, String s1, String s2, String s3, String s4);
  public static native AppEvent getAppEventnative(COM context);
  public static native AppEventMgr getAppEventMgrnative(COM context);
}
