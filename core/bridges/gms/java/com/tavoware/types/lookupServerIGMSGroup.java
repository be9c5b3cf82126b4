package com.tavoware.types;

/** What GMSGroup.lookupServernative gives: the server's state and when it was last heard (seconds since 1970). */
public class lookupServerIGMSGroup {
  public int state;
  public int lastHeard;

  public lookupServerIGMSGroup() {}
}
