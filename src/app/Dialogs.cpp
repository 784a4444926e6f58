#include "app/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "widgets/Text.h"

namespace pictoday {

int QtMessageBox::MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(FromSystem(caption));
    // Messages break lines with LF CR; a label wants a plain LF.
    QString body = FromSystem(text);
    body.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    body.remove(QLatin1Char('\r'));
    box.setText(body);
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    switch (flags & 0x0F) {
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        return (flags & 0x0F) == MB_YESNO ? IDNO : IDOK;
    }
}

std::optional<std::string> QtFileChooser::Execute(const OpenDialogOptions& options)
{
    QFileDialog dialog(QApplication::activeWindow(), FromSystem(options.Title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QStringList filters;
    for (const FileFilter& filter : options.Filters) {
        const QString name = FromSystem(filter.Name);
        const QString pattern = FromSystem(filter.Pattern);
        filters << (name.contains("(" + pattern + ")") ? name : name + " (" + pattern + ")");
    }
    dialog.setNameFilters(filters);
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.first());
    dialog.setDefaultSuffix(FromSystem(options.DefaultExt));

    if (options.PicturePreview) {
        auto* preview = new QLabel(&dialog);
        preview->setFixedSize(160, 160);
        preview->setAlignment(Qt::AlignCenter);
        preview->setFrameShape(QFrame::StyledPanel);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
        QObject::connect(&dialog, &QFileDialog::currentChanged, preview,
                         [preview](const QString& path) {
                             QImageReader reader(path);
                             QSize size = reader.size();
                             if (!reader.canRead() || !size.isValid()) {
                                 preview->setPixmap({});
                                 preview->setText(QObject::tr("(no preview)"));
                                 return;
                             }
                             reader.setScaledSize(
                                 size.scaled(preview->size() - QSize(8, 8), Qt::KeepAspectRatio));
                             preview->setPixmap(QPixmap::fromImage(reader.read()));
                         });
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Qt writes "/" between the parts on every system; the schedule and the
    // settings hold the system's own form.
    return ToSystem(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

void QtScreenCursor::SetCursor(TCursor cursor)
{
    if (cursor == current_)
        return;
    if (current_ != crDefault)
        QApplication::restoreOverrideCursor();
    if (cursor == crHourGlass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (cursor == crHandPoint)
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
    else if (cursor != crDefault)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    current_ = cursor;
}

} // namespace pictoday
