package com.tavoware.ejbc;

import com.tavoware.types.COM;
import com.tavoware.types.generationPhaseIParser;

/**
 * The interface compiler (IGXParser): a definition file through its phases,
 * the model builder's steps, lookups, and the error of its last failed
 * operation (IGXError of the same object). The compiler's model is one per
 * process: {@link #create} gives a new Parser object over that one parser.
 */
public class Parser extends COM {
  static {
    System.loadLibrary("jbtidl");
  }

  public Parser() {}

  /** A Parser over the process's compiler, loaded on first use; null when it cannot be loaded. */
  public static native Parser create();

  public native IDLInterface lookupInterfacenative(String a1);
  public native Class lookupClassnative(String a1);
  public native boolean setFilenative(String a1);
  public native String getFilenative();
  public native Switches getSwitchesnative();
  public native TranslationUnit getCurrentUnitnative();
  public native int setTheCurrentNameSpacenative(NameSpace a1);
  public native int setTheCurrentUnitnative(TranslationUnit a1);
  public native int setTheCurrentModulenative(Mod a1);
  public native int setTheCurrentInterfacenative(IDLInterface a1);
  public native int setTheCurrentCoclassnative(Class a1);
  public native int setTheCurrentInterfaceSpecnative(IDLInterfaceSpec a1);
  public native int setTheCurrentMethodSpecnative(MethodSpec a1);
  public native int setTheCurrentParameterSpecListnative(ParameterSpecList a1);
  public native int setTheCurrentParameterSpecnative(ParameterSpec a1);
  public native int setTheCurrentMethodnative(Method a1);
  public native int setTheCurrentParameterListnative(ParameterList a1);
  public native int setTheCurrentParameternative(Parameter a1);
  public native int setTheCurrentNamenative(String a1);
  public native int setTheCurrentDecorationsnative(Decorations a1);
  public native int setTheCurrentAccessSpecnative(int a1);
  public native int setTheCurrentGUIDnative(String a1);
  public native int setTheCurrentSymbolnative(Symbol a1);
  public native int setTheCurrentStringListnative(StringList a1);
  public native boolean syntaxPhasenative();
  public native int semanticPhasenative();
  public native generationPhaseIParser generationPhasenative();
  public native int pushNameSpacenative(NameSpace a1);
  public native NameSpace popNameSpacenative();
  public native int pushUnitnative();
  public native Mod pushModulenative(String a1);
  public native int pushInterfacenative(String a1, StringList a2);
  public native IDLInterface popInterfacenative();
  public native TypeDecl popInterfaceDeclnative(String a1);
  public native int pushCoclassnative(String a1, String a2);
  public native Class popCoclassnative();
  public native int pushInterfaceSpecnative(String a1);
  public native IDLInterfaceSpec popInterfaceSpecnative();
  public native int pushMethodSpecnative(String a1);
  public native MethodSpec popMethodSpecnative();
  public native int pushParamSpecListnative();
  public native ParameterSpecList popParamSpecListnative();
  public native ParameterSpec popParameterSpecnative(String a1);
  public native int pushAttributenative();
  public native IDLAttribute popAttributenative(int a1, Symbol a2);
  public native int pushMethodnative(TypeDecl a1, String a2);
  public native Method popMethodnative(ParameterList a1, TypeDeclList a2);
  public native int pushParamListnative();
  public native ParameterList popParamListnative();
  public native Parameter popParameternative(Symbol a1);
  public native TypeDeclList popExceptionListnative();
  public native int pushNamenative(String a1);
  public native int popNamenative();
  public native String popPackagenative(byte[] a1, String a2);
  public native String popPackage2native(String a1);
  public native Decorations pushDecorationsnative();
  public native Decorations popDecorationsnative();
  public native int pushAccessSpecnative(int a1);
  public native int popAccessSpecnative();
  public native String popGUIDnative(String a1);
  public native TypeDecl popTypeDeclnative(TypeDecl a1, int a2);
  public native Symbol popSymbolnative(TypeDecl a1, String a2, int a3);
  public native StringList pushStringListnative();
  public native StringList popStringListnative(String a1);
  public native ScalarTypeDecl newScalarTypeDeclnative(int a1, int a2);
  public native TypeDecl newTypeDeclnative(String a1, int a2);
  public native int getScalarIndexnative(String a1);
  public native int resetNameSpacenative();
  public native int resetnative();
  public native int setImportFileNamenative(String a1);

  public native String getErrorCodenative();
  public native int getErrorCodeNumnative();
  public native String getErrorMessagenative(String a1);
  public native String getErrorFacilitynative();
}
