#include "selection/FolderControls.h"

#include <QApplication>
#include <QIconEngine>
#include <QKeyEvent>
#include <QPointer>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>

#include "core/Errors.h"
#include "selection/FolderListing.h"
#include "widgets/Text.h"

namespace pictoday {

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kLevelRole = Qt::UserRole + 1;
constexpr int kIndent = 10;

// A style's standard icon, looked up when first drawn: the lookup goes
// through the desktop's icon theme, which costs the hidden window's
// construction, and so the program's start, several milliseconds.
class StyleIconEngine final : public QIconEngine {
public:
    StyleIconEngine(QStyle::StandardPixmap which, const QWidget* widget)
        : which_(which), widget_(widget)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new StyleIconEngine(*this); }

private:
    const QIcon& Icon()
    {
        if (!loaded_) {
            loaded_ = true;
            const QStyle* style = widget_ ? widget_->style() : QApplication::style();
            icon_ = style->standardIcon(which_, nullptr, widget_);
        }
        return icon_;
    }

    QStyle::StandardPixmap which_;
    QPointer<const QWidget> widget_;
    bool loaded_ = false;
    QIcon icon_;
};

QIcon StyleIcon(QStyle::StandardPixmap which, const QWidget* widget)
{
    return QIcon(new StyleIconEngine(which, widget));
}

// Rows of the folder list step in by their depth.
class IndentDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem shifted(option);
        shifted.rect.adjust(Indent(index), 0, 0, 0);
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(Indent(index), 0);
    }

private:
    static int Indent(const QModelIndex& index) { return index.data(kLevelRole).toInt() * kIndent; }
};

[[noreturn]] void CannotOpen(const std::string& folder)
{
    throw Exception("Cannot open folder " + folder);
}

} // namespace

// ---------------------------------------------------------------- file list

TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent) {}

void TFileListBox::SetMask(const std::string& mask)
{
    mask_ = mask;
    Reread();
}

void TFileListBox::SetDirectory(const std::string& folder)
{
    directory_ = folder;
    Reread();
}

void TFileListBox::Reread()
{
    std::optional<FolderContents> contents;
    if (!directory_.empty())
        contents = ReadFolder(directory_, mask_);
    if (!contents)
        contents.emplace();
    Show(std::move(contents->Files), std::move(contents->FileTexts));
}

void TFileListBox::Take(const std::string& folder, FolderContents& contents)
{
    directory_ = folder;
    Show(std::move(contents.Files), std::move(contents.FileTexts));
}

void TFileListBox::Show(std::vector<std::string> names, QStringList texts)
{
    names_ = std::move(names);
    texts_ = std::move(texts);
    clear();
    addItems(texts_);
}

void TFileListBox::ApplyFilePath(const std::string& path)
{
    if (path.empty())
        return;
    if (dirList_) {
        dirList_->SetDirectory(path);
        return;
    }
    const std::string folder = NormalizeFolder(path);
    if (!CanEnter(folder))
        CannotOpen(folder);
    SetDirectory(folder);
}

// ---------------------------------------------------------------- drive box

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent)
{
    SetDrives(pictoday::Drives());
    connect(this, &QComboBox::activated, this, [this](int index) { Choose(index); });
}

void TDriveComboBox::SetDrives(std::vector<std::string> drives)
{
    const QSignalBlocker quiet(this);
    drives_ = std::move(drives);
    clear();
    for (const auto& drive : drives_)
        addItem(StyleIcon(QStyle::SP_DriveHDIcon, this), FromSystem(drive));
    if (dirList_)
        FollowFolder(dirList_->Directory());
}

int TDriveComboBox::DriveIndexOf(const std::string& folder) const
{
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < drives_.size(); ++i) {
        const std::string& d = drives_[i];
        if (IsAtOrBelow(folder, d, SystemFolderStyle()) && (best < 0 || d.size() > bestLength)) {
            best = int(i);
            bestLength = d.size();
        }
    }
    return best;
}

std::string TDriveComboBox::Drive() const
{
    const int index = currentIndex();
    return index < 0 ? std::string() : drives_[std::size_t(index)];
}

void TDriveComboBox::SetDirList(TDirectoryListBox* list)
{
    dirList_ = list;
    if (list) {
        list->drives_ = this;
        FollowFolder(list->Directory());
    }
}

void TDriveComboBox::FollowFolder(const std::string& folder)
{
    int index = DriveIndexOf(folder);
    const std::size_t root = RootLength(folder, SystemFolderStyle());
    if (index < 0 && root > 0) {
        // A folder on no drive of the list, a network share: its root
        // joins the list, as a drive letter mapped to it would.
        const QSignalBlocker quiet(this);
        drives_.push_back(folder.substr(0, root));
        addItem(StyleIcon(QStyle::SP_DriveNetIcon, this), FromSystem(drives_.back()));
        index = int(drives_.size()) - 1;
    }
    if (index < 0)
        return;
    lastFolder_[drives_[std::size_t(index)]] = folder;
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
}

void TDriveComboBox::Choose(int index)
{
    if (!dirList_ || index < 0 || std::size_t(index) >= drives_.size())
        return;
    const std::string drive = drives_[std::size_t(index)];
    try {
        const auto last = lastFolder_.find(drive);
        try {
            dirList_->SetDirectory(last != lastFolder_.end() ? last->second : drive);
        } catch (const Exception&) {
            // The folder last shown there has gone: the root then.
            if (last == lastFolder_.end())
                throw;
            dirList_->SetDirectory(drive);
        }
    } catch (const std::exception& error) {
        // The box keeps naming the drive the folder list is on.
        FollowFolder(dirList_->Directory());
        if (!OnError)
            throw;
        OnError(error);
    }
}

// -------------------------------------------------------------- folder list

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : TDirectoryListBox(StartingFolder(), parent)
{
}

TDirectoryListBox::TDirectoryListBox(const std::string& start, QWidget* parent)
    : QListWidget(parent)
{
    setItemDelegate(new IndentDelegate(this));
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    directory_ = start;
    Fill(ReadFolder(directory_, {}).value_or(FolderContents()).Subfolders);
}

void TDirectoryListBox::SetFileList(TFileListBox* list)
{
    if (fileList_)
        fileList_->dirList_ = nullptr;
    fileList_ = list;
    if (list) {
        list->dirList_ = this;
        list->SetDirectory(directory_);
    }
}

void TDirectoryListBox::SetDirectory(const std::string& folder)
{
    if (folder.empty())
        return;
    const std::string target = NormalizeFolder(folder);
    if (target == directory_)
        return;
    if (!HasStorableName(target))
        CannotOpen(target);
    // One read of the folder serves both lists.
    auto contents = ReadFolder(target, fileList_ ? fileList_->Mask() : std::string());
    // A folder that stops answering part way is not entered either.
    if (!contents || !contents->Complete)
        CannotOpen(target);
    Enter(target, *contents);
}

void TDirectoryListBox::StandOn(const std::string& folder)
{
    if (folder.empty())
        return;
    const std::string target = NormalizeFolder(folder);
    if (target == directory_ || !HasStorableName(target))
        return;
    FolderContents contents = ReadFolder(target, fileList_ ? fileList_->Mask() : std::string())
                                  .value_or(FolderContents());
    Enter(target, contents);
}

void TDirectoryListBox::Enter(const std::string& target, FolderContents& contents)
{
    directory_ = target;
    Fill(contents.Subfolders);
    if (drives_)
        drives_->FollowFolder(directory_);
    // The file list is read before anyone hears of the change.
    if (fileList_)
        fileList_->Take(directory_, contents);
    emit Change();
}

void TDirectoryListBox::Fill(const std::vector<std::string>& subfolders)
{
    const QIcon open = StyleIcon(QStyle::SP_DirOpenIcon, this);
    const QIcon closed = StyleIcon(QStyle::SP_DirClosedIcon, this);
    const QSignalBlocker quiet(this);
    clear();
    const std::vector<std::string> chain = FolderChain(directory_);
    int level = 0;
    for (const auto& folder : chain) {
        auto* item = new QListWidgetItem(open, FromSystem(FolderName(folder)), this);
        item->setData(kPathRole, QByteArray::fromStdString(folder));
        item->setData(kLevelRole, level++);
    }
    for (const auto& name : subfolders) {
        auto* item = new QListWidgetItem(closed, FromSystem(name), this);
        const std::string path = SubfolderPath(directory_, name, SystemFolderStyle());
        item->setData(kPathRole, QByteArray::fromStdString(path));
        item->setData(kLevelRole, level);
    }
    currentFolderRow_ = int(chain.size()) - 1;
    setCurrentRow(currentFolderRow_);
}

std::string TDirectoryListBox::FolderAt(int row) const
{
    const QListWidgetItem* it = item(row);
    return it ? it->data(kPathRole).toByteArray().toStdString() : std::string();
}

void TDirectoryListBox::OpenRow(int row)
{
    if (row < 0 || row >= count())
        return;
    try {
        SetDirectory(FolderAt(row));
    } catch (const std::exception& error) {
        if (!OnError)
            throw;
        OnError(error);
    }
}

void TDirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()) {
        event->accept();
        OpenRow(index.row());
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        OpenRow(currentRow());
        return;
    }
    QListWidget::keyPressEvent(event);
}

} // namespace pictoday
