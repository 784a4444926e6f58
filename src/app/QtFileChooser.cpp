#include "app/QtFileChooser.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>

#include "widgets/Text.h"

namespace pictoday {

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

} // namespace pictoday
