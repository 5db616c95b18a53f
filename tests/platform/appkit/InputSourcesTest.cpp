// Keyboard input sources: finding the input-method framework, and doing nothing when none runs
// (or when what is left of one is stale).

#include "platform/textinput/InputSources.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace {

class InputSources : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override { textinput::clearLocationOverrides(); }

    void writeAddressFile(const std::string& name, const std::string& text) {
        QFile f(dir.path() + "/" + QString::fromStdString(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }

    QTemporaryDir dir;
};

} // namespace

TEST(IBusAddressFile, AddressAndDaemonAreReadFromTheirLines) {
    struct Case {
        const char* text;
        const char* address;
        long pid;
    } cases[] = {
        {"# This file is created by ibus-daemon, please do not modify it.\n"
         "# This file allows processes on the machine to find the\n"
         "# ibus session bus with the below address.\n"
         "IBUS_ADDRESS=unix:path=/home/u/.cache/ibus/dbus-AbC,guid=0123\n"
         "IBUS_DAEMON_PID=4242\n",
         "unix:path=/home/u/.cache/ibus/dbus-AbC,guid=0123", 4242},
        {"IBUS_ADDRESS=unix:abstract=/tmp/x\r\nIBUS_DAEMON_PID=7\r\n", "unix:abstract=/tmp/x", 7},
        {"IBUS_ADDRESS=unix:path=/a\n", "unix:path=/a", 0},                    // no daemon line
        {"IBUS_ADDRESS=unix:path=/a\nIBUS_DAEMON_PID=x\n", "unix:path=/a", 0}, // no number
        {"", "", 0},
        {"garbage without lines", "", 0},
    };
    for (const Case& c : cases) {
        auto parsed = textinput::detail::parseIBusAddressFile(c.text);
        EXPECT_EQ(parsed.address, c.address) << c.text;
        EXPECT_EQ(parsed.pid, c.pid) << c.text;
    }
}

TEST_F(InputSources, NothingRunningMeansNothingIsSelected) {
    textinput::overrideLocations(dir.path().toStdString(), "");
    EXPECT_EQ(textinput::runningFramework(), textinput::Framework::None);
    EXPECT_FALSE(textinput::selectJapaneseInputSource());
    EXPECT_FALSE(textinput::selectASCIICapableInputSource());
}

TEST_F(InputSources, StaleAddressesAreIgnored) {
    // A daemon that is gone, and a live process whose bus is not there.
    writeAddressFile("gone-unix-0", "IBUS_ADDRESS=unix:path=" + dir.path().toStdString() +
                                        "/gone\nIBUS_DAEMON_PID=999999999\n");
    writeAddressFile("stale-unix-1", "IBUS_ADDRESS=unix:path=" + dir.path().toStdString() +
                                         "/no-socket\nIBUS_DAEMON_PID=" +
                                         std::to_string(QCoreApplication::applicationPid()) + "\n");
    textinput::overrideLocations(dir.path().toStdString(),
                                 "unix:path=" + dir.path().toStdString() + "/no-session-bus");
    EXPECT_EQ(textinput::runningFramework(), textinput::Framework::None);
    EXPECT_FALSE(textinput::selectJapaneseInputSource());
    EXPECT_FALSE(textinput::selectASCIICapableInputSource());
}
