// The test bed of the hostile-input tests: the library under a product name of its own (the
// Wyndapple family, which no other test program stores anything under), the simulated client
// library beside it with one network printer, scanner and HID, a stand-in for the product's port
// monitor, a printer to share and an idle port to move printers from. Built once for the program.
// Also what a hostile call may not disturb: the records the library keeps in the registry and the
// spooler's printers and ports, read raw.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/library.h"
#include "support/simulator.h"
#include "support/spooler.h"

namespace kmxtest {

const char kHostilePort[] = "NET_192.0.2.10";
const char kHostilePrinter[] = "Kmx Hostile Printer";
const char kHostileModel[] = "Kmx Hostile Model";
// Listed by the local port monitor, no printer prints to it.
const char kIdlePort[] = "KMXHOSTILE_IDLE";
// Made by the stand-in monitor on request.
const char kNewPort[] = "KMXHOSTILE_NEW";

class HostileBed : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    static const LoadedLibrary& library() { return *instance_->library_; }
    // The port the stand-in monitor makes on its next request.
    static void monitorMakes(const std::string& port);
    // Forgets the search settings, which grow by megabytes with the huge subnet cases and would
    // slow down every later reading of the records.
    static void forgetSearchSettings();

private:
    static HostileBed* instance_;
    std::unique_ptr<SimulatedDevices> sim_;
    std::unique_ptr<StandInMonitor> monitor_;
    std::unique_ptr<TestPrinter> printer_;
    std::unique_ptr<LocalPortCleanup> idlePort_;
    std::unique_ptr<ScopedCopy> client_, copy_;
    std::unique_ptr<LoadedLibrary> library_;
    std::vector<std::wstring> portsBefore_;
};

// What the library keeps and the spooler holds, each as text for a readable comparison.
struct KeptState {
    std::string hostInfo, searchSettings, programExceptions, peerToPeerExceptions;
    std::vector<std::string> printers;  // name|port|share|attributes
    std::vector<std::string> ports;     // every port but the stand-in monitor's
};
KeptState readKeptState();
void expectSameState(const KeptState& before, const KeptState& after, bool searchMayGrow);

// A caller's buffer with guard bytes before and after it.
class GuardedBuffer {
public:
    static constexpr unsigned char kFill = 0xBD;
    explicit GuardedBuffer(std::uint32_t size);
    unsigned char* data() { return bytes_.data() + kGuard; }
    std::uint32_t size() const { return size_; }
    bool guardsIntact() const;
    // No output inside the buffer: every byte still the fill or zeroed.
    bool holdsNoOutput() const;
    std::string contents(std::uint32_t count) const;
    // A length variable at `offset` inside the buffer, preset to `value`.
    std::uint32_t* lengthAt(std::uint32_t offset, std::uint32_t value);
    std::uint32_t readLengthAt(std::uint32_t offset) const;

private:
    static constexpr std::size_t kGuard = 64;
    std::uint32_t size_;
    std::vector<unsigned char> bytes_;
};

}  // namespace kmxtest
