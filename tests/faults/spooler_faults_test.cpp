// Spooler work that fails halfway, against the real spooler: a printer that cannot be opened, a
// registry key that cannot be made before the spooler is asked, a model name that is not text.
// What was not processed stays as it was.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "faults_support.h"
#include "support/library.h"
#include "support/paths.h"
#include "support/renamed_library.h"
#include "support/simulator.h"
#include "support/spooler.h"

namespace {

using kmxtest::describe;
using kmxtest::RawValue;
using kmxtest::readRaw;

// "ol": the Orlunde Laser family, this test program's alone.
const char kLibrary[] = "olspinst.dll";
const std::string kFamily = "Software\\Orlunde Laser";
const std::string kLocal = kFamily + "\\Kmx\\Local\\olsp";
const std::string kOld = "IP_10.77.0.1";
const std::string kNew = "IP_10.77.0.2";
const std::string kPrinters = "System\\CurrentControlSet\\Control\\Print\\Printers\\";
const char kModel[] = "Kmx Fault Model";

// A damaged printer's record as the registry holds it.
std::vector<RawValue> damagedRecord(const std::string& name) {
    std::vector<RawValue> values;
    for (const char* value : {"Name", "Port", "Attributes", "Share Name"})
        values.push_back(readRaw(kPrinters + name, value));
    return values;
}

class SpoolerFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        kmxtest::faults::removeTree(kFamily);
        sim_.reset(new kmxtest::SimulatedDevices(R"({"devices": []})"));
        for (const std::string* port : {&kOld, &kNew}) {
            ports_.emplace_back(new kmxtest::LocalPortCleanup(*port));
            ASSERT_TRUE(kmxtest::addLocalPort(*port)) << *port;
        }
        library_.reset(new kmxtest::RenamedLibrary(kLibrary, kmxtest::clientLibraryName().c_str()));
    }
    void TearDown() override {
        library_.reset();
        printers_.clear();
        ports_.clear();
        sim_.reset();
        kmxtest::faults::removeTree(kFamily);
    }
    const std::string& printer(const std::string& name, const std::string& port) {
        printers_.emplace_back(new kmxtest::TestPrinter(name, port));
        return printers_.back()->name();
    }
    int call(const char* name, const std::string& params) {
        return (**library_).params(name)(params.c_str());
    }
    int switchPorts(const std::string& extra = "") {
        return call("SwitchAllPrintObjectPortsKmx",
                    extra + "<OLDPORT>" + kOld + "</OLDPORT><NEWPORT>" + kNew + "</NEWPORT>");
    }

    std::unique_ptr<kmxtest::SimulatedDevices> sim_;
    std::vector<std::unique_ptr<kmxtest::LocalPortCleanup>> ports_;
    std::vector<std::unique_ptr<kmxtest::TestPrinter>> printers_;
    std::unique_ptr<kmxtest::RenamedLibrary> library_;
};

// A printer the spooler lists but cannot open is left exactly as it was, by the port switch
// (the others move) and by sharing (the spooler's 1801).
TEST_F(SpoolerFaultTest, APrinterThatCannotBeOpenedIsLeftAsItWas) {
    kmxtest::DamagedPrinter damaged("Kmx Fault Damaged", kOld);
    const std::vector<RawValue> record = damagedRecord("Kmx Fault Damaged");
    const std::string& good = printer("Kmx Fault Good", kOld);
    const std::string& elsewhere = printer("Kmx Fault Elsewhere", "LPT1:");
    const std::string elsewhereBefore = describe(kmxtest::readPrinter(elsewhere));

    EXPECT_EQ(0, switchPorts());
    EXPECT_EQ(kNew, kmxtest::readPrinter(good).portName);
    EXPECT_TRUE(record == damagedRecord("Kmx Fault Damaged"));
    EXPECT_EQ(elsewhereBefore, describe(kmxtest::readPrinter(elsewhere)));

    EXPECT_EQ(ERROR_INVALID_PRINTER_NAME,
              call("SharePrinter",
                   "<PRINTOBJECTNAME>Kmx Fault Damaged</PRINTOBJECTNAME>"
                   "<SHARENAME>Damaged</SHARENAME>"));
    EXPECT_TRUE(record == damagedRecord("Kmx Fault Damaged"));
    // The spooler and the library answer as usual afterwards.
    EXPECT_EQ(0, call("SharePrinter",
                      "<PRINTOBJECTNAME>Kmx Fault Good</PRINTOBJECTNAME>"
                      "<SHARENAME>Good</SHARENAME>"));
    EXPECT_EQ("Good", kmxtest::readPrinter(good).shareName);
}

// The search settings' key cannot be made (a volatile parent): the switch ends with the
// registry's code before any printer is looked at.
TEST_F(SpoolerFaultTest, ASubnetThatCannotBeStoredMovesNoPrinter) {
    const std::string& onOld = printer("Kmx Fault Switch", kOld);
    const std::string before = describe(kmxtest::readPrinter(onOld));
    kmxtest::faults::createVolatileKey(kFamily + "\\Kmx\\Shared");
    EXPECT_EQ(ERROR_CHILD_MUST_BE_VOLATILE,
              switchPorts("<IPADDRESS>10.77.0.0</IPADDRESS><NETMASK>255.255.0.0</NETMASK>"));
    EXPECT_EQ(before, describe(kmxtest::readPrinter(onOld)));
    EXPECT_TRUE(kmxtest::faults::keyEmpty(kFamily + "\\Kmx\\Shared"));
    kmxtest::faults::removeTree(kFamily);
    EXPECT_EQ(0, switchPorts("<IPADDRESS>10.77.0.0</IPADDRESS><NETMASK>255.255.0.0</NETMASK>"));
    EXPECT_EQ(kNew, kmxtest::readPrinter(onOld).portName);
}

// The product's monitor is named by DefaultModelName. The key of its flag cannot be made (the
// program's scope key is volatile): the answer is the registry's code and the monitor is never
// asked.
TEST_F(SpoolerFaultTest, AFlagThatCannotBeWrittenAsksNoMonitor) {
    kmxtest::faults::createVolatileKey(kLocal);
    kmxtest::faults::createVolatileKey(kLocal + "\\Runtime");
    kmxtest::writeRaw(kLocal + "\\Runtime", "DefaultModelName", REG_SZ,
                              std::string(kModel) + '\0');
    kmxtest::StandInMonitor monitor(std::string(kModel) + " Port", kLocal + "\\Settings");
    EXPECT_EQ(ERROR_CHILD_MUST_BE_VOLATILE, call("AddPortKmx", ""));
    EXPECT_TRUE(monitor.requests().empty());
    EXPECT_FALSE(readRaw(kLocal + "\\Settings", "SilentAddPort").exists);
    kmxtest::faults::removeTree(kFamily);
    kmxtest::writeRaw(kLocal + "\\Runtime", "DefaultModelName", REG_SZ,
                              std::string(kModel) + '\0');
    EXPECT_EQ(0, call("AddPortKmx", ""));
    EXPECT_EQ(1u, monitor.requests().size());
}

// A model name that is not text names no model: the monitor asked is " Port", and the value is
// kept. Text is read up to its first zero.
TEST_F(SpoolerFaultTest, AModelNameThatIsNotTextAsksThePlainPortMonitor) {
    for (const kmxtest::faults::Malformed& m : kmxtest::faults::malformations(kModel)) {
        SCOPED_TRACE(m.what);
        kmxtest::faults::removeTree(kFamily);
        kmxtest::writeRaw(kLocal + "\\Runtime", "DefaultModelName", m.type, m.bytes);
        const RawValue before = readRaw(kLocal + "\\Runtime", "DefaultModelName");
        kmxtest::StandInMonitor product(std::string(kModel) + " Port");
        kmxtest::StandInMonitor plain(" Port");
        const bool named = m.text && m.readsAs == kModel;
        const bool unnamed = !m.text || m.readsAs.empty();
        // A 70,000-byte name names a monitor nobody registered: the spooler's refusal.
        const int answer = call("AddPortKmx", "");
        if (named || unnamed)
            EXPECT_EQ(0, answer);
        else
            EXPECT_NE(0, answer);
        EXPECT_EQ(named ? 1u : 0u, product.requests().size());
        EXPECT_EQ(unnamed ? 1u : 0u, plain.requests().size());
        EXPECT_TRUE(before == readRaw(kLocal + "\\Runtime", "DefaultModelName"));
    }
}

// A monitor that refuses the request, or no monitor of the model's name at all: without a port to
// look for, the refusal is the answer (never 0), after the one request.
TEST_F(SpoolerFaultTest, ARefusedRequestIsNotAPortMade) {
    kmxtest::writeRaw(kLocal + "\\Runtime", "DefaultModelName", REG_SZ,
                              std::string(kModel) + '\0');
    EXPECT_EQ(ERROR_NOT_SUPPORTED, call("AddPortKmx", "")) << "no monitor of that name";
    kmxtest::StandInMonitor monitor(std::string(kModel) + " Port", kLocal + "\\Settings");
    monitor.setNumber("RefuseAddPort", ERROR_ACCESS_DENIED);
    EXPECT_EQ(ERROR_ACCESS_DENIED, call("AddPortKmx", ""));
    ASSERT_EQ(1u, monitor.requests().size());
    EXPECT_EQ(1u, monitor.requests()[0].silentAddPort);
    monitor.setNumber("RefuseAddPort", 0);
    EXPECT_EQ(0, call("AddPortKmx", ""));
}

}  // namespace
