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

  /** Runs the AppLogic of that name (or "{class id}") with the input and output lists and waits for it: its result. */
  public static native int newRequestnative(COM context, String name, COM input, COM output, int a, int b,
                                            int flags);
  /** Starts the AppLogic of that name and answers the order to wait on, or null. */
  public static native Order newRequestAsyncnative(COM context, String name, COM input, COM output, int a, int b,
                                                   int flags);
  /** Logs the text in the engine's log with a severity (Constants.LOG_*) and a category. */
  public static native int lognative(COM context, int severity, int category, String text);
  /** A classic connection: Constants.DATA_* flags, a Constants.DRIVER_* driver, its properties ("DSN", "DB" ...). */
  public static native DataConn createDataConnnative(COM context, int flags, int driver, COM properties);
  /** A new transaction of the one-resource coordinator ("IID_IGXModuleTrans"), or null. */
  public static native Trans createTransnative(COM context);
  /** A new classic query object, or null. */
  public static native Query createQuerynative(COM context);
  /** A new hierarchical query, or null. */
  public static native HierQuery createHierQuerynative(COM context);
  /** The session of the application with that id (an id generator, or null for the module's own), or null. */
  public static native Session2wrap getSessionnative(COM context, int flags, String application, String sessionId,
                                                     COM idGenerator);
  /** How many sessions the application has (flags: Constants.SESSION_* where they are kept); 0 on failure. */
  public static native int getSessionCountnative(COM context, int flags, String application);
  /**
   * A new session of the application (Constants.SESSION_* flags, its time-out in seconds, an id or null for a
   * new one, an id generator or null) whose expiry triggers the application event of that name with its flags.
   */
  public static native Session2wrap createSessionWithCBnative(COM context, int flags, int timeout, String application,
                                                              String sessionId, COM idGenerator, String eventName,
                                                              int eventFlags);
  /** Destroys the application's session of that id. */
  public static native int destroySessionnative(COM context, String application, String sessionId, COM idGenerator);
  /** The state tree of that name, made with the Constants.STATE_* flags when it is not there; null on failure. */
  public static native State2 getStateTreeRootnative(COM context, int flags, String name);
  /**
   * A credential for the user when the password is the user's: {@code method} "password" (or null), the
   * password's first {@code length} bytes; null when the login is refused.
   */
  public static native Cred authenticatenative(COM context, String user, int r1, int r2, String method,
                                               byte[] password, int length);
  /** Whether the credential (or the principal) has the right on the ACL of the domain: 1 granted, 2 refused, 4 no decision, 0 on failure. */
  public static native int isAuthorizednative(COM context, String domain, String acl, String right, int r1, int r2,
                                              COM cred, COM principal);
  /** Renders the template file (TEMPLATE\PATH) with the data and map into the stream as a tile, with the options. */
  public static native int evalTemplateTilenative(COM context, String path, COM data, COM map, COM stream,
                                                  COM options);
  /** Renders {@code length} bytes of template text from the array as a tile. */
  public static native int evalTemplateTileBuffernative(COM context, byte[] template, int length, COM data, COM map,
                                                        COM stream, COM options);
  /** Renders the template file (TEMPLATE\PATH) with the data and map into the stream, with the options (a ValList or null). */
  public static native int evalTemplatenative(COM context, String path, COM data, COM map, COM stream, COM options);
  /** Renders {@code length} bytes of template text from the array. */
  public static native int evalTemplateBuffernative(COM context, byte[] template, int length, COM data, COM map,
                                                    COM stream, COM options);
  /**
   * The value of an expression (a value name, a name and a format, or a call of "fmt" or "locale") as text, a
   * number as its digits, against the data (a ValList, result set or template data; null: the inputs) and the
   * inputs (flags 1: the parse cache); null when it has no value. There is no arithmetic: "1+2" names a value.
   */
  public static native String evalExpressionnative(COM context, String expression, int flags, COM data, COM inputs);
  /** A new set of named classic connections (for a hierarchical query file), or null. */
  public static native DataConnSet createDataConnSetnative(COM context, int flags);
  /** The hierarchical query of a query file over the connections, with its parameter values; null on failure. */
  public static native HierQuery loadHierQuerynative(COM context, String file, COM connections, int flags,
                                                     COM values);
  /** The named query of a query file (QUERY\PATH), with its parameter values; null on failure. */
  public static native Query loadQuerynative(COM context, String file, String queryName, int flags, COM values);
  /** A mailbox of the host for the user (POP3 to read, SMTP to send from the address), or null. */
  public static native Mailbox createMailboxnative(COM context, String host, String user, String password,
                                                   String address);
  /** The first generation's application event service ("IID_IGXAppEvent"), or null. */
  public static native AppEvent getAppEventnative(COM context);
  /** The application event manager ("IID_IGXAppEventMgr"), or null. */
  public static native AppEventMgr getAppEventMgrnative(COM context);
}
