package gxsessiontest;

import com.tavoware.applogic.AppLogic;
import com.tavoware.applogic.Constants;
import com.tavoware.types.GXVAL;
import com.tavoware.types.GXVALtag;
import com.tavoware.util.ValList;

/**
 * Expressions evaluated through evalExpressionnative, one a line as
 * "<expression> = <text or null>": each expression of the field "e"
 * (separated by '|') against a value list that holds the numbers
 * count = 42 (32-bit), small = -7 (16-bit) and ratio = 1234.5678 (double),
 * then against no data, where the request's fields are the names read.
 */
public class JavaEval extends AppLogic {
  public JavaEval() {}

  @Override
  protected int run() {
    ValList data = ValList.create();
    if (data == null) return Constants.E_OUTOFMEMORY;
    try {
      int hr = data.setValue("count", number(Constants.TYPE_I4, 42));
      if (hr == 0) hr = data.setValue("small", number(Constants.TYPE_I2, -7));
      if (hr == 0) hr = data.setValue("ratio", ratio(1234.5678));
      if (hr != 0) return hr;
      StringBuilder page = new StringBuilder();
      for (String expression : Fields.text(valIn, "e").split("\\|")) {
        page.append("data ").append(expression).append(" = ").append(evalExpressionnative(expression, 1, data, null));
        page.append('\n');
        page.append("fields ").append(expression).append(" = ").append(evalExpressionnative(expression, 1, null, null));
        page.append('\n');
      }
      return streamResultnative(page.toString());
    } finally {
      data.COMClear();
    }
  }

  private static GXVAL number(int type, int n) {
    GXVAL value = new GXVAL();
    value.type = type;
    value.value = new GXVALtag();
    value.value.type = type;
    if (type == Constants.TYPE_I2) value.value.iVal(n); else value.value.lVal(n);
    return value;
  }

  private static GXVAL ratio(double x) {
    GXVAL value = new GXVAL();
    value.type = Constants.TYPE_R8;
    value.value = new GXVALtag();
    value.value.type = Constants.TYPE_R8;
    value.value.dblVal(x);
    return value;
  }
}
