package com.tavoware.types;

import com.tavoware.conn.Conn;

/** What ConnMgr.makeConnnative gives: the connection (null when none) and the 16-bit made value. */
public class makeConnIConnMgr {
  public Conn conn;
  public int made;

  public makeConnIConnMgr() {}
}
