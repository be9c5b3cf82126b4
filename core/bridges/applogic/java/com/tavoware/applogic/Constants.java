package com.tavoware.applogic;

/**
 * The numbers a Java AppLogic passes to the natives and finds in values, as
 * the server's C++ headers define them: value type codes, log severities,
 * data-access drivers, flags and result-set kinds, state and session flags,
 * and the class ids and context names of the modules an engine must load
 * for the services that need them.
 */
public final class Constants {
  private Constants() {}

  // --- Value type codes (GXVAL.type, GXVALtag.type) ---------------------------
  // A value's member is the one its type names: read and write only that
  // member of its GXVALtag (iVal for TYPE_I2, lVal for TYPE_I4, pstrVal for
  // TYPE_STR ...). The bits 0x1000 and above are flags, not part of the type.
  public static final int TYPE_EMPTY = 0;
  public static final int TYPE_NULL = 1;
  public static final int TYPE_I2 = 2;        // iVal, signed 16-bit
  public static final int TYPE_I4 = 3;        // lVal, signed 32-bit
  public static final int TYPE_R4 = 4;        // fltVal
  public static final int TYPE_R8 = 5;        // dblVal
  public static final int TYPE_ERROR = 10;    // codeVal, a result code
  public static final int TYPE_BOOL = 11;     // boolVal
  public static final int TYPE_UNKNOWN = 13;  // punkVal, a COM (an object of the server)
  public static final int TYPE_I1 = 16;       // cVal
  public static final int TYPE_UI1 = 17;      // bVal
  public static final int TYPE_UI2 = 18;      // uiVal
  public static final int TYPE_UI4 = 19;      // ulVal
  public static final int TYPE_STR = 30;      // pstrVal, a String
  public static final int TYPE_BLOB = 65;     // pbyteVal, a byte[]
  public static final int TYPE_MASK = 0x0FFF;

  // --- Log severities (lognative's first argument) ----------------------------
  public static final int LOG_INFO = 1;
  public static final int LOG_WARNING = 2;
  public static final int LOG_ERROR = 4;

  // --- Result codes ----------------------------------------------------------
  public static final int OK = 0;
  public static final int E_POINTER = 0x80240002;       // a required argument is missing
  public static final int E_INVALIDARG = 0x80240006;    // an argument is out of range
  public static final int E_OUTOFMEMORY = 0x80240008;
  public static final int E_NOTAVAILABLE = 0x8024000D;  // no such service, or the call failed
  /** A forward-only JDBC-style result set's nextnative past its last row. */
  public static final int JDBC_NOMOREROWS = 38;

  // --- Data access ------------------------------------------------------------
  // Drivers by id (DAE\DRIVERS\<id>, DAE2\DRIVERS\<id>): createDataConnnative's
  // driver and Data2Module.createConnnative's driver mask.
  public static final int DRIVER_ODBC = 1;
  public static final int DRIVER_ORACLE_OCI = 16;
  public static final int DRIVER_SYBASE_CTLIB = 32;
  public static final int DRIVER_INFORMIX_CLI = 128;
  public static final int DRIVER_DB2_CLI = 256;
  /** The driver the configuration names for the data source ("DSN"), either family. */
  public static final int DRIVER_FROM_DSN = 0x8001;
  // Classic connection flags (createDataConnnative's first argument).
  public static final int DATA_EXEC_ASYNC = 1;
  public static final int DATA_BUFFER_ROWS = 2;
  public static final int DATA_UNSHARED_CONN = 4;
  // JDBC-style connection flags (Data2Module.createConnnative's first argument).
  public static final int JDBC_CONN_NOT_CACHED = 1;
  public static final int JDBC_CONN_NO_WAIT = 8;
  // JDBC-style result-set kinds (createStatementnative, prepareStatementnative ...).
  public static final int JDBC_TYPE_FORWARD_ONLY = 1003;
  public static final int JDBC_TYPE_SCROLL_INSENSITIVE = 1004;
  public static final int JDBC_TYPE_SCROLL_SENSITIVE = 1005;
  public static final int JDBC_CONCUR_READ_ONLY = 1007;
  public static final int JDBC_CONCUR_UPDATABLE = 1008;

  // --- State trees (getStateTreeRootnative's flags) ----------------------------
  public static final int STATE_LOCAL = 1;  // kept by this engine only
  public static final int STATE_CLUSTER = 2;
  public static final int STATE_DISTRIB = 4;  // the default
  public static final int STATE_PERSISTENT = 8;
  public static final int STATE_TIMEOUT_ABSOLUTE = 16;
  public static final int STATE_TIMEOUT_CREATE = 32;

  // --- Sessions (createSessionnative's flags) ---------------------------------
  public static final int SESSION_LOCAL = 2;  // kept by this engine only
  public static final int SESSION_CLUSTER = 4;
  public static final int SESSION_DISTRIB = 8;  // the default
  public static final int SESSION_PERSISTENT = 16;
  public static final int SESSION_TIMEOUT_ABSOLUTE = 32;
  public static final int SESSION_TIMEOUT_CREATE = 64;
  /** A request's input holds the caller's session id of an application under this prefix and its name. */
  public static final String SESSION_ID_PREFIX = "gx_session_id_";
  /** A session's data holds the name of the user logged in to it under this name. */
  public static final String SESSION_USER_KEY = "GX_SESSION_USER";
  /** The output value (a TYPE_STR) that gives the page's Content-Type instead of "text/html; charset=<the NLS one>". */
  public static final String CONTENT_TYPE_VALUE = "GX_content_type";

  // --- Modules: class ids for an engine's MODULES list, and context names -----
  public static final String MODULE_DATA2 = "{61B52340-0C99-11D2-BCA9-0060082DACD5}";  // libdataaccess2
  public static final String MODULE_DATA = "{2F507200-60D5-11CF-96FB-0020AFED9A65}";   // libdataaccess
  public static final String MODULE_SYNC = "{3D856177-CC77-1349-ADF5-0800208055C0}";   // libdistsync: before the state tree
  public static final String MODULE_STATE = "{5C888365-F32F-136F-E5C8-0800208055C0}";  // libstatetree: before sessions
  public static final String MODULE_SESSIONS = "{B4E2E549-A3A3-1373-D32D-0800208055C0}";  // libsessions
  public static final String MODULE_AUTHENTICATOR = "{C70F2C00-ABEB-11D0-B4E5-00A024E006BE}";  // libgxauth: logins
  public static final String MODULE_TRANS = "{3E892D00-9571-11CF-970C-0020AFED9A65}";  // libtranscoord
  public static final String MODULE_APPEVENT = "{4E25D82D-170C-141A-F18D-0800208055C0}";  // libappevents
  public static final String MODULE_APPEVENT2 = "{DC463688-F141-1606-81DA-0800207B8777}";  // libappevents2
  public static final String CONTEXT_DATA2 = "IID_IGXData2Module";
  public static final String CONTEXT_DATA = "IID_IGXModuleData";
  public static final String CONTEXT_STATE = "IID_IGXModuleState2";
  public static final String CONTEXT_SESSIONS = "IID_IGXModuleSession";
  public static final String CONTEXT_TRANS = "IID_IGXModuleTrans";
  public static final String CONTEXT_APPEVENT = "IID_IGXAppEvent";
  public static final String CONTEXT_APPEVENTMGR = "IID_IGXAppEventMgr";
}
