// The QCP stub and skeleton of -gekb and -gekl over the shared cart bean
// (bean_fixture.h) with a remote interface of every value form: golden
// files, javac over both against stand-ins of the runtime's QCP classes, a
// table of the forms each value takes on both sides, and the errors that
// leave no file.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ejb_run.h"
#include "elements/coclass.h"
#include "javac_run.h"
#include "model/scalar_type_decl.h"

namespace {

using namespace tidl;
using namespace tidltest;
using S = GlobalSwitches;

const Switches kQcp = {&S::genEJBQCPStub, &S::genEJBQCPSkel, &S::quiet};

fs::path QcpData() { return EjbData() / "qcp"; }

TEST(EjbQcp, GoldenFiles) {
  EjbRun run = RunEjb(QcpCart().Text(), kStateful, kQcp);
  ASSERT_FALSE(run.failed) << run.printed;
  CheckGolden(run.files, QcpData() / "expected");
}

TEST(EjbQcp, JavacCompilesStubAndSkeleton) {
  EjbRun run = RunEjb(QcpCart().Text(), kStateful, kQcp);
  ASSERT_FALSE(run.failed) << run.printed;
  ExpectJavacCompiles(run.files, {SourceDir() / "core/tools/tidl/tests/standin/java", QcpData() / "java"});
}

// Each value's form on both sides, from the one table: what the stub
// writes the skeleton reads, what the skeleton writes the stub reads.
TEST(EjbQcp, BothSidesAgreeOnEveryForm) {
  EjbRun run = RunEjb(QcpCart().Text(), kStateful, kQcp);
  ASSERT_FALSE(run.failed) << run.printed;
  const std::string& stub = run.files["ejb_qcp_stub_Cart.java"];
  const std::string& skel = run.files["ejb_qcp_skel_Cart.java"];
  struct Case {
    const char* what;
    std::string stubWrites, skelReads, skelWrites, stubReads;
  };
  const std::vector<Case> cases = {
      {"char", "\t\t\toutput.writeChar(c);\n", "\t\t\tc = input.readChar();\n\n", "\t\t\t\toutput.writeChar(retVal);\n",
       "\t\t\t\tretVal = input.readChar();\n"},
      {"short", "output.writeShort(s);\n", "s = input.readShort();\n\n", "output.writeShort(retVal);\n",
       "retVal = input.readShort();\n"},
      {"BOOL", "output.writeBoolean(b);\n", "b = input.readBoolean();\n\n", "output.writeBoolean(retVal);\n",
       "retVal = input.readBoolean();\n"},
      {"BYTE", "output.writeByte(b);\n", "b = input.readByte();\n\n", "output.writeByte(retVal);\n",
       "retVal = input.readByte();\n"},
      {"float", "output.writeFloat(f);\n", "f = input.readFloat();\n\n", "output.writeFloat(retVal);\n",
       "retVal = input.readFloat();\n"},
      {"double", "output.writeDouble(d);\n", "d = input.readDouble();\n\n", "output.writeDouble(retVal);\n",
       "retVal = input.readDouble();\n"},
      {"a string, the hidden size left out", "output.writeUTF(text);\n\t\t\toutput.close();",
       "text = input.readUTF();\n\t\t\tinput.close();", "output.writeUTF(retVal);\n",
       "retVal = input.readUTF();\n"},
      {"java.lang.Object: read without a cast", "output.writeObject(any);\n", "any = input.readObject();\n",
       "output.writeObject(retVal);\n", "retVal = input.readObject();\n"},
      {"an array parameter", "output.writeObject(values);\n", "values = (int[])input.readObject();\n", "", ""},
      {"a byte-array result", "", "", "output.writeObject(retVal);\n", "retVal = (byte[])input.readObject();\n"},
      {"a struct parameter, an object result", "output.writeObject(at);\n", "at = (shop.Point)input.readObject();\n",
       "output.writeObject(retVal);\n", "retVal = (shop.Key)input.readObject();\n"},
      {"two values in order", "output.writeInt(count);\n\t\t\toutput.writeObject(key);\n",
       "count = input.readInt();\n\n\t\t\tkey = (shop.Key)input.readObject();\n", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [text, part] : {std::pair{&stub, &c.stubWrites}, {&skel, &c.skelReads}, {&skel, &c.skelWrites},
                                     {&stub, &c.stubReads}})
      EXPECT_NE(text->find(*part), std::string::npos) << *part;
  }
  // The results: a plain scalar or java.lang.Object as it is, anything else
  // cast back; the request name is the answering method's name.
  for (const char* part : {"\t\treturn retVal;\n\t}\n\tpublic void ping()", "\t\treturn (java.lang.String)retVal;\n",
                           "java.lang.Object retVal = null;\n\n\t\ttry\n\t\t{\n\t\t\tcom.tavoware.IFPRequest request = "
                           "m_fpRef.createRequest(\"hold__Object__Object\");",
                           "\t\tboolean retVal = false;\n", "\t\treturn (shop.Key)retVal;\n"})
    EXPECT_NE(stub.find(part), std::string::npos) << part;
  for (const char* name : {"ping__void__void", "onlyHidden__int__int", "bytes__seq_byte__void", "fill__int__int__Key"}) {
    EXPECT_NE(stub.find("createRequest(\"" + std::string(name) + "\")"), std::string::npos) << name;
    EXPECT_NE(skel.find("public void " + std::string(name) + "(\n"), std::string::npos) << name;
  }
}

// The exceptions: the stub throws a listed class back as itself, in list
// order, anything else as a remote exception; the skeleton reports a
// remote exception (or one derived from it) as a system exception,
// java.lang.Throwable as an internal one, any other listed class as a user
// exception.
TEST(EjbQcp, ExceptionsByKind) {
  EjbRun run = RunEjb(QcpCart().Text(), kStateful, kQcp, AlsoRaises("Cart", "fill", "Throwable", false));
  ASSERT_FALSE(run.failed) << run.printed;
  const std::string& stub = run.files["ejb_qcp_stub_Cart.java"];
  const std::string& skel = run.files["ejb_qcp_skel_Cart.java"];
  EXPECT_NE(stub.find("\t\t\tif (ex instanceof shop.StockException)\n\t\t\t{\n\t\t\t\tthrow (shop.StockException)ex;\n\t\t\t}\n"
                      "\t\t\telse if (ex instanceof java.rmi.RemoteException)\n\t\t\t{\n\t\t\t\tthrow (java.rmi.RemoteException)ex;\n"
                      "\t\t\t}\n\t\t\telse if (ex instanceof shop.CartFull)\n\t\t\t{\n\t\t\t\tthrow (shop.CartFull)ex;\n\t\t\t}\n"
                      "\t\t\telse if (ex instanceof java.lang.Throwable)\n\t\t\t{\n\t\t\t\tthrow (java.lang.Throwable)ex;\n\t\t\t}\n"
                      "\t\t\telse\n\t\t\t{\n\t\t\t\tthrow new java.rmi.RemoteException();\n\t\t\t}\n\t\t}\n\t\treturn retVal;\n"),
            std::string::npos)
      << stub;
  EXPECT_NE(skel.find("\t\t\tcatch (shop.StockException ex)\n\t\t\t{\n\t\t\t\tcom.tavoware.ebfp.FPUtility.marshalSystemException(reply, ex);\n"
                      "\t\t\t}\n\t\t\tcatch (java.rmi.RemoteException ex)\n\t\t\t{\n\t\t\t\tcom.tavoware.ebfp.FPUtility.marshalSystemException(reply, ex);\n"
                      "\t\t\t}\n\t\t\tcatch (shop.CartFull ex)\n\t\t\t{\n\t\t\t\tcom.tavoware.ebfp.FPUtility.marshalUserException(reply, ex);\n"
                      "\t\t\t}\n\t\t\tcatch (java.lang.Throwable ex)\n\t\t\t{\n\t\t\t\tcom.tavoware.ebfp.FPUtility.marshalInternalException(reply, ex);\n"
                      "\t\t\t}\n\t\t}\n\t\tcatch (java.lang.Throwable ex)\n"),
            std::string::npos)
      << skel;
}

// The frame of the pair: the decorations that keep each out, the package of
// getStubName, the slots in the order the files are written.
TEST(EjbQcp, Frame) {
  auto flag = [](const char* interface, int decoration) {
    return [=](FedParser& parser) { BeanInterface(parser, interface)->GetDecorations()->SetFlag(decoration, 1); };
  };
  auto packaged = [](const char* package) {
    Bean b = QcpCart();
    b.package = package;
    return b;
  };
  struct Case {
    const char* what;
    Bean bean;
    std::function<void(FedParser&)> more;
    std::vector<std::string> files;
    std::map<std::string, std::string> present;
  };
  const std::vector<Case> cases = {
      {"no_ejb_stub_gen keeps the QCP stub out too", QcpCart(), flag("Cart", DEC_no_ejb_stub_gen),
       {"ejb_qcp_skel_Cart.java", "ejb_qcp_skel_CartHome.java", "ejb_qcp_stub_CartHome.java"}, {}},
      {"no_ejb_qcp_skel_gen keeps the skeleton out", QcpCart(), flag("CartHome", DEC_no_ejb_qcp_skel_gen),
       {"ejb_qcp_skel_Cart.java", "ejb_qcp_stub_Cart.java", "ejb_qcp_stub_CartHome.java"}, {}},
      {"no_ejb_qcp_stub_gen keeps nothing out", QcpCart(), flag("Cart", DEC_no_ejb_qcp_stub_gen),
       {"ejb_qcp_skel_Cart.java", "ejb_qcp_skel_CartHome.java", "ejb_qcp_stub_Cart.java", "ejb_qcp_stub_CartHome.java"},
       {}},
      {"no package: the stub's name unqualified", packaged(""), {},
       {"ejb_qcp_skel_Cart.java", "ejb_qcp_skel_CartHome.java", "ejb_qcp_stub_Cart.java", "ejb_qcp_stub_CartHome.java"},
       {{"ejb_qcp_skel_Cart.java", "//\n\npublic class ejb_qcp_skel_Cart\n\textends com.tavoware.ebfp.EBQCPSkelBase\n{\n"
                                   "\tprotected Cart m_Skel;\n"},
        {"ejb_qcp_skel_CartHome.java", "\t\treturn \"ejb_qcp_stub_CartHome\";\n"}}},
      {"the system's package as its types package", packaged("com.tavoware"), {},
       {"ejb_qcp_skel_Cart.java", "ejb_qcp_skel_CartHome.java", "ejb_qcp_stub_Cart.java", "ejb_qcp_stub_CartHome.java"},
       {{"ejb_qcp_skel_Cart.java", "\t\treturn \"com.tavoware.types.ejb_qcp_stub_Cart\";\n"},
        {"ejb_qcp_stub_Cart.java", "package com.tavoware.types;\n\npublic class ejb_qcp_stub_Cart\n"
                                   "\textends com.tavoware.ebfp.EBQCPStubBase\n\timplements com.tavoware.Cart\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EjbRun run = RunEjb(c.bean.Text(), kStateful, kQcp, c.more);
    ASSERT_FALSE(run.failed) << run.printed;
    std::vector<std::string> names;
    for (const auto& file : run.files) names.push_back(file.first);
    EXPECT_EQ(names, c.files);
    for (const auto& [file, part] : c.present)
      EXPECT_NE(run.files[file].find(part), std::string::npos) << part << "\nin\n" << run.files[file];
  }
  EjbRun run = RunEjb(QcpCart().Text(), kStateful,
                      {&S::genEJBStub, &S::genEJBRef, &S::genEJBQCPStub, &S::genEJBQCPSkel, &S::genEJBHomeImpl,
                       &S::genEJBHomeFac, &S::quiet});
  EXPECT_EQ(run.slots, (std::vector<std::string>{"ejb_stub_Cart.java", "ejb_skel_shop_CartEJB.java",
                                                 "ejb_qcp_stub_Cart.java", "ejb_qcp_skel_Cart.java",
                                                 "ejb_stub_CartHome.java", "ejb_qcp_stub_CartHome.java",
                                                 "ejb_qcp_skel_CartHome.java", "ejb_home_shop_CartEJB.java",
                                                 "ejb_fac_shop_CartEJB.java"}));
}

// The strongest check: the stub and skeleton joined through an in-memory
// transport (tests/data/ejb/qcp/roundtrip): every value comes back equal,
// a listed exception as its class, an unlisted one as a remote exception,
// a reply without payload as java.rmi.UnmarshalException.
TEST(EjbQcp, RoundTripThroughAnInMemoryTransport) {
  EjbRun run = RunEjb(QcpCart().Text(), kStateful, kQcp);
  ASSERT_FALSE(run.failed) << run.printed;
  ExpectJavaRuns(run.files,
                 {SourceDir() / "core/tools/tidl/tests/standin/java", QcpData() / "java", QcpData() / "roundtrip"},
                 "roundtrip.RoundTrip");
}

// What the pair cannot carry fails the input file before either file
// opens: a method without java.rmi.RemoteException in its list (an
// exception reply would come back as the default value), a plain scalar
// without a stream form.
TEST(EjbQcp, ErrorsLeaveNoFile) {
  auto onMethod = [](const char* name, std::function<void(C_Method&)> change) {
    return [=](FedParser& parser) {
      for (C_Method* m : BeanInterface(parser, "Cart")->m_flatMethods)
        if (m->GetName()->equals(name, 1)) change(*m);
    };
  };
  struct Case {
    const char* what;
    std::function<void(FedParser&)> more;
    std::string ending;
  };
  const std::vector<Case> cases = {
      {"no exception list", onMethod("ping", [](C_Method& m) { m.m_raises.reset(); }),
       "error: interface Cart, method ping: a QCP method must declare java.rmi.RemoteException\n"},
      {"a list without RemoteException", onMethod("fill", [](C_Method& m) {
         auto kept = std::make_unique<C_List<C_TypeDecl>>(0);
         for (C_TypeDecl* raised : *m.m_raises)
           if (!raised->GetQualifiedName()->equals(RemoteException_Name, 1)) kept->Append(raised);
         m.m_raises = std::move(kept);
       }),
       "error: interface Cart, method fill: a QCP method must declare java.rmi.RemoteException\n"},
      {"a result without a stream form",
       onMethod("count", [](C_Method& m) { m.m_mappedReturnType = std::make_unique<C_ScalarTypeDecl>(Scalar_WORD32); }),
       "error: interface Cart, method count: the result cannot be marshalled by QCP\n"},
  };
  for (const Switches& switches : {Switches{&S::genEJBQCPStub, &S::quiet}, Switches{&S::genEJBQCPSkel, &S::quiet}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      EjbRun run = RunEjb(QcpCart().Text(), kStateful, switches, c.more);
      EXPECT_TRUE(run.failed);
      EXPECT_TRUE(run.printed.ends_with(c.ending)) << run.printed;
      EXPECT_TRUE(run.files.empty());
    }
  }
}

}  // namespace
