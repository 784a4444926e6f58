#include <QByteArray>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>
#include <optional>

#include "platform/ShellOpen.h"

namespace pictoday {

namespace {

// A command line argument holds UTF-8 only: a file whose name is other
// bytes goes as a file URI that spells out every byte.
std::optional<QString> Argument(const std::string& target)
{
    const QString text = QString::fromUtf8(target.data(), qsizetype(target.size()));
    if (text.toStdString() == target)
        return text;
    if (!target.empty() && target.front() == '/')
        return QString::fromLatin1("file://" +
                                   QByteArray::fromStdString(target).toPercentEncoding("/"));
    return std::nullopt;
}

class XdgShellOpen final : public IShellOpen {
public:
    void Open(const std::string& target, ShellOwner) override
    {
        const std::optional<QString> argument = Argument(target);
        if (!argument)
            return;
        const QString& text = *argument;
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
