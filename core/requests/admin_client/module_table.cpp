#include "module_table.h"

namespace gx::admincli {
namespace {

constexpr ModuleRow kModules[] = {
    {2, "IID_IGXBinder_Local"},
    {4, "IID_IGXBinder_Unit"},
    {5, "IID_IGXModuleThread"},
    {11, "IID_IGXRequestMgr"},
    {13, "IID_IGXModuleReqRemote"},
    {14, "IID_IGXConnMgr"},
    {15, "IID_IGXProtMgr"},
    {17, "IID_IGXReposit"},
    {18, "IID_IGXLoadB"},
    {21, "IID_IGXModuleTemplate"},
    {22, "IID_IGXData2Module"},
    {23, "IID_IGXModuleDataProcess"},
    {24, "IID_IGXModuleTrans"},
    {25, "IID_IGXEventLog"},
    {26, "IID_IGXHTTPLog"},
    {27, "IID_IGXData2Module_ODBC"},
    {41, "IID_IGXData2Module_ORCL"},
    {49, "IID_IGXData2Module_SYB"},
    {34, "IID_IGXModuleNLS"},
    {44, "IID_IGXModuleConnection"},
    {46, "IID_IGXModulePrincipal"},
    {47, "IID_IGXACLDomainMgr"},
    {54, "IID_IGXModuleExtensionManager"},
    {42, "IID_IGXModuleDSync"},
    {160, "IID_IGXTxnMgrModule"},
    {161, "IID_IGXEBModule"},
    {38, "IID_IGXModuleSession"},
};

}  // namespace

std::span<const ModuleRow> ModuleTable() { return kModules; }

const char* MapDLMIDToStr(uint16_t id) {
  for (const ModuleRow& row : kModules)
    if (row.id == id) return row.name;
  return "UNKNOWN";
}

}  // namespace gx::admincli
