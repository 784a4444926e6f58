#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include "platform/ShellOpen.h"

namespace pictoday {

namespace {

class XdgShellOpen final : public IShellOpen {
  public:
    void Open(const std::string& target, ShellOwner) override
    {
        const QString text = QString::fromLocal8Bit(target.data(), qsizetype(target.size()));
        // An argument vector, never a shell line: a target may hold spaces,
        // quotes or "$". Detached, so the viewer outlives us and leaves no
        // zombie behind.
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (!opener.isEmpty() && QProcess::startDetached(opener, {text}))
            return;
        QDesktopServices::openUrl(QUrl::fromUserInput(text, QString(), QUrl::AssumeLocalFile));
    }
};

} // namespace

IShellOpen& SystemShellOpen()
{
    static XdgShellOpen shell;
    return shell;
}

} // namespace pictoday
