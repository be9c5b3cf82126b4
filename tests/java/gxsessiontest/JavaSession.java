package gxsessiontest;

import com.tavoware.appevent.AppEvent;
import com.tavoware.applogic.AppLogic;
import com.tavoware.applogic.Constants;
import com.tavoware.security.Cred;
import com.tavoware.session.Session2wrap;
import com.tavoware.types.GXVAL;
import com.tavoware.util.ValList;
import java.nio.charset.StandardCharsets;

/**
 * The caller's session of "shop" through the session natives: the session
 * the cookie names (getSessionnative), else a new one whose id goes to the
 * client (createSessionnative, setSessionVisibilitynative). The field "do"
 * logs "user" in with "password" (loginSessionnative) or logs out
 * (logoutSessionnative). It writes
 * "<new|found> <action result> cred <yes|none> user <name|none> appevent <yes|none>\n":
 * whether getSessionCrednative gives a credential, the user the session's
 * data names, and whether getAppEventnative gives the event service.
 */
public class JavaSession extends AppLogic {
  static final String APPLICATION = "shop";

  public JavaSession() {}

  @Override
  protected int run() {
    final String action = Fields.text(valIn, "do");
    Session2wrap session = getSessionnative(0, APPLICATION, null);
    final boolean fresh = session == null;
    if (fresh) session = createSessionnative(Constants.SESSION_LOCAL, 600, APPLICATION, null, null);
    if (session == null) return Constants.E_NOTAVAILABLE;
    StringBuilder page = new StringBuilder(fresh ? "new" : "found");
    try {
      if (fresh) {
        int hr = setSessionVisibilitynative(null, "/", false);
        if (hr != 0) return hr;
      }
      if (action.equals("login")) {
        byte[] password = Fields.text(valIn, "password").getBytes(StandardCharsets.UTF_8);
        page.append(" login ").append(Fields.hex(
            loginSessionnative(Fields.text(valIn, "user"), 0, 0, "password", password, password.length)));
      } else if (action.equals("logout")) {
        page.append(" logout ").append(Fields.hex(logoutSessionnative(0)));
      } else {
        page.append(" visit");
      }
      Cred cred = getSessionCrednative(0);
      page.append(" cred ").append(cred != null ? "yes" : "none");
      if (cred != null) cred.COMClear();
      page.append(" user ").append(user(session));
      AppEvent events = getAppEventnative();
      page.append(" appevent ").append(events != null ? "yes" : "none");
      if (events != null) events.COMClear();
      return streamResultnative(page.append('\n').toString());
    } finally {
      session.COMClear();
    }
  }

  /** The user the session's data names, or "none". */
  private static String user(Session2wrap session) {
    ValList data = session.getSessionDatanative();
    if (data == null) return "none";
    try {
      GXVAL value = data.getValue(Constants.SESSION_USER_KEY);
      return value == null || value.value == null || value.value.pstrVal() == null ? "none" : value.value.pstrVal();
    } finally {
      data.COMClear();
    }
  }
}
