package gxtidltest;

import com.tavoware.ejbc.Decorations;
import com.tavoware.ejbc.IDLInterface;
import com.tavoware.ejbc.IDLInterfaceList;
import com.tavoware.ejbc.IDLInterfaceSpec;
import com.tavoware.ejbc.IDLInterfaceSpecList;
import com.tavoware.ejbc.Method;
import com.tavoware.ejbc.MethodList;
import com.tavoware.ejbc.MethodSpec;
import com.tavoware.ejbc.MethodSpecList;
import com.tavoware.ejbc.Mod;
import com.tavoware.ejbc.ModList;
import com.tavoware.ejbc.ParamList;
import com.tavoware.ejbc.ParamSpecList;
import com.tavoware.ejbc.Parameter;
import com.tavoware.ejbc.ParameterList;
import com.tavoware.ejbc.ParameterSpec;
import com.tavoware.ejbc.ParameterSpecList;
import com.tavoware.ejbc.Parser;
import com.tavoware.ejbc.ScalarTypeDecl;
import com.tavoware.ejbc.StringList;
import com.tavoware.ejbc.Switches;
import com.tavoware.ejbc.Symbol;
import com.tavoware.ejbc.TranslationUnit;
import com.tavoware.ejbc.TypeDecl;
import com.tavoware.types.generationPhaseIParser;
import java.util.HashSet;
import java.util.Set;
import java.util.function.Consumer;

/**
 * What the tests of libjbtidl do from Java over the compiler's model: each
 * step gives a transcript, one "name=value" line a fact.
 */
public final class TidlProbe {
  private TidlProbe() {}

  // Decoration numbers and scalar rows of the definition language.
  static final int DEC_OBJECT = 7, DEC_UUID = 18, DEC_IN = 20, DEC_OUT = 21;
  static final int DEC_EJB_BEAN = 84, DEC_EJB_STATEFUL_SESSION = 85;
  static final int SCALAR_HRESULT = 17;
  static final int IND_POINTER = 0x20000000;
  static final int SWITCH_EJB_STUB = 0, SWITCH_QUIET = 8, SWITCH_WARNINGS = 9;

  static final class Out {
    final StringBuilder text = new StringBuilder();

    Out line(String name, Object value) {
      text.append(name).append('=').append(value).append('\n');
      return this;
    }

    // A step that must answer 0: only a failure is written.
    void ok(String step, int code, com.tavoware.ejbc.Error of) {
      if (code != 0) line(step, Integer.toHexString(code) + " " + (of == null ? "" : of.getErrorMessagenative(null)));
    }

    void ok(String step, int code, Parser of) {
      if (code != 0) line(step, Integer.toHexString(code) + " " + of.getErrorMessagenative(null));
    }

    @Override
    public String toString() {
      return text.toString();
    }
  }

  /**
   * A Java front end of its own, in the Java launcher: the file parsed by
   * the process's compiler and the names of its interfaces and methods
   * printed; status 1 when the compiler is missing or the file does not parse.
   */
  public static void main(String[] args) {
    Parser p = Parser.create();
    if (p == null || !p.setFilenative(args[0]) || !p.syntaxPhasenative()) {
      System.out.println("not parsed");
      System.exit(1);
    }
    IDLInterfaceList interfaces = p.getCurrentUnitnative().getInterfacesnative();
    for (int i = 0; i < interfaces.getSizenative(); ++i) {
      IDLInterface item = interfaces.elementAtnative(i);
      StringBuilder line = new StringBuilder(item.getNamenative()).append(':');
      MethodList methods = item.getMethodsnative();
      for (int m = 0; m < methods.getSizenative(); ++m) line.append(' ').append(methods.elementAtnative(m).getNamenative());
      System.out.println(line);
    }
  }

  /**
   * A definition file through the phases, with a client's bean marks
   * between the syntax and the semantic phase and the EJB stub generator
   * on; then the files generation recorded and the model's tree.
   */
  public static String phases(String file) {
    Out out = new Out();
    Parser p = Parser.create();
    Switches switches = p.getSwitchesnative();
    out.ok("quiet", switches.setSwitchnative(SWITCH_QUIET, true), switches);
    out.ok("warnings", switches.setSwitchnative(SWITCH_WARNINGS, false), switches);
    out.line("setFile", p.setFilenative(file));
    out.line("syntaxPhase", p.syntaxPhasenative());
    new BeanMaker(p, out).make();
    out.line("semanticPhase", p.semanticPhasenative());
    out.ok("stub", switches.setSwitchnative(SWITCH_EJB_STUB, true), switches);
    generationPhaseIParser files = p.generationPhasenative();
    if (files == null) {
      out.line("generationPhase", "null " + p.getErrorMessagenative(null));
    } else {
      String[] names = {files.file1, files.file2, files.file3, files.file4, files.file5, files.file6, files.file7,
                        files.file8, files.file9};
      StringBuilder all = new StringBuilder();
      for (String name : names) all.append('[').append(name).append(']');
      out.line("generated", all);
    }
    out.ok("stub off", switches.setSwitchnative(SWITCH_EJB_STUB, false), switches);
    walk(p, out);
    return out.toString();
  }

  // The tree: the unit's imports, every module with its package, and in the
  // module "shop" its interfaces with their methods and parameters and
  // decorations, and its coclasses with their interface entries.
  static void walk(Parser p, Out out) {
    TranslationUnit unit = p.getCurrentUnitnative();
    StringList imports = unit.getImportsnative();
    for (int i = 0; i < imports.getSizenative(); ++i) out.line("import", imports.elementAtnative(i));
    ModList modules = unit.getModulesnative();
    for (int i = 0; i < modules.getSizenative(); ++i) {
      Mod mod = modules.elementAtnative(i);
      out.line("module", mod.getNamenative() + " package=" + mod.getPackagenative());
      if (!"shop".equals(mod.getNamenative())) continue;
      IDLInterfaceList interfaces = mod.getInterfacesnative();
      for (int k = 0; k < interfaces.getSizenative(); ++k) interfaceOf(interfaces.elementAtnative(k), out);
      com.tavoware.ejbc.ClassList coclasses = mod.getCoClassesnative();
      for (int k = 0; k < coclasses.getSizenative(); ++k) {
        com.tavoware.ejbc.Class coclass = coclasses.elementAtnative(k);
        out.line("coclass", coclass.getNamenative() + " uuid=" + coclass.getDecorationsnative().getUUIDnative()
                                + " bean=" + coclass.getDecorationsnative().isSetnative(DEC_EJB_BEAN));
        IDLInterfaceSpecList entries = coclass.getInterfacesnative();
        for (int e = 0; e < entries.getSizenative(); ++e) {
          IDLInterfaceSpec entry = entries.elementAtnative(e);
          out.line("  entry", entry.getNamenative() + " -> " + entry.getInterfacenative().getNamenative());
        }
      }
    }
  }

  static void interfaceOf(IDLInterface item, Out out) {
    Decorations d = item.getDecorationsnative();
    out.line("interface", item.getNamenative() + (d == null ? " no decorations" : " object=" + d.isSetnative(DEC_OBJECT)
                              + " uuid=" + d.getUUIDnative() + " help=" + d.getHelpStringnative()));
    MethodList methods = item.getMethodsnative();
    for (int m = 0; m < methods.getSizenative(); ++m) {
      Method method = methods.elementAtnative(m);
      StringBuilder line = new StringBuilder(method.getNamenative()).append('(');
      ParamList params = method.getParameterListnative().getParamListnative();
      for (int k = 0; k < params.getSizenative(); ++k) {
        Parameter param = params.elementAtnative(k);
        if (k > 0) line.append(", ");
        line.append(param.isInParameternative() ? "in " : "").append(param.isOutParameternative() ? "out " : "");
        line.append(param.getTypeDeclnative().getNamenative()).append(' ').append(param.getIdentifiernative());
      }
      out.line("  method", line.append(") returns ").append(method.getReturnTypenative().getNamenative()));
    }
  }

  /**
   * What a bean compiler does between the phases: java.lang.Exception
   * below the exceptions, the coclass CartEJB marked a stateful session
   * bean with its home and remote interfaces, the interfaces linked, and
   * the flat method lists filled.
   */
  static final class BeanMaker {
    final Parser p;
    final Out out;

    BeanMaker(Parser p, Out out) {
      this.p = p;
      this.out = out;
    }

    void make() {
      ModList modules = p.getCurrentUnitnative().getModulesnative();
      for (int i = 0; i < modules.getSizenative(); ++i) {
        Mod mod = modules.elementAtnative(i);
        if (!"lang".equals(mod.getNamenative())) continue;
        p.popDecorationsnative();  // the exception takes none
        out.ok("setTheCurrentNameSpace", p.setTheCurrentNameSpacenative(mod), p);
        out.ok("pushInterface", p.pushInterfacenative("Exception", null), p);
        if (p.popInterfacenative() == null) out.line("popInterface", "null");
      }
      for (String name : new String[] {"RemoteException", "CreateException", "FinderException"}) {
        StringList supers = p.pushStringListnative();
        supers = p.popStringListnative("Exception");
        out.ok("setSuperNames " + name, lookup(name).setSuperNamesnative(supers), p);
      }
      com.tavoware.ejbc.Class bean = p.lookupClassnative("CartEJB");
      Decorations marks = bean.getDecorationsnative();
      out.ok("ejb_bean", marks.setFlagnative(DEC_EJB_BEAN, true), marks);
      out.ok("stateful", marks.setFlagnative(DEC_EJB_STATEFUL_SESSION, true), marks);
      IDLInterface home = lookup("CartHome"), remote = lookup("Cart");
      out.ok("setEJBInterfaces", bean.setEJBInterfacesnative(home, remote), bean);
      out.ok("setEJB", home.setEJBnative(bean), home);
      out.ok("setEJB", remote.setEJBnative(bean), remote);
      out.ok("setSiblingEJB", home.setSiblingEJBnative(remote), home);
      out.ok("setSiblingEJB", remote.setSiblingEJBnative(home), remote);
      flatten(home, lookup("EJBHome"));
      flatten(remote, lookup("EJBObject"));
      for (String base : new String[] {"EJBHome", "EJBObject", "SessionBean", "EntityBean"}) flatten(lookup(base), null);
      IDLInterfaceSpecList entries = bean.getInterfacesnative();
      Set<String> seen = new HashSet<>();
      for (int i = 0; i < entries.getSizenative(); ++i)
        deep(entries.elementAtnative(i).getInterfacenative(), seen, m -> out.ok("coclass flat", bean.addFlatMethodnative(m), bean));
    }

    IDLInterface lookup(String name) {
      IDLInterface found = p.lookupInterfacenative(name);
      if (found == null) out.line("lookupInterface " + name, "null");
      return found;
    }

    // The flat list of `item`: the methods of `first`, then every other
    // ancestor's before the interfaces deriving from it, each once, then its own.
    void flatten(IDLInterface item, IDLInterface first) {
      Set<String> seen = new HashSet<>();
      Consumer<Method> add = m -> out.ok("addFlatMethod", item.addFlatMethodnative(m), item);
      if (first != null) {
        each(first, add);
        deep(first, seen, m -> {});
        seen.add(first.getNamenative());
      }
      deep(item, seen, add);
    }

    void deep(IDLInterface item, Set<String> seen, Consumer<Method> visit) {
      out.ok("resolveSupers", item.resolveSupersnative(), item);
      IDLInterfaceList supers = item.getSupersnative();
      for (int i = 0; i < supers.getSizenative(); ++i) {
        IDLInterface base = supers.elementAtnative(i);
        if (seen.add(base.getNamenative())) deep(base, seen, visit);
      }
      each(item, visit);
    }

    void each(IDLInterface item, Consumer<Method> visit) {
      MethodList methods = item.getMethodsnative();
      for (int i = 0; i < methods.getSizenative(); ++i) visit.accept(methods.elementAtnative(i));
    }
  }

  /**
   * The answers of the natives at the edges, over the model `phases` left:
   * positions outside a list, two objects of one element, an element a list
   * does not hold, the operations the model refuses, long texts.
   */
  public static String edges() {
    Out out = new Out();
    Parser p = Parser.create();
    TranslationUnit unit = p.getCurrentUnitnative();
    ModList modules = unit.getModulesnative();
    int size = modules.getSizenative();
    out.line("elementAt(-1)", modules.elementAtnative(-1));
    out.line("elementAt(size)", modules.elementAtnative(size));
    Mod first = modules.elementAtnative(0), again = modules.elementAtnative(0);
    out.line("two objects", first != again);
    first.setDocumentnative("one element");
    out.line("read through the other", again.getDocumentnative());
    Method method = lookupMethod(p, "Cart", 0);
    MethodList others = p.lookupInterfacenative("CartHome").getMethodsnative();
    out.line("remove not held", others.removenative(method));
    out.line("size kept", others.getSizenative());
    out.line("unit getName", unit.getNamenative());
    out.line("unit setName", Integer.toHexString(unit.setNamenative("x")));
    out.line("getFile", p.getFilenative());
    Switches switches = p.getSwitchesnative();
    out.line("getSwitch", switches.getSwitchnative(SWITCH_QUIET));
    out.line("getPreprocessorSwitches", switches.getPreprocessorSwitchesnative());
    out.line("getScalarIndex(nosuch)", p.getScalarIndexnative("nosuch"));
    out.line("getScalarIndex(long)", p.getScalarIndexnative("long"));
    out.line("getScalarIndex, no pointer", new Parser().getScalarIndexnative("nosuch"));
    out.line("facility", "[" + method.getErrorFacilitynative() + "]");
    out.line("parser facility", "[" + p.getErrorFacilitynative() + "]");
    out.line("document", method.setDocumentnative(repeat('d', 3000)) + " " + method.getDocumentnative().length());
    Decorations d = p.lookupInterfacenative("IStock").getDecorationsnative();
    out.line("help", d.setHelpStringnative(repeat('h', 600)) + " " + d.getHelpStringnative().length());
    out.line("setHelpString(null)", d.setHelpStringnative(null) + " [" + d.getHelpStringnative() + "]");
    out.line("setIID_Is", d.setIID_Isnative("riid") + " " + d.getIID_Isnative());
    out.line("setSize_Is", d.setSize_Isnative("n") + " " + d.getSize_Isnative());
    out.line("setLength_Is", d.setLength_Isnative("len") + " " + d.getLength_Isnative());
    out.line("append(null)", Integer.toHexString(others.appendnative(null)));
    out.line("its error", others.getErrorCodenative() + " " + Integer.toHexString(others.getErrorCodeNumnative()));
    out.line("lookupInterface(null)", p.lookupInterfacenative(null));
    out.line("lookupInterface(nosuch)", p.lookupInterfacenative("nosuch"));
    return out.toString();
  }

  static Method lookupMethod(Parser p, String in, int at) {
    return methodsOf(p, in).elementAtnative(at);
  }

  public static MethodList methodsOf(Parser p, String in) {
    return p.lookupInterfacenative(in).getMethodsnative();
  }

  static String repeat(char c, int n) {
    return String.valueOf(c).repeat(n);
  }

  /** A definition file the compiler cannot take: the phases' answers and the parser's error, message last. */
  public static String badFile(String file) {
    Out out = new Out();
    Parser p = Parser.create();
    out.ok("quiet", p.getSwitchesnative().setSwitchnative(SWITCH_QUIET, true), p);
    out.line("setFile", p.setFilenative(file));
    boolean parsed = p.syntaxPhasenative();
    out.line("syntaxPhase", parsed);
    if (parsed) out.line("semanticPhase", Integer.toHexString(p.semanticPhasenative()));
    out.line("message", p.getErrorMessagenative(null));
    return out.toString();
  }

  /**
   * A model built from Java through the builder's steps, as the grammar
   * builds "module Kit { [object, uuid(...)] interface ITool : IGXObject {
   * HRESULT Use([in] long a, [out] long* b); }; };", then found by name and
   * walked; and the package steps.
   */
  public static String built(String emptyFile) {
    Out out = new Out();
    Parser p = Parser.create();
    out.ok("quiet", p.getSwitchesnative().setSwitchnative(SWITCH_QUIET, true), p);
    out.line("setFile", p.setFilenative(emptyFile));
    out.line("syntaxPhase", p.syntaxPhasenative());
    out.ok("pushUnit", p.pushUnitnative(), p);
    out.ok("resetNameSpace", p.resetNameSpacenative(), p);
    out.ok("pushInterface", p.pushInterfacenative("IGXObject", null), p);
    IDLInterface base = p.popInterfacenative();
    Mod kit = p.pushModulenative("Kit");
    out.ok("pushNameSpace", p.pushNameSpacenative(kit), p);
    Decorations d = p.pushDecorationsnative();
    out.ok("object", d.setFlagnative(DEC_OBJECT, true), d);
    out.ok("uuid text", d.setUUIDnative("22222222-2222-3333-4444-555555555555"), d);
    out.ok("uuid", d.setFlagnative(DEC_UUID, true), d);
    StringList supers = p.pushStringListnative();
    supers = p.popStringListnative("IGXObject");
    out.ok("pushInterface", p.pushInterfacenative("ITool", supers), p);
    p.popDecorationsnative();
    ScalarTypeDecl hresult = p.newScalarTypeDeclnative(SCALAR_HRESULT, 0);
    TypeDecl placed = p.popTypeDeclnative(hresult, 0);
    out.ok("pushMethod", p.pushMethodnative(placed, "Use"), p);
    out.ok("pushParamList", p.pushParamListnative(), p);
    String[] names = {"a", "b"};
    int[] directions = {DEC_IN, DEC_OUT};
    int[] indirections = {0, IND_POINTER};
    for (int i = 0; i < names.length; ++i) {
      Decorations pd = p.pushDecorationsnative();
      out.ok("direction", pd.setFlagnative(directions[i], true), pd);
      ScalarTypeDecl type = p.newScalarTypeDeclnative(p.getScalarIndexnative("long"), 0);
      Symbol symbol = p.popSymbolnative(type, names[i], indirections[i]);
      if (p.popParameternative(symbol) == null) out.line("popParameter", "null " + p.getErrorMessagenative(null));
      p.popDecorationsnative();
    }
    ParameterList list = p.popParamListnative();
    Method use = p.popMethodnative(list, null);
    IDLInterface tool = p.popInterfacenative();
    out.line("popped", tool == null ? "null" : tool.getNamenative());
    out.line("base", base == null ? "null" : base.getNamenative());
    out.line("method", use == null ? "null" : use.getNamenative());
    IDLInterface found = p.lookupInterfacenative("ITool");
    out.line("found", found == null ? "null" : found.getNamenative() + " another object=" + (found != tool));
    if (found != null) interfaceOf(found, out);
    out.line("lookupClass(ITool)", p.lookupClassnative("ITool"));

    // A coclass of ITool with an entry for Use(a): the parameter spec goes
    // into the list through ParameterSpecList.add, which hands a list back.
    Decorations cd = p.pushDecorationsnative();
    out.ok("coclass uuid", cd.setUUIDnative("44444444-2222-3333-4444-555555555555"), cd);
    out.ok("pushCoclass", p.pushCoclassnative("Tool", null), p);
    out.ok("pushInterfaceSpec", p.pushInterfaceSpecnative("ITool"), p);
    out.ok("pushMethodSpec", p.pushMethodSpecnative("Use"), p);
    out.ok("pushParamSpecList", p.pushParamSpecListnative(), p);
    ParameterSpec spec = p.popParameterSpecnative("a");
    ParameterSpecList specs = p.popParamSpecListnative();
    ParameterSpecList added = specs == null ? null : specs.addnative(spec);
    out.line("add", added == null ? "null " + specs.getErrorMessagenative(null)
                                  : "another object=" + (added != specs) + " size=" + specs.getParameterListnative().getSizenative());
    MethodSpec entryMethod = p.popMethodSpecnative();
    IDLInterfaceSpec entry = p.popInterfaceSpecnative();
    com.tavoware.ejbc.Class coclass = p.popCoclassnative();
    p.popDecorationsnative();
    out.line("popped coclass", coclass == null ? "null " + p.getErrorMessagenative(null) : coclass.getNamenative());
    com.tavoware.ejbc.Class tool2 = p.lookupClassnative("Tool");
    out.line("lookupClass(Tool)", tool2 == null ? "null" : tool2.getNamenative() + " uuid=" + tool2.getDecorationsnative().getUUIDnative());
    if (tool2 != null) {
      IDLInterfaceSpecList entries = tool2.getInterfacesnative();
      for (int i = 0; i < entries.getSizenative(); ++i) {
        IDLInterfaceSpec e = entries.elementAtnative(i);
        MethodSpecList ms = e.getMethodsnative();
        for (int k = 0; k < ms.getSizenative(); ++k) {
          MethodSpec m = ms.elementAtnative(k);
          ParamSpecList ps = m.getParametersnative().getParameterListnative();
          StringBuilder specNames = new StringBuilder();
          for (int j = 0; j < ps.getSizenative(); ++j) specNames.append(ps.elementAtnative(j).getIdentifiernative());
          out.line("  entry", e.getNamenative() + "." + m.getNamenative() + "(" + specNames + ")");
        }
      }
    }

    out.line("popPackage2", p.popPackage2native("com"));
    out.line("popPackage(.)", p.popPackagenative(new byte[] {'.'}, "kit"));
    // A zero separator is refused by the model; a null or an empty array
    // is read as one.
    String zero = p.popPackagenative(new byte[] {0}, "kit");
    String why = p.getErrorMessagenative(null);
    out.line("popPackage(0)", zero);
    for (byte[] none : new byte[][] {null, new byte[0]}) {
      String got = p.popPackagenative(none, "kit");
      out.line("popPackage(" + (none == null ? "null" : "empty") + ") as 0",
               java.util.Objects.equals(got, zero) && why.equals(p.getErrorMessagenative(null)));
    }
    out.line("popGUID", p.popGUIDnative(" 22222222-2222 -3333-4444-555555555555"));
    return out.toString();
  }
}
