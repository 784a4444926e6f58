// The shell open through a fake xdg-open that records its argument.
#include <QByteArray>
#include <QFile>
#include <QThread>
#include <filesystem>
#include <gtest/gtest.h>

#include "TempDir.h"
#include "platform/ShellOpen.h"

namespace pictoday::testing {
namespace {

class XdgOpen : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteBytes(bin_ / "xdg-open",
                   "#!/bin/sh\nprintf '%s' \"$1\" > \"$FAKE_XDG_OPEN_LOG.part\"\n"
                   "mv \"$FAKE_XDG_OPEN_LOG.part\" \"$FAKE_XDG_OPEN_LOG\"\n");
        QFile::setPermissions(QString::fromStdString(bin_ / "xdg-open"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        path_ = qgetenv("PATH");
        qputenv("PATH", QByteArray::fromStdString(bin_.Dir()) + ":" + path_);
        qputenv("FAKE_XDG_OPEN_LOG", QByteArray::fromStdString(log_));
    }
    void TearDown() override { qputenv("PATH", path_); }

    // The argument the detached opener was given.
    std::string Opened()
    {
        for (int i = 0; i < 500 && !std::filesystem::exists(log_); ++i)
            QThread::msleep(10);
        std::string argument = ReadBytes(log_);
        std::filesystem::remove(log_);
        return argument;
    }

    TempDir bin_, data_;
    std::string log_ = data_ / "opened";
    QByteArray path_;
};

TEST_F(XdgOpen, EveryTargetReachesTheOpenerAsItsOwnBytes)
{
    const std::pair<std::string, std::string> cases[] = {
        {"/opt/pictoday/help.chm", "/opt/pictoday/help.chm"},
        {"/opt/\xc3\xa9t\xc3\xa9 1/help.chm", "/opt/\xc3\xa9t\xc3\xa9 1/help.chm"},
        {"http://example.org/a?b=c", "http://example.org/a?b=c"},
        // Not UTF-8: a command line argument could not spell it.
        {"/opt/caf\xe9 1/help.chm", "file:///opt/caf%E9%201/help.chm"},
    };
    for (const auto& [target, argument] : cases) {
        SystemShellOpen().Open(target, ShellOwner::Application);
        EXPECT_EQ(Opened(), argument) << target;
    }
}

} // namespace
} // namespace pictoday::testing
