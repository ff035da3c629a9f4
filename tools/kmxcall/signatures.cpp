#include "signatures.h"

namespace kmxcall {

namespace {

const Signature kSignatures[] = {
    {"AddPortKmx", Shape::Params},
    {"AddProgramFirewallException", Shape::Params},
    {"CreateP2PExceptions", Shape::None},
    {"CreateP2PPort", Shape::Params},
    {"EnableFirewallExceptionsKmx", Shape::Params},
    {"GetDeviceFriendlyNameKmx", Shape::ParamsText},
    {"GetINAInfoKmx", Shape::ParamsText},
    {"GetScannerHostInfoKmx", Shape::Text},
    {"GetSupportedUnicodeKmx", Shape::ParamsBytes},
    {"GetWirelessMedallionStateKmx", Shape::ParamsText},
    {"Initialize", Shape::None},
    {"RegisterRemoteSubnetsKmx", Shape::Params},
    {"RemoveProgramFirewallException", Shape::Params},
    {"SetDeviceFriendlyNameKmx", Shape::Params},
    {"SetScannerHostInfoKmx", Shape::Params},
    {"SharePrinter", Shape::Params},
    {"SwitchAllPrintObjectPortsKmx", Shape::Params},
    {"Uninitialize", Shape::None},
    {"VerifyPrinterConnectedKmx", Shape::Params},
    {"VerifySharedPrinter", Shape::Params},
    {nullptr, Shape::None},
};

}  // namespace

const Signature* findSignature(const std::string& name) {
    for (const Signature* s = kSignatures; s->name; ++s)
        if (name == s->name) return s;
    return nullptr;
}

const Signature* allSignatures() {
    return kSignatures;
}

}  // namespace kmxcall
