package com.tavoware.data2;

import com.tavoware.types.COM;
import com.tavoware.util.ValList;

/** A Java object holding the front end's module or a driver module (IGXData2Module). */
public class Data2Module extends COM {
  static {
    System.loadLibrary("jbdata2");
  }

  public Data2Module() {}

  /**
   * A connection described by the properties (a ValList of "DSN", "DB", "USER", "PSWD"), with Constants.JDBC_CONN_*
   * flags and a Constants.DRIVER_* driver (DRIVER_FROM_DSN: the one DAE2\DATASOURCES names for "DSN"); null when it
   * cannot connect (the error natives say why).
   */
  public native JDBCConnection createConnnative(int flags, int driver, COM properties);
  /** A driver object over the context (the front end's module only), or null. */
  public native JDBCDriver createJDBCDrivernative(COM context);
  /**
   * Registers the driver's XA switch for one resource manager with the transaction manager: its open string, its
   * name and its thread mode; the driver's id, or 0 on failure (the front end's module does nothing).
   */
  public native int registerResourcenative(String openString, String name, int threadMode);
  /**
   * A connection taking part in the caller's global transaction: flags, driver and properties as for
   * createConnnative, and the resource manager's name (the front end) or its connection string (a driver).
   */
  public native JDBCConnection createGblConnnative(int flags, int driver, COM properties, String resource);
  /** The configured drivers, each name holding its driver id, or null. */
  public native ValList getDriversnative();
  /** The data sources the driver (a Constants.DRIVER_* bit) knows, with the flags; null on failure. */
  public native ValList getDataSourcesnative(int flags, int driver);
  /** Tells the module that the global transaction of that id has completed. */
  public native int txnCompletionnative(int tid);

  // --- Errors: the chain of what failed last on this object (IGXError, IGXDBError) ---------

  /** The code of the current error as text, or null. */
  public native String getErrorCodenative();
  /** The code of the current error as a number (a result code or the database's own). */
  public native int getErrorCodeNumnative();
  /** The message of the current error (the argument names a code and is not read: pass null), or null. */
  public native String getErrorMessagenative(String code);
  /** Where the current error came from (the driver, the database), or null. */
  public native String getErrorFacilitynative();
  /** The severity of the current error. */
  public native int getErrorSeveritynative();
  /** The SQL state of the current error (at most 10 characters), or null. */
  public native String getStatenative();
  /** Moves to the next error of the chain: 0, or a failure at its end. */
  public native int getNextErrornative();
  /** Adds an error to the chain: its severity, SQL state, message and code. */
  public native int setNextErrornative(int severity, String state, String message, int code);
  /** How many errors the chain holds. */
  public native int getErrorCountnative();
  /** Empties the chain. */
  public native int clearnative();
}
